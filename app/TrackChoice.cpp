/*
 * Turns language codes into English names and uses these to label and pick tracks. ChooseTracks
 * settles the audio first, because whether embedded subtitles are wanted depends on its language.
 * Its language searches go through FirstIn and InLanguage, and its results are indexes into the
 * vectors passed in, with -1 for none.
 */
#include "app/TrackChoice.h"

#include "i18n/LngMgr.h"
#include "i18n/QmFormat.h"

#include <QLocale>

namespace {

bool InLanguage(const TQmTrack& track, const QString& language)
{
    const QString name = TrackLanguageName(track.Language);
    // Without the empty test, an empty language would match a track whose code is unknown.
    return !name.isEmpty() && name.compare(language, Qt::CaseInsensitive) == 0;
}

// The first track in language among those fits accepts; -1 when none.
template <typename Fits>
int FirstIn(const std::vector<TQmTrack>& tracks, const QString& language, Fits fits)
{
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (fits(tracks[i]) && InLanguage(tracks[i], language))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

QString TrackLanguageName(const QString& code)
{
    if (code.isEmpty())
        return {};
    // Two- and three-letter codes both work: de, deu and ger give German.
    const QLocale::Language language = QLocale::codeToLanguage(code, QLocale::AnyLanguageCode);
    return language == QLocale::AnyLanguage || language == QLocale::C
        ? QString()
        : QLocale::languageToString(language);
}

QString TrackCaption(const TQmTrack& track, int number)
{
    QStringList parts;
    if (const QString language = TrackLanguageName(track.Language); !language.isEmpty())
        parts << language;
    if (!track.Title.isEmpty())
        parts << track.Title;
    if (parts.isEmpty())
        return QmFormat(
            Translate(QStringLiteral("S_CAP_TRACK_NUM"), QStringLiteral("Track %d")), { number });
    return parts.join(QStringLiteral(" - "));
}

TQmTrackChoice ChooseTracks(const std::vector<TQmTrack>& audio,
    const std::vector<TQmTrack>& subtitles, const QString& systemLanguage)
{
    TQmTrackChoice choice;
    const auto any = [](const TQmTrack&) { return true; };
    const auto file = [](const TQmTrack& t) { return !t.FileName.isEmpty(); };
    choice.Audio = FirstIn(audio, systemLanguage, any);
    if (choice.Audio < 0 && !audio.empty())
        choice.Audio = 0;

    choice.Subtitle = FirstIn(subtitles, systemLanguage, file);
    for (size_t i = 0; choice.Subtitle < 0 && i < subtitles.size(); ++i) {
        if (file(subtitles[i]))
            choice.Subtitle = static_cast<int>(i);
    }
    // Audio of unknown language counts as foreign, a file without audio does not. The first test
    // also keeps -1 from being used as an index.
    const bool foreignAudio = choice.Audio >= 0
        && !InLanguage(audio[static_cast<size_t>(choice.Audio)], systemLanguage);
    // No subtitle file was found by now, so this can only pick an embedded track. With German
    // audio alone and subtitles in German and English, an English user gets audio 0 and subtitle
    // 1.
    if (choice.Subtitle < 0 && foreignAudio)
        choice.Subtitle = FirstIn(subtitles, systemLanguage, any);
    return choice;
}
