#pragma once

// Subtitle files as the user keeps them: beside the video, with the video's base name.

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

// True for the extensions subtitle files have (.srt .ass .ssa .vtt .sub), in any letter case.
bool IsSubtitleFileName(const QString& fileName);
// The subtitle files beside a local video: same folder, and a name that is the video's base
// name, optionally a language tag ("movie.en.srt", "movie.German.srt"), and a subtitle
// extension; sorted by name. None for a path that is not a local file.
QStringList FindSubtitleFiles(const QString& videoFileName);
// The language a subtitle file's name tells beside the video's base name ("en" of
// "movie.en.srt"), as written; empty when it tells none.
QString SubtitleFileLanguage(const QString& subtitleFileName);
// The 8-bit code page subtitle files written on a desktop of locale's language most likely
// use (what that language's Windows code page is): a name iconv knows.
QString LegacySubtitleEncoding(const QLocale& locale);
// The dialogue of an SSA or ASS script as SubRip text: times, and the text without style
// overrides; bytes stay as they are (the encoding is decided later). Empty when the script
// has no dialogue.
QByteArray SsaToSubRip(const QByteArray& script);
