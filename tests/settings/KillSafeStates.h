#pragma once

class TQmPlayList;

// Two complete sets of everything the shutdown save writes, different in every section, for the
// kill-safety test and its saver: state 0 or 1.
void FillSettings(int state);
void FillPlayList(TQmPlayList& list, int state);
