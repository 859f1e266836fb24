#include "settings/Settings.h"

#include "i18n/QmError.h"
#include "i18n/QmFormat.h"
#include "settings/ColorCtrlSettings.h"
#include "settings/FilterSettings.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/ShortCutSettings.h"

#include <QFile>
#include <QLockFile>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

TPlayerSettings* PlayerSettingsObj = nullptr;
TPlayBackSettings* PlayBackSettingsObj = nullptr;
TQmShortCutList* ShortCuts = nullptr;
TColorCtrlSettings* ColorCtrlSettingsObj = nullptr;
TOtherSettings* OtherSettingsObj = nullptr;
TQmPlayList* PlayListStore = nullptr;
TFilterSettings* FilterSettingsObj = nullptr;

namespace {

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Orders names with runs of digits compared by their numbers: "2" < "10", "GRF009" < "GRF010".
bool NumericAwareLess(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsAsciiDigit(a[i]) && IsAsciiDigit(b[j])) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && IsAsciiDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsAsciiDigit(b[endB]))
                ++endB;
            while (i < endA - 1 && a[i] == u'0')
                ++i;
            while (j < endB - 1 && b[j] == u'0')
                ++j;
            if (endA - i != endB - j)
                return endA - i < endB - j;
            const int order
                = QStringView(a).mid(i, endA - i).compare(QStringView(b).mid(j, endB - j));
            if (order != 0)
                return order < 0;
            i = endA;
            j = endB;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    return a < b;
}

TQmRegIniBatch* OpenBatch = nullptr;

// Qt's settings writer locks the file with "<file>.lock" while it writes. A process killed
// between making that lock and writing its process number into it leaves an empty lock, which
// Qt takes for live until it is 30 s old: the next save would hang that long. A save takes
// milliseconds, so an empty lock older than 2 s is stale and is removed here first.
void RemoveStaleLock(const QString& settingsFile)
{
    QLockFile lock(settingsFile + QStringLiteral(".lock"));
    lock.setStaleLockTime(2000);
    if (lock.tryLock(3000))
        lock.unlock();
}

} // namespace

TQmRegIniFile::TQmRegIniFile(const QString& key)
    : FKey(key)
{
    // "Software\Organisation\Application[\More]": the organisation and application name the
    // settings file, anything beyond becomes groups above the sections.
    QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.front().compare(u"Software", Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    const QString organisation = parts.value(0);
    const QString application = parts.value(1);
    for (qsizetype i = 2; i < parts.size(); ++i)
        FGroupPrefix += parts[i] + u'/';
    if (OpenBatch && OpenBatch->FStore.FKey == key) {
        FBatch = OpenBatch;
        FSettings = OpenBatch->FStore.FSettings;
        return;
    }
    FOwnSettings = std::make_unique<QSettings>(organisation, application);
    // A file with syntax errors is read as far as it goes and is rewritten whole by the next
    // save, but QSettings keeps the first error it met, which would hide a later failure to
    // write. A second object on the same, already parsed file starts with a clean status.
    if (FOwnSettings->status() == QSettings::FormatError)
        FOwnSettings = std::make_unique<QSettings>(organisation, application);
    FSettings = FOwnSettings.get();
}

TQmRegIniFile::~TQmRegIniFile() = default;

QString TQmRegIniFile::Group(const QString& section) const
{
    return FGroupPrefix + QString(section).replace(u'\\', u'/');
}

std::optional<QString> TQmRegIniFile::ReadText(const QString& section, const QString& ident)
{
    const QVariant value = FSettings->value(Group(section) + u'/' + ident);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        RaiseTranslated(QStringLiteral("SInvalidRegType"),
            QStringLiteral("Invalid data type for '%s'"), { ident });
    QString text = value.toString();
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

QString TQmRegIniFile::ReadString(const QString& section, const QString& ident, const QString& def)
{
    return ReadText(section, ident).value_or(def);
}

int TQmRegIniFile::ReadInteger(const QString& section, const QString& ident, int def)
{
    const std::optional<QString> text = ReadText(section, ident);
    if (!text)
        return def;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    return ok ? value : def;
}

bool TQmRegIniFile::ReadBool(const QString& section, const QString& ident, bool def)
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TQmRegIniFile::NoteChange(const QString& section, const QString& ident)
{
    if (FChanged)
        return;
    FChanged = true;
    FSettings->beginGroup(Group(section));
    FFirstChangeCreatesKey = FSettings->childKeys().isEmpty() && FSettings->childGroups().isEmpty();
    FSettings->endGroup();
    FFirstChangeSection = section;
    FFirstChangeIdent = ident;
}

void TQmRegIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    NoteChange(section, ident);
    FSettings->setValue(Group(section) + u'/' + ident, value);
}

void TQmRegIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TQmRegIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TQmRegIniFile::ReadSection(const QString& section)
{
    FSettings->beginGroup(Group(section));
    QStringList names = FSettings->childKeys();
    FSettings->endGroup();
    std::sort(names.begin(), names.end(), NumericAwareLess);
    return names;
}

void TQmRegIniFile::EraseSection(const QString& section)
{
    NoteChange(section, QString());
    FSettings->remove(Group(section));
}

namespace {

// Whether the file holds as many value lines as the store has values, ending with a complete
// line: a file cut short by a full disk lacks its last lines or ends inside one.
bool IsWholeSettingsFile(const QString& path, qsizetype values)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values == 0;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return values == 0;
    if (!bytes.endsWith('\n'))
        return false;
    qsizetype lines = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end > start && bytes[start] != '[')
            ++lines;
        start = end + 1;
    }
    return lines == values;
}

