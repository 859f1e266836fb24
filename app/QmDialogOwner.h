#pragma once

class QWidget;

// From now on every dialog and message box of the application that opens without a window of
// its own to stand above (a box shown while no window is active, a dialog made without a
// parent) stands above the active window, else above window. The window manager keeps such a
// dialog above its window, also when the window stays on top of all others.
void KeepDialogsAbove(QWidget* window);
