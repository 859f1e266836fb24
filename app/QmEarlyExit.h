#pragma once

#include <functional>

// From now on, when the process is ended by exit on the GUI thread (which skips the
// application's own shutdown), save runs first, once; an empty save stops that. Qt's X11
// connection calls exit when the X server goes away; the video sinks' own X connections then
// break on their threads too, and those wait a while for the GUI thread's exit instead of
// racing it (the state could not be read there). Call on the GUI thread.
void SetEarlyExitSave(std::function<void()> save);
