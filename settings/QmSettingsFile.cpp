#include "settings/QmSettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <utility>

namespace {

bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

bool IsOctDigit(char c) { return c >= '0' && c <= '7'; }

// One logical line of the file: [Start, End), with the position of its first "=" outside
// quotes (-1 when none).
struct TIniLine {
    qsizetype Start = 0;
    qsizetype End = 0;
    qsizetype Equals = -1;
};

// The next line from pos, where Qt's reader finds it: leading blanks and line breaks are
// skipped, a ";" at the start of a line makes the line a comment, and a line break or a ";"
// inside quotes or after a backslash does not end the line. False at the end of data.
bool NextLine(QByteArrayView data, qsizetype& pos, TIniLine& line)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    line.Equals = -1;
    qsizetype start = pos;
    while (start < size && IsLineSpace(data[start]))
        ++start;
    qsizetype i = start;
    while (i < size) {
        const char c = data[i++];
        if (c == '=') {
            if (!inQuotes && line.Equals < 0)
                line.Equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1)
                ++start;
            else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = data[i++];
                // CR LF and LF CR after a backslash continue the line as one break.
                if (i < size
                    && ((escaped == '\n' && data[i] == '\r')
                        || (escaped == '\r' && data[i] == '\n')))
                    ++i;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            if (i == start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && IsLineSpace(data[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.Start = start;
    line.End = i;
    return i > start;
}

// A key or section name of the file: '\' stands for '/', %XX and %UXXXX for a character.
QString UnescapedKey(QByteArrayView key)
{
    const QString decoded = QString::fromUtf8(key);
    const qsizetype size = decoded.size();
    QString result;
    result.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == size - 1) {
            result += c;
            ++i;
            continue;
        }
        const qsizetype digits = decoded[i + 1] == u'U' ? 4 : 2;
        const qsizetype first = digits == 4 ? i + 2 : i + 1;
        bool ok = false;
        const ushort code = first + digits <= size
            ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16)
            : 0;
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

void AppendEscapedKey(const QString& key, QByteArray& out)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            out += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'_' || c == u'-' || c == u'.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xF];
        }
    }
}

void ChopTrailingBlanks(QString& text, qsizetype limit)
{
    qsizetype n = text.size();
    while (n > limit && (text[n - 1] == u' ' || text[n - 1] == u'\t'))
        --n;
    text.truncate(n);
}

// The text a value of the file stands for, unescaped as Qt's reader does; nullopt for a list
// (a comma outside quotes), which is no text. Blanks around unquoted text are dropped.
std::optional<QString> UnescapedValue(QByteArrayView raw)
{
    static const char simpleEscapes[][2] = { { 'a', '\a' }, { 'b', '\b' }, { 'f', '\f' },
        { 'n', '\n' }, { 'r', '\r' }, { 't', '\t' }, { 'v', '\v' }, { '"', '"' }, { '?', '?' },
        { '\'', '\'' }, { '\\', '\\' } };
    // A byte order mark inside a value is text like any other, not a mark to skip.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text;
    bool inQuotes = false;
    bool quoted = false;
    const qsizetype size = raw.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && (raw[i] == ' ' || raw[i] == '\t'))
            ++i;
    };
    skipBlanks();
    // Trailing blanks are dropped only from what came after the last escape or quote.
    qsizetype chopLimit = 0;
    while (i < size) {
        const char c = raw[i];
        if (c == '\\') {
            if (++i >= size)
                return text;
            const char e = raw[i++];
            const auto simple = std::find_if(std::begin(simpleEscapes), std::end(simpleEscapes),
                [e](const char* pair) { return pair[0] == e; });
            if (simple != std::end(simpleEscapes)) {
                text += QLatin1Char((*simple)[1]);
            } else if ((e == 'x' && i < size && IsHexDigit(raw[i])) || IsOctDigit(e)) {
                // The code runs on for as many digits as follow, in 16 bits.
                const bool isHex = e == 'x';
                char16_t code = isHex ? 0 : char16_t(e - '0');
                while (i < size && (isHex ? IsHexDigit(raw[i]) : IsOctDigit(raw[i]))) {
                    code = char16_t(
                        isHex ? (code << 4) + HexValue(raw[i]) : (code << 3) + raw[i] - '0');
                    ++i;
                }
                text += QChar(code);
                if (i >= size)
                    return text;
            } else if (e == 'x' && i >= size) {
                return text;
            } else if (e == '\n' || e == '\r') {
                // A line continued after a backslash.
                if (i < size && (raw[i] == '\n' || raw[i] == '\r') && raw[i] != e)
                    ++i;
            }
            chopLimit = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = text.size();
            }
        } else if (c == ',' && !inQuotes) {
            return std::nullopt;
        } else {
            qsizetype j = i + 1;
            while (j < size && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',')
                ++j;
            text += utf8(raw.sliced(i, j - i));
            i = j;
        }
    }
    if (!quoted)
        ChopTrailingBlanks(text, chopLimit);
    return text;
}

