#pragma once

class QWidget;

// SIGTERM, SIGINT and SIGHUP close window the normal way, so a session logout or a kill from a
// terminal still saves the play-list and the settings.
void CloseOnQuitSignals(QWidget* window);
