#include "i18n/QmProfileFile.h"

#include "i18n/QmCharset.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// The classic reader returns at most a 2048-character buffer including its terminator.
constexpr qsizetype MaxValueLength = 2047;

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

QStringView TrimBlanks(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

// Folded as one text: looked up for every property of every component of a window.
QString EntryId(QStringView section, QStringView key)
{
    QString id;
    id.reserve(section.size() + 1 + key.size());
    id.append(section).append(u'\n').append(key);
    return std::move(id).toCaseFolded();
}

} // namespace

QHash<QString, QString> TQmProfileFile::Parse(const QString& text)
{
    QHash<QString, QString> values;
    QString section;
    bool inSection = false;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = TrimBlanks(QStringView(text).mid(pos, end - pos));
        pos = end;
        if (pos < size && text[pos] == u'\r')
            ++pos;
        if (pos < size && text[pos] == u'\n')
            ++pos;

        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close > 0) {
                section = TrimBlanks(line.mid(1, close - 1)).toString();
                inSection = true;
                continue;
            }
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inSection || eq < 0)
            continue;
        QStringView value = TrimBlanks(line.mid(eq + 1));
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // First entry wins: later ones for the same section and key are ignored.
        const QString id = EntryId(section, TrimBlanks(line.left(eq)));
        if (!values.contains(id))
            values.insert(id, value.left(MaxValueLength).toString());
    }
    return values;
}

TQmProfileFile::TQmProfileFile(const QString& fileName)
    : FFileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // Latin-1 keeps every byte, so the ASCII names of [General] CHARSET are found in any
    // single- or double-byte code page before the real one is known.
    const QHash<QString, QString> raw = Parse(QString::fromLatin1(bytes));
    const QString charsetName
        = raw.value(EntryId(u"General", u"CHARSET"), QStringLiteral("DEFAULT_CHARSET"));
    QStringDecoder decoder(CodecNameForCharset(CharsetFromName(charsetName)));
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    FValues = Parse(decoder.decode(bytes));
}

QString TQmProfileFile::ReadString(
    const QString& section, const QString& key, const QString& defaultText) const
{
    const auto it = FValues.constFind(EntryId(section, key));
    if (it != FValues.cend())
        return *it;
    qsizetype end = defaultText.size();
    while (end > 0 && IsBlank(defaultText[end - 1]))
        --end;
    return defaultText.left(end);
}
