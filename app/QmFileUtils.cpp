/*
 * Helpers for files and paths that keep no state between calls. The version part works on the
 * bytes of a program file: QmPlayerVersionRecord puts a marked text into the program,
 * TrsFileVersion::Read searches a file for that marker, and GetVersionText turns the four numbers
 * into text. The rest settles names: a command-line argument becomes an absolute path, a folder
 * dialog's answer replaces the old folder, and EntryOf does the lookups of the DVD search.
 */
#include "app/QmFileUtils.h"

#include "shell/QmFileUris.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <string_view>

namespace {
// The program's version record: a marker followed by the dotted version and a 0 byte. It lands in
// the program file, where TrsFileVersion::Read finds it, like a version resource elsewhere.
constexpr std::string_view VersionMarker = "\x01QmPlayerFileVersion=";
} // namespace

extern "C" {
extern const char QmPlayerVersionRecord[];
// Nothing here refers to the record by name, so the used attribute keeps the compiler from
// dropping it. Its text has to begin exactly as VersionMarker does, and the literal's own 0 byte
// ends the version.
[[gnu::used]] const char QmPlayerVersionRecord[] = "\x01QmPlayerFileVersion=" QM_VERSION_TEXT;
}

void TrsFileVersion::Clear()
{
    Major = 0;
    Minor = 0;
    Release = 0;
    Build = 0;
}

bool TrsFileVersion::Read(const QString& fileName)
{
    Clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    const uchar* data = file.map(0, file.size());
    if (!data)
        return false;
    // The view points into the mapping, which lasts only as long as file does.
    const std::string_view content(reinterpret_cast<const char*>(data), size_t(file.size()));
    // The marker also appears where this function's own text is kept; the record is the
    // occurrence followed by a version.
    for (size_t at = content.find(VersionMarker); at != std::string_view::npos;
         at = content.find(VersionMarker, at + 1)) {
        const size_t start = at + VersionMarker.size();
        const size_t end = content.find('\0', start);
        // Four numbers of at most five digits and three dots make 23 characters, as in
        // 65535.65535.65535.65535.
        if (end == std::string_view::npos || end - start > 23)
            continue;
        const QStringList parts
            = QString::fromLatin1(content.substr(start, end - start)).split(u'.');
        if (parts.size() != 4)
            continue;
        std::uint16_t numbers[4];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i)
            numbers[i] = parts[i].toUShort(&ok);
        // An empty or too large part, as in 1.2..4 or 1.2.3.70000, ends up here before a field is
        // set, so a failed read leaves all four at 0.
        if (!ok)
            continue;
        Major = numbers[0];
        Minor = numbers[1];
        Release = numbers[2];
        Build = numbers[3];
        return true;
    }
    return false;
}

QString GetVersionText(const QString& fileName)
{
    TrsFileVersion version;
    if (!version.Read(fileName))
        return QStringLiteral("v0.0.0.0");
    return QStringLiteral("v%1.%2.%3.%4")
        .arg(version.Major)
        .arg(version.Minor)
        .arg(version.Release)
        .arg(version.Build);
}

QString FileNamePart(const QString& fileName)
{
    // Without a separator both searches give -1, so the copy starts at 0 and keeps the whole name.
    return fileName.mid(std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\')) + 1);
}

bool BrowseForFolder(const QString& title, const QString& root, QString& folder)
{
    const QString start = QFileInfo(folder).isDir() ? folder : root;
    const QString chosen = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), title, start, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

QString CommandLineFileName(const QString& argument)
{
    const QString name = LocalFileName(argument);
    // Resolving these would spoil them: an empty name would become the current folder, and a URI a
    // path below it.
    if (name.isEmpty() || name.contains(QStringLiteral("://")))
        return name;
    return QDir::cleanPath(QDir::current().absoluteFilePath(name));
}

namespace {

// The entry of folder named name without regard to case; empty when there is none.
QString EntryOf(const QString& folder, const QString& name, QDir::Filters kind)
{
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(kind | QDir::Hidden | QDir::System)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

} // namespace

QString FindDVDVolumeFile(const QString& folder)
{
    const QString videoTs = QStringLiteral("VIDEO_TS");
    const QString ifo = QStringLiteral("VIDEO_TS.IFO");
    if (const QString sub = EntryOf(folder, videoTs, QDir::Dirs); !sub.isEmpty()) {
        if (QString file = EntryOf(sub, ifo, QDir::Files); !file.isEmpty())
            return file;
    }
    // Also reached when there is a VIDEO_TS subfolder but no IFO in it.
    if (QFileInfo(folder).fileName().compare(videoTs, Qt::CaseInsensitive) == 0)
        return EntryOf(folder, ifo, QDir::Files);
    return {};
}
