#pragma once

#include <QSize>

// The video panel's size for a zoomed video when the window must stay within area (the
// monitor's available rectangle): panel is the zoomed panel size, chrome what the window adds
// around the panel (bars, menu, frame). A window that would not fit gets a smaller panel of the
// same proportion, as large as fits; one that fits keeps panel.
QSize FitPanelInArea(QSize panel, QSize chrome, QSize area);
