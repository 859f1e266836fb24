#include "settings/Settings.h"

#include "i18n/QmError.h"
#include "i18n/QmFormat.h"
#include "settings/ColorCtrlSettings.h"
#include "settings/FilterSettings.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/QmSettingsFile.h"
#include "settings/ShortCutSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QStandardPaths>

#include <algorithm>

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

// A key as Qt's settings class takes it: no empty parts, no "/" at either end.
QString NormalizedKey(const QString& key) { return key.split(u'/', Qt::SkipEmptyParts).join(u'/'); }

} // namespace

// A change of a save: Text set under Key, or, without Text, the group Key removed. A save applies
// its changes again to the file as it finds it when it writes.
struct TQmRegIniFile::TData {
    struct TChange {
        QString Key;
        std::optional<QString> Text;
    };
    QString Path;
    TQmIniDocument Document;
    QList<TChange> Changes;
};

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
        FData = OpenBatch->FStore.FData;
        return;
    }
    FOwnData = std::make_unique<TData>();
    // Where Qt's settings class keeps the file of an organisation and application.
    FOwnData->Path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'
        + organisation + (application.isEmpty() ? QString() : u'/' + application)
        + QStringLiteral(".conf");
    FOwnData->Document = TQmIniDocument::Parse(ReadStoredSettings(FOwnData->Path).Bytes);
    FData = FOwnData.get();
}

TQmRegIniFile::~TQmRegIniFile() = default;

QString TQmRegIniFile::Group(const QString& section) const
{
    return NormalizedKey(FGroupPrefix + QString(section).replace(u'\\', u'/'));
}

QString TQmRegIniFile::Key(const QString& section, const QString& ident) const
{
    return NormalizedKey(Group(section) + u'/' + ident);
}

std::optional<QString> TQmRegIniFile::ReadText(const QString& section, const QString& ident)
{
    const TQmIniValue* value = FData->Document.Find(Key(section, ident));
    if (!value)
        return std::nullopt;
    if (value->Damaged)
        RaiseTranslated(QStringLiteral("SInvalidRegType"),
            QStringLiteral("Invalid data type for '%s'"), { ident });
    QString text = value->Text;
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
    FFirstChangeCreatesKey = !FData->Document.HasGroup(Group(section));
    FFirstChangeSection = section;
    FFirstChangeIdent = ident;
}

void TQmRegIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    NoteChange(section, ident);
    const QString key = Key(section, ident);
    FData->Document.SetText(key, value);
    FData->Changes.append({ key, value });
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
    QStringList names = FData->Document.ChildKeys(Group(section));
    std::sort(names.begin(), names.end(), NumericAwareLess);
    return names;
}

void TQmRegIniFile::EraseSection(const QString& section)
{
    NoteChange(section, QString());
    const QString group = Group(section);
    FData->Document.RemoveGroup(group);
    FData->Changes.append({ group, std::nullopt });
}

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
    if (FData->Changes.isEmpty())
        return;
    bool failed = true;
    QDir().mkpath(QFileInfo(FData->Path).absolutePath());
    {
        // Copies of the program that save at once save one after the other, each over what the
        // one before wrote: the last one wins, values a save does not write stay, and no file
        // mixes two copies' lists.
        QLockFile lock(FData->Path + QStringLiteral(".lock"));
        // A save takes milliseconds. A lock of a process that died is taken over at once; an
        // empty one (the process died before it wrote its number into it) after 2 s.
        lock.setStaleLockTime(2000);
        // A copy that hangs in its save keeps this one waiting only so long: without the lock the
        // file is still replaced whole, only values the other copy wrote meanwhile may be lost.
        lock.tryLock(10000);
        const TQmStoredSettings stored = ReadStoredSettings(FData->Path);
        if (stored.Readable) {
            TQmIniDocument document = TQmIniDocument::Parse(stored.Bytes);
            for (const TData::TChange& change : std::as_const(FData->Changes)) {
                if (change.Text)
                    document.SetText(change.Key, *change.Text);
                else
                    document.RemoveGroup(change.Key);
            }
            // The backup is a convenience: when it cannot be written the save still goes on. It is
            // kept as private as the file.
            if (stored.Whole)
                WriteWholeFile(SettingsBackupFile(FData->Path), stored.Bytes, nullptr, FData->Path);
            failed = !WriteWholeFile(FData->Path, document.Serialize());
            if (!failed) {
                FData->Document = std::move(document);
                FData->Changes.clear();
            }
        }
    }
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
