#pragma once

#include <QHash>
#include <QString>

// A read-only profile ("ini") file with the rules of the classic Windows profile reader:
// section and key names match without regard to case, the first entry of a key wins, blanks
// around names and values are removed, one pair of enclosing double or single quotes is
// removed from a value, and values are cut to 2047 characters. Lines without "=" are not
// entries. The file is read once, when the object is made.
//
// The bytes are decoded with the code page that the file's own [General] CHARSET names
// (found by a first pass over the raw bytes as Latin-1); DEFAULT_CHARSET, an unknown name and
// a code page this system cannot decode give UTF-8.
class TQmProfileFile {
public:
    // A missing or unreadable file gives an empty profile: every read yields its default.
    explicit TQmProfileFile(const QString& fileName);

    const QString& FileName() const { return FFileName; }
    // The value of key in section, or defaultText without its trailing blanks.
    QString ReadString(
        const QString& section, const QString& key, const QString& defaultText) const;

private:
    static QHash<QString, QString> Parse(const QString& text);

    QString FFileName;
    // Folded "section" + '\n' + folded "key" → value.
    QHash<QString, QString> FValues;
};
