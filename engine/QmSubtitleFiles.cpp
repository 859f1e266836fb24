/*
 * Picks out the subtitle files that belong to a video, reads a language from their names, chooses
 * a code page for a locale and rewrites SSA or ASS scripts as SubRip. The functions share no state
 * but the constant extension list, so they can be called in any order. TQmTracks uses the file
 * search when a file starts, the language for its track list, and the code page and conversion
 * before subparse reads a file. SsaToSubRip takes each dialogue line through SubRipTime and
 * PlainDialogue; either one drops the line by returning empty.
 */
#include "engine/QmSubtitleFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

const QStringList SubtitleExtensions = { QStringLiteral("srt"), QStringLiteral("ass"),
    QStringLiteral("ssa"), QStringLiteral("vtt"), QStringLiteral("sub") };

// The local path of a file name or file URI; empty for anything else.
QString LocalPath(const QString& fileName)
{
    // Plain paths must not go through QUrl, which would take the drive letter of "C:/film.mkv" for
    // a scheme.
    if (!fileName.contains(QLatin1String("://")))
        return fileName;
    const QUrl url(fileName);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// SubRip writes two digits of hours; longer is no film, and the bound keeps the sums in range.
constexpr qint64 MaxTimeMs = 100LL * 3600 * 1000;

// Centiseconds "h:mm:ss.cc" as SubRip's "hh:mm:ss,mmm"; empty when it is no time or lies past
// what SubRip can write.
QByteArray SubRipTime(const QByteArray& time, qint64& ms)
{
    const QList<QByteArray> parts = time.trimmed().split(':');
    if (parts.size() != 3)
        return {};
    bool ok[3] = {};
    const qint64 hours = parts[0].toLongLong(&ok[0]);
    const qint64 minutes = parts[1].toLongLong(&ok[1]);
    const double seconds = parts[2].toDouble(&ok[2]);
    // Each field alone within the bound (NaN fails too), so the sum cannot overflow.
    const qint64 maxSeconds = MaxTimeMs / 1000;
    // Minutes and seconds above 59 are accepted and carried over: "0:75:00.00" becomes
    // 01:15:00,000.
    if (!ok[0] || !ok[1] || !ok[2] || hours < 0 || hours >= maxSeconds / 3600 || minutes < 0
        || minutes >= maxSeconds / 60 || !(seconds >= 0 && seconds < double(maxSeconds)))
        return {};
    // "0:01:02.50" gives 60 * 1000 + 2500 = 62500. ms is set even if the check below fails, so
    // callers must go by the returned text.
    ms = (hours * 3600 + minutes * 60) * 1000 + qRound64(seconds * 1000);
    // Fields that pass one by one can still reach the limit together, as 99 hours and 60 minutes
    // do.
    if (ms >= MaxTimeMs)
        return {};
    return QStringLiteral("%1:%2:%3,%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'))
        .toLatin1();
}

// A dialogue text without its style overrides, line breaks as SubRip has them. Blank lines are
// left out: in SubRip one ends the cue.
QByteArray PlainDialogue(const QByteArray& text)
{
    QByteArray plain;
    // Counts open braces, so nested ones stay hidden until the outermost closes: "{\i1}Hi{\i0}"
    // leaves "Hi". A closing brace with none open is kept as text.
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}' && depth > 0) {
            --depth;
        } else if (depth == 0) {
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            // The second character of an escape is skipped here, or its letter would show up in
            // the text. Other backslashes are copied as they are.
            if (c == '\\' && (next == 'N' || next == 'n')) {
                plain += '\n';
                ++i;
            } else if (c == '\\' && next == 'h') {
                plain += ' ';
                ++i;
            } else {
                plain += c;
            }
        }
    }
    // "One\N\NTwo" comes out as two adjacent lines. Text made up only of overrides comes out
    // empty, and SsaToSubRip then leaves the cue out.
    QByteArrayList lines = plain.split('\n');
    lines.removeIf([](const QByteArray& line) { return line.trimmed().isEmpty(); });
    return lines.join('\n').trimmed();
}

} // namespace

bool IsSubtitleFileName(const QString& fileName)
{
    return SubtitleExtensions.contains(QFileInfo(fileName).suffix(), Qt::CaseInsensitive);
}

QStringList FindSubtitleFiles(const QString& videoFileName)
{
    const QString path = LocalPath(videoFileName);
    const QFileInfo video(path);
    if (path.isEmpty() || !video.isFile())
        return {};
    // Only the last extension is cut off, so "movie.2010.mkv" gives "movie.2010". The dot added in
    // the comparison below keeps "movie.20101.srt" from matching, while "movie.2010.en.srt" does.
    const QString base = video.completeBaseName();
    QStringList found;
    const QFileInfoList entries = video.dir().entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (IsSubtitleFileName(name) && name.startsWith(base + u'.'))
            found << entry.filePath();
    }
    return found;
}

