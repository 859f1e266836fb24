#pragma once

#include <functional>

class QWidget;

// From now on the window manager's close request for window, made while a box or dialog
// blocks window, runs wanted. Qt drops such a request; it also holds one made while the
// program waits for a file with input excluded, and delivers it once the wait is over, when
// a failed open's box may already block the window.
void WatchBlockedClose(QWidget* window, std::function<void()> wanted);
