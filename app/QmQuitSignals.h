#pragma once

// From now on SIGTERM, SIGINT and SIGHUP close the application's windows the normal way, so a
// session logout or a kill from a terminal still saves the play-list and the settings. A
// signal that arrives before the event loop runs is acted on once it does.
void CloseWindowsOnQuitSignals();