QString SubtitleFileLanguage(const QString& subtitleFileName)
{
    // "movie.en.srt" becomes "movie.en", whose part after the last dot is the tag; "movie.srt"
    // becomes "movie", which has no tag.
    const QString base = QFileInfo(subtitleFileName).completeBaseName();
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    const QString tag = base.mid(dot + 1);
    if (tag.size() >= 2 && tag.size() <= 3
        && QLocale::codeToLanguage(tag, QLocale::AnyLanguageCode) != QLocale::AnyLanguage)
        return tag;
    // Tags that are no known code are tried as English language names, and the code is returned:
    // "German" gives "de". Starting at Abkhazian passes over AnyLanguage and C, which name no real
    // language.
    for (int l = QLocale::Abkhazian; l <= QLocale::LastLanguage; ++l) {
        const auto language = static_cast<QLocale::Language>(l);
        if (QLocale::languageToString(language).compare(tag, Qt::CaseInsensitive) == 0)
            return QLocale::languageToCode(language);
    }
    return {};
}

QString LegacySubtitleEncoding(const QLocale& locale)
{
    // The language alone decides, whatever the country; only Chinese also looks at the script.
    switch (locale.language()) {
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Serbian:
    case QLocale::Macedonian:
        return QStringLiteral("WINDOWS-1251");
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Romanian:
    case QLocale::Croatian:
    case QLocale::Slovenian:
    case QLocale::Bosnian:
    case QLocale::Albanian:
        return QStringLiteral("WINDOWS-1250");
    case QLocale::Greek:
        return QStringLiteral("WINDOWS-1253");
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
        return QStringLiteral("WINDOWS-1254");
    case QLocale::Hebrew:
        return QStringLiteral("WINDOWS-1255");
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
        return QStringLiteral("WINDOWS-1256");
    case QLocale::Lithuanian:
    case QLocale::Latvian:
    case QLocale::Estonian:
        return QStringLiteral("WINDOWS-1257");
    case QLocale::Vietnamese:
        return QStringLiteral("WINDOWS-1258");
    case QLocale::Thai:
        return QStringLiteral("TIS-620");
    case QLocale::Japanese:
        return QStringLiteral("SHIFT_JIS");
    case QLocale::Korean:
        return QStringLiteral("CP949");
    case QLocale::Chinese:
        return locale.script() == QLocale::TraditionalChineseScript ? QStringLiteral("BIG5")
                                                                    : QStringLiteral("GB18030");
    default:
        return QStringLiteral("WINDOWS-1252");
    }
}

QByteArray SsaToSubRip(const QByteArray& script)
{
    // Start is kept beside the formatted Times only as the sort key.
    struct TDialogue {
        qint64 Start;
        QByteArray Times;
        QByteArray Text;
    };
    std::vector<TDialogue> dialogues;
    // Style sections have Format lines too; without this flag their columns would replace those of
    // the events.
    bool events = false;
    // Of the last Format line: how many fields a dialogue has, and where its times and text are.
    qsizetype fieldCount = 0;
    qsizetype start = -1;
    qsizetype end = -1;
    qsizetype text = -1;
    for (QByteArray line : script.split('\n')) {
        // Trimming also removes the carriage return that a Windows line ending leaves after the
        // split.
        line = line.trimmed();
        if (line.startsWith('[')) {
            events = line.compare("[Events]", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!events)
            continue;
        if (line.startsWith("Format:")) {
            // "Format: Layer, Start, End, Style, Text" gives fieldCount 5, start 1, end 2 and text
            // 4. A column that is not named stays at -1, and dialogues are then skipped.
            QByteArrayList format = line.mid(7).split(',');
            for (QByteArray& field : format)
                field = field.trimmed().toLower();
            fieldCount = format.size();
            start = format.indexOf("start");
            end = format.indexOf("end");
            text = format.indexOf("text");
            continue;
        }
        if (!line.startsWith("Dialogue:") || start < 0 || end < 0 || text < 0)
            continue;
        // The last field may hold commas of its own. Views, so a long line costs its length once.
        QList<QByteArrayView> fields;
        QByteArrayView rest = QByteArrayView(line).sliced(9);
        // Stops one field short so the remainder stays whole: with five fields,
        // "0,0:00:01.00,0:00:02.50,Default,Well, yes" is cut four times and leaves "Well, yes".
        // The views point into line, which must not change while they are in use.
        while (fields.size() + 1 < fieldCount) {
            const qsizetype comma = rest.indexOf(',');
            if (comma < 0)
                break;
            fields << rest.first(comma);
            rest = rest.sliced(comma + 1);
        }
        fields << rest;
        // Too few commas leave fewer fields than the format names, and indexing with start, end or
        // text could then run past the list.
        if (fields.size() != fieldCount)
            continue;
        qint64 startMs = 0;
        qint64 endMs = 0;
        const QByteArray from = SubRipTime(fields[start].toByteArray(), startMs);
        const QByteArray to = SubRipTime(fields[end].toByteArray(), endMs);
        const QByteArray plain = PlainDialogue(fields[text].toByteArray());
        if (from.isEmpty() || to.isEmpty() || endMs <= startMs || plain.isEmpty())
            continue;
        dialogues.push_back({ startMs, from + " --> " + to, plain });
    }
    // Dialogues may stand in any order in a script, while SubRip cues should run by time. The
    // stable sort keeps script order for lines that start together.
    std::stable_sort(dialogues.begin(), dialogues.end(),
        [](const TDialogue& a, const TDialogue& b) { return a.Start < b.Start; });
    QByteArray subRip;
    // Numbers are given after sorting, so they rise from 1 without gaps for skipped dialogues. The
    // blank line after each text ends its cue.
    int number = 0;
    for (const TDialogue& d : dialogues)
        subRip += QByteArray::number(++number) + '\n' + d.Times + '\n' + d.Text + "\n\n";
    return subRip;
}
