#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

// One value of the settings file: a text, or damaged: a value in one of Qt's "@" forms other
// than "@@" (a serialised Qt type, "@Invalid()", "@String(…)") or a list (a comma outside
// quotes). No value this program stores is either; a damaged value is never decoded.
struct TQmIniValue {
    bool Damaged = false;
    QString Text;
};

// The settings file in the INI syntax Qt's settings class reads and writes on Linux: [SECTION]
// groups, its key escaping (%XX, %UXXXX, '\' for '/'), value quoting and escaping, "@@" for a
// text that starts with "@". Values are held as texts only. Keys are full paths,
// "SECTION/Name", compared with case, as Qt does on Linux.
class TQmIniDocument {
public:
    // Reads as much of data as Qt's reader would: lines without "=" are skipped, and a header
    // without "]" still starts its section.
    static TQmIniDocument Parse(QByteArrayView data);
    // The file as Qt writes it: sections and the values in each in the order of their names, a
    // blank line between sections. Damaged values are left out, so a save writes a good file.
    QByteArray Serialize() const;

    // The value under key; nullptr when there is none.
    const TQmIniValue* Find(const QString& key) const;
    // The names of the values directly under group.
    QStringList ChildKeys(const QString& group) const;
    // Whether anything is stored under group.
    bool HasGroup(const QString& group) const;
    void SetText(const QString& key, const QString& text);
    // Removes group with every value under it.
    void RemoveGroup(const QString& group);

private:
    QMap<QString, TQmIniValue> FValues;
};

// What a load or a save reads of the settings file.
struct TQmStoredSettings {
    // The file, or its backup when the file is cut short; empty when there is neither.
    QByteArray Bytes;
    // False when the file is there but cannot be read.
    bool Readable = true;
    // The file itself is there, whole and not empty: a save keeps it as the backup.
    bool Whole = false;
};

// The backup of the settings file: the last whole file a save replaced.
QString SettingsBackupFile(const QString& path);

// Reads the settings file at path. A file that is not whole (it holds a NUL byte or its last
// line has no line break: a disk that filled up or a crash cut it short) is replaced by its
// backup when that is whole and not empty; without one it is read as far as it goes.
TQmStoredSettings ReadStoredSettings(const QString& path);

// Replaces the file at path with bytes: written to a temporary file next to it, flushed and
// synced to the disk, then renamed over it, so a failed or cut write leaves the old file.
// Behind a symbolic link the link's target is replaced and the link kept. The file gets the
// permissions of sameAccessAs when that is given. On failure returns false and sets error to
// the reason.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr,
    const QString& sameAccessAs = QString());
