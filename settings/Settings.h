#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TPlayerSettings;
class TPlayBackSettings;
class TQmShortCutList;
class TColorCtrlSettings;
class TOtherSettings;
class TQmPlayList;
class TFilterSettings;

// The key all sections live under. On Linux it names the settings file
// ~/.config/Tarnwick/QmPlayer.conf; a section is a group of that file.
inline const QString QmRegistryKey = QStringLiteral("Software\\Tarnwick\\QmPlayer");

// The settings store as the sections use it: sections under a registry-style key, every value
// kept as text. Integers are decimal 32-bit signed texts (an unreadable text reads as the
// default), booleans are "1" and "0" read as integers, texts are read up to their first NUL.
// A stored value that is not text (a Qt type's "@" form or a list, see TQmIniValue) raises
// "Invalid data type for '%s'"; it is never decoded.
//
// The store reads the file once, when it is made. Writes are collected and go to the file in
// UpdateFile: under a lock between processes it reads the file again, applies the changes to
// what is there and replaces the file as a whole (see WriteWholeFile); the file it replaced is
// kept as the backup, which a load reads when the file was cut short.
// Each load or save makes its own store and frees it; while a TQmRegIniBatch of the same key is
// open, the stores share its copy of the file and its changes, and the batch writes the file.
class TQmRegIniBatch;
class TQmRegIniFile {
public:
    explicit TQmRegIniFile(const QString& key);
    ~TQmRegIniFile();
    TQmRegIniFile(const TQmRegIniFile&) = delete;
    TQmRegIniFile& operator=(const TQmRegIniFile&) = delete;

    QString ReadString(const QString& section, const QString& ident, const QString& def);
    int ReadInteger(const QString& section, const QString& ident, int def);
    bool ReadBool(const QString& section, const QString& ident, bool def);
    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int value);
    void WriteBool(const QString& section, const QString& ident, bool value);
    // The value names of a section, numbers in numeric order ("2" before "10"), so the index
    // names of the list sections come back in the order they were written. Empty when the
    // section does not exist.
    QStringList ReadSection(const QString& section);
    // Deletes the section with all its values.
    void EraseSection(const QString& section);
    // Writes the changes to the file. When the file cannot be written, raises the error of the
    // first change ("Failed to create key %s" when it created the section, else "Failed to set
    // data for '%s'").
    void UpdateFile();

private:
    friend class TQmRegIniBatch;
    struct TData;
    // The full keys of a section and of a value in it, as the file holds them.
    QString Group(const QString& section) const;
    QString Key(const QString& section, const QString& ident) const;
    std::optional<QString> ReadText(const QString& section, const QString& ident);
    void NoteChange(const QString& section, const QString& ident);
    // Writes the file; raises the error of the first change when that fails.
    void Sync();

    std::unique_ptr<TData> FOwnData;
    // FOwnData, or the open batch's.
    TData* FData = nullptr;
    TQmRegIniBatch* FBatch = nullptr;
    QString FKey;
    QString FGroupPrefix;
    bool FChanged = false;
    bool FFirstChangeCreatesKey = false;
    QString FFirstChangeSection;
    QString FFirstChangeIdent;
};

// Gathers the saves of several sections into one write of the settings file, so a crash or a
// kill in the middle leaves the old file or the new one, never some sections saved and others
// not. Stores of the same key made while it is open (on its thread) write into it, and their
// UpdateFile writes nothing. Loads made while it is open share its one parsed copy of the file.
// One open batch at a time.
class TQmRegIniBatch {
public:
    explicit TQmRegIniBatch(const QString& key);
    // Without Commit, nothing gathered is written.
    ~TQmRegIniBatch();
    TQmRegIniBatch(const TQmRegIniBatch&) = delete;
    TQmRegIniBatch& operator=(const TQmRegIniBatch&) = delete;

    // Writes the file; raises the error of the first change, as UpdateFile does.
    void Commit();

private:
    friend class TQmRegIniFile;
    // Holds the shared copy of the file and the first change of all the stores.
    TQmRegIniFile FStore;
};

// Splits text into fields at separator, the way a string list takes text: every separator and
// every line break ends a field, a separator or line break at the very end gives no further
// field, and empty fields between others count. The empty text gives no field.
QStringList SplitDelimitedText(const QString& text, QChar separator);

// The seven settings objects; they exist from CreateSettingsObjects to FreeSettingsObjects.
extern TPlayerSettings* PlayerSettingsObj;
extern TPlayBackSettings* PlayBackSettingsObj;
extern TQmShortCutList* ShortCuts;
extern TColorCtrlSettings* ColorCtrlSettingsObj;
extern TOtherSettings* OtherSettingsObj;
extern TQmPlayList* PlayListStore;
extern TFilterSettings* FilterSettingsObj;

// Creates the seven objects with their initial values, not loaded, in the order above.
void CreateSettingsObjects();
// Frees them in the reverse order.
void FreeSettingsObjects();
// Load of the seven in creation order, each on its own: an error stops the load of its object
// only (entries read before it stay), and the others still load. The messages of the errors,
// in load order; empty when all loaded.
QStringList LoadAllSettings();
// Save of the seven in the same order, written to the file at once at the end; the first error
// stops the sequence and propagates.
void SaveAllSettings();
