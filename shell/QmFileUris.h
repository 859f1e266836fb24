#pragma once

#include <QString>

// The local path a file: URI of this machine names ("file:///…" or "file://localhost/…",
// percent-decoded), as file managers hand files over. Any other text is returned as it is: a
// path, a URI of another scheme or host, and a file: URI with a query or fragment, a NUL or
// bytes that are no UTF-8 (such a file has no name of ours, but GStreamer opens the URI).
QString LocalFileName(const QString& name);