// The number of value lines Qt writes for the store. A value read under a section without a
// name ("[]", key "/name") is written as one of [General], and one line serves both when
// [General] has a value of that name too.
qsizetype WrittenValueCount(const QSettings& settings)
{
    QSet<QString> names;
    for (const QString& key : settings.allKeys())
        names.insert(key.startsWith(u'/') && key.indexOf(u'/', 1) < 0 ? key.mid(1) : key);
    return names.size();
}

} // namespace

void TQmRegIniFile::UpdateFile()
{
    if (!FBatch) {
        Sync();
        return;
    }
    TQmRegIniFile& gathered = FBatch->FStore;
    if (FChanged && !gathered.FChanged) {
        gathered.FChanged = true;
        gathered.FFirstChangeCreatesKey = FFirstChangeCreatesKey;
        gathered.FFirstChangeSection = FFirstChangeSection;
        gathered.FFirstChangeIdent = FFirstChangeIdent;
    }
}

void TQmRegIniFile::Sync()
{
    // Qt's settings writer can report success for a file that a full disk cut short (an error
    // in its last buffered write is lost), so the previous file is kept under a second name
    // until the new one has been seen whole.
    const QString path = FSettings->fileName();
    const QString previous = path + QStringLiteral(".previous");
    QFile::remove(previous);
    if (FChanged)
        RemoveStaleLock(path);
    const bool kept = QFile::exists(path)
        && (::link(QFile::encodeName(path).constData(), QFile::encodeName(previous).constData())
                == 0
            || QFile::copy(path, previous));
    FSettings->sync();
    bool failed = FSettings->status() == QSettings::AccessError;
    if (!failed && !IsWholeSettingsFile(path, WrittenValueCount(*FSettings))) {
        failed = true;
        if (kept)
            ::rename(QFile::encodeName(previous).constData(), QFile::encodeName(path).constData());
    }
    QFile::remove(previous);
    if (!failed)
        return;
    if (FFirstChangeCreatesKey || FFirstChangeIdent.isEmpty()) {
        QString path = FKey;
        if (!path.endsWith(u'\\'))
            path += u'\\';
        RaiseTranslated(QStringLiteral("SRegCreateFailed"),
            QStringLiteral("Failed to create key %s"), { path + FFirstChangeSection });
    }
    RaiseTranslated(QStringLiteral("SRegSetDataFailed"),
        QStringLiteral("Failed to set data for '%s'"), { FFirstChangeIdent });
}

