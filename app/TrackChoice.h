#pragma once

// Which of a file's tracks play when it opens, and how the menus name them.

#include "engine/QmStreamSelect.h"

#include <QString>

#include <vector>

struct TQmTrackChoice {
    int Audio = -1;
    int Subtitle = -1; // -1: subtitles off
};

// The English name of a track's language code ("en", "ger"), empty for an unknown code.
QString TrackLanguageName(const QString& code);
// The language name and the title, or "Track n" (number counts from 1) when it has neither.
QString TrackCaption(const TQmTrack& track, int number);
// The audio in the user's language, else the first. Subtitles: a subtitle file beside the
// video (the one in the user's language first); without one, the file's subtitles in the
// user's language when the audio is not in it; otherwise off. systemLanguage is an English
// language name, compared without regard to case.
TQmTrackChoice ChooseTracks(const std::vector<TQmTrack>& audio,
    const std::vector<TQmTrack>& subtitles, const QString& systemLanguage);
