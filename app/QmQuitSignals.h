#pragma once

// From now on SIGTERM, SIGINT and SIGHUP end the application: every event loop returns, those
// of open boxes and dialogs too, so the shutdown after the main loop stores the play-list and
// the settings, as a session logout or a kill from a terminal expects. A signal that arrives
// before the event loop runs is acted on once events are processed.
void EndOnQuitSignals();

// Whether a quit signal has been acted on: the main loop is not to be run any more.
bool QuitSignalled();