TQmRegIniBatch::TQmRegIniBatch(const QString& key)
    : FStore(key)
{
    Q_ASSERT(!OpenBatch);
    OpenBatch = this;
}

TQmRegIniBatch::~TQmRegIniBatch() { OpenBatch = nullptr; }

void TQmRegIniBatch::Commit()
{
    OpenBatch = nullptr;
    FStore.Sync();
}

QStringList SplitDelimitedText(const QString& text, QChar separator)
{
    QStringList fields;
    qsizetype start = 0;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        const QChar c = text[pos];
        if (c == separator || c == u'\r' || c == u'\n') {
            fields += text.mid(start, pos - start);
            // CR LF is one line break.
            if (c == u'\r' && separator != u'\r' && pos + 1 < size && text[pos + 1] == u'\n')
                ++pos;
            start = ++pos;
        } else {
            ++pos;
        }
    }
    if (start < size)
        fields += text.mid(start);
    return fields;
}

void CreateSettingsObjects()
{
    PlayerSettingsObj = new TPlayerSettings(QmRegistryKey, QStringLiteral("PLAYER"));
    PlayBackSettingsObj = new TPlayBackSettings(QmRegistryKey, QStringLiteral("PLAYBACK"));
    ShortCuts = new TQmShortCutList(QmRegistryKey, QStringLiteral("SHORTCUTS"));
    ColorCtrlSettingsObj = new TColorCtrlSettings(QmRegistryKey, QStringLiteral("COLOR_CTRL"));
    OtherSettingsObj = new TOtherSettings(QmRegistryKey, QStringLiteral("OTHER"));
    PlayListStore = new TQmPlayList(QmRegistryKey, QStringLiteral("PLAYLIST"));
    FilterSettingsObj = new TFilterSettings(QmRegistryKey, QStringLiteral("FILTERS"));
}

void FreeSettingsObjects()
{
    delete FilterSettingsObj;
    FilterSettingsObj = nullptr;
    delete PlayListStore;
    PlayListStore = nullptr;
    delete OtherSettingsObj;
    OtherSettingsObj = nullptr;
    delete ColorCtrlSettingsObj;
    ColorCtrlSettingsObj = nullptr;
    delete ShortCuts;
    ShortCuts = nullptr;
    delete PlayBackSettingsObj;
    PlayBackSettingsObj = nullptr;
    delete PlayerSettingsObj;
    PlayerSettingsObj = nullptr;
}

QStringList LoadAllSettings()
{
    // The seven loads read one parsed copy of the file; they write nothing, so nothing is
    // committed.
    TQmRegIniBatch batch(QmRegistryKey);
    QStringList errors;
    const auto load = [&](const auto& loadSection) {
        try {
            loadSection();
        } catch (const EQmError& e) {
            errors << e.Message;
        }
    };
    load([] { PlayerSettingsObj->Load(); });
    load([] { PlayBackSettingsObj->Load(); });
    load([] { ShortCuts->Load(); });
    load([] { ColorCtrlSettingsObj->Load(); });
    load([] { OtherSettingsObj->Load(); });
    load([] { PlayListStore->Load(); });
    load([] { FilterSettingsObj->Load(); });
    return errors;
}

void SaveAllSettings()
{
    TQmRegIniBatch batch(QmRegistryKey);
    PlayerSettingsObj->Save();
    PlayBackSettingsObj->Save();
    ShortCuts->Save();
    ColorCtrlSettingsObj->Save();
    OtherSettingsObj->Save();
    PlayListStore->Save();
    FilterSettingsObj->Save();
    batch.Commit();
}
