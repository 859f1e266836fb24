#pragma once

#include <QLoggingCategory>

// GStreamer's own error details (GError text, debug string, element path) go here, never to
// the user.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