TQmIniValue ValueOf(QByteArrayView raw)
{
    std::optional<QString> text = UnescapedValue(raw);
    if (!text)
        return { true, QString() };
    if (text->startsWith(u'@')) {
        if (!text->startsWith(QLatin1String("@@")))
            return { true, QString() };
        text->remove(0, 1);
    }
    return { false, *text };
}

// A text in the file's value syntax, as Qt writes a string: a text starting with "@" gets a
// second one, control characters are escaped, and the value is quoted when it holds ";", ","
// or "=" or starts or ends with a blank.
void AppendEscapedText(QString text, QByteArray& out)
{
    // What follows a NUL is never read, so it is not written either.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    if (text.startsWith(u'@'))
        text.prepend(u'@');
    QStringEncoder utf8(QStringEncoder::Utf8);
    const qsizetype start = out.size();
    bool needsQuotes = false;
    // After a numeric escape a hex digit is escaped too, or it would extend the number.
    bool escapeHexDigit = false;
    qsizetype run = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > run)
            out += utf8(QStringView(text).sliced(run, end - run));
        run = end + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        const char* escape = nullptr;
        switch (c) {
        case u'\a':
            escape = "\\a";
            break;
        case u'\b':
            escape = "\\b";
            break;
        case u'\f':
            escape = "\\f";
            break;
        case u'\n':
            escape = "\\n";
            break;
        case u'\r':
            escape = "\\r";
            break;
        case u'\t':
            escape = "\\t";
            break;
        case u'\v':
            escape = "\\v";
            break;
        case u'"':
            escape = "\\\"";
            break;
        case u'\\':
            escape = "\\\\";
            break;
        default:
            break;
        }
        const bool hexDigit = c < 0x80 && IsHexDigit(char(c));
        if (escape && !(escapeHexDigit && hexDigit)) {
            flushRun(i);
            out += escape;
            escapeHexDigit = false;
        } else if (c <= 0x1F || (escapeHexDigit && hexDigit)) {
            flushRun(i);
            out += "\\x" + QByteArray::number(uint(c), 16);
            escapeHexDigit = true;
        } else {
            escapeHexDigit = false;
        }
    }
    flushRun(text.size());
    if (needsQuotes || (out.size() > start && (out[start] == ' ' || out[out.size() - 1] == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// Splits a full key where Qt's writer does, at its first "/" (one at the very start does not
// count, so such a key reads back as it was): the section, and the name within it. A key
// without one belongs to [General].
std::pair<QString, QString> SectionAndName(const QString& key)
{
    const qsizetype slash = key.indexOf(u'/', 1);
    if (slash < 0)
        return { QString(), key };
    return { key.left(slash), key.mid(slash + 1) };
}

bool IsWhole(const QByteArray& bytes)
{
    return !bytes.contains('\0')
        && (bytes.isEmpty() || bytes.endsWith('\n') || bytes.endsWith('\r'));
}

// The bytes of the file; nullopt when it is there but cannot be read, empty when it is not
// there.
std::optional<QByteArray> ReadBytes(const QString& path)
{
    // QFile::exists() is true for a link to nothing, which is no file yet.
    if (!QFileInfo::exists(path))
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

TQmIniDocument TQmIniDocument::Parse(QByteArrayView data)
{
    TQmIniDocument document;
    if (data.startsWith("\xef\xbb\xbf"))
        data = data.sliced(3);
    QString prefix;
    qsizetype pos = 0;
    TIniLine line;
    while (NextLine(data, pos, line)) {
        const QByteArrayView text = data.sliced(line.Start, line.End - line.Start);
        if (text.startsWith('[')) {
            const qsizetype close = text.indexOf(']');
            const QByteArrayView name
                = text.first(close < 0 ? text.size() : close).sliced(1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                prefix.clear();
            } else {
                // "[%General]" is a section named General, not the values without a section.
                prefix = name.compare("%general", Qt::CaseInsensitive) == 0
                    ? QString::fromLatin1(name.sliced(1))
                    : UnescapedKey(name);
                prefix += u'/';
            }
            continue;
        }
        if (line.Equals < 0)
            continue;
        const qsizetype equals = line.Equals - line.Start;
        document.FValues.insert(
            prefix + UnescapedKey(text.first(equals).trimmed()), ValueOf(text.sliced(equals + 1)));
    }
    return document;
}

QByteArray TQmIniDocument::Serialize() const
{
    QMap<QString, QMap<QString, const QString*>> sections;
    for (auto it = FValues.cbegin(); it != FValues.cend(); ++it) {
        if (it->Damaged)
            continue;
        const auto [section, name] = SectionAndName(it.key());
        sections[section][name] = &it->Text;
    }
    QByteArray out;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (!out.isEmpty())
            out += '\n';
        QByteArray header;
        AppendEscapedKey(section.key(), header);
        if (section.key().isEmpty())
            header = "General";
        else if (header.compare("general", Qt::CaseInsensitive) == 0)
            header.prepend('%');
        out += '[' + header + "]\n";
        for (auto value = section->cbegin(); value != section->cend(); ++value) {
            AppendEscapedKey(value.key(), out);
            out += '=';
            AppendEscapedText(*value.value(), out);
            out += '\n';
        }
    }
    return out;
}

const TQmIniValue* TQmIniDocument::Find(const QString& key) const
{
    const auto it = FValues.constFind(key);
    return it == FValues.cend() ? nullptr : &*it;
}

QStringList TQmIniDocument::ChildKeys(const QString& group) const
{
    const QString prefix = group + u'/';
    QStringList names;
    for (auto it = FValues.lowerBound(prefix); it != FValues.cend() && it.key().startsWith(prefix);
         ++it) {
        const QStringView name = QStringView(it.key()).sliced(prefix.size());
        if (!name.contains(u'/'))
            names += name.toString();
    }
    return names;
}

bool TQmIniDocument::HasGroup(const QString& group) const
{
    const QString prefix = group + u'/';
    const auto it = FValues.lowerBound(prefix);
    return it != FValues.cend() && it.key().startsWith(prefix);
}

void TQmIniDocument::SetText(const QString& key, const QString& text)
{
    FValues.insert(key, { false, text });
}

void TQmIniDocument::RemoveGroup(const QString& group)
{
    const QString prefix = group + u'/';
    FValues.remove(group);
    auto it = FValues.lowerBound(prefix);
    while (it != FValues.end() && it.key().startsWith(prefix))
        it = FValues.erase(it);
}

QString SettingsBackupFile(const QString& path) { return path + QStringLiteral(".previous"); }

TQmStoredSettings ReadStoredSettings(const QString& path)
{
    TQmStoredSettings stored;
    const std::optional<QByteArray> bytes = ReadBytes(path);
    if (!bytes) {
        stored.Readable = false;
        return stored;
    }
    stored.Bytes = *bytes;
    if (IsWhole(stored.Bytes)) {
        stored.Whole = !stored.Bytes.isEmpty();
        return stored;
    }
    const std::optional<QByteArray> backup = ReadBytes(SettingsBackupFile(path));
    if (backup && !backup->isEmpty() && IsWhole(*backup))
        stored.Bytes = *backup;
    return stored;
}

bool WriteWholeFile(
    const QString& path, const QByteArray& bytes, QString* error, const QString& sameAccessAs)
{
    // QSaveFile syncs before its rename but ignores a failure to, and loses an error of its own
    // last write: the flush and the sync are checked here.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok && !sameAccessAs.isEmpty())
        ok = file.setPermissions(QFile::permissions(sameAccessAs));
    ok = ok && file.write(bytes) == bytes.size() && file.flush();
    QString reason = file.errorString();
    if (ok && ::fsync(file.handle()) != 0) {
        ok = false;
        reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (ok && !file.commit()) {
        ok = false;
        reason = file.errorString();
    }
    if (!ok && error)
        *error = reason;
    return ok;
}
