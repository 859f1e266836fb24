/*
 * Works out the program's and the user's language folders, resolves a file name to a path in one
 * of them and lists the names found in both.
 */
#include "i18n/QmLanguageFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ProgramLanguageFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // A program in /usr/bin gets /usr/share/qmplayer.
    const QString data = QDir::cleanPath(programFolder + QStringLiteral("/../share/qmplayer"));
    return QFileInfo(data).isDir() ? data : programFolder;
}

QString UserLanguageFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/qmplayer/languages");
}

QString LanguageFilePath(const QString& name)
{
    // An empty name would stand for the folder itself, so it skips the user's folder.
    if (!name.isEmpty()) {
        const QString own = UserLanguageFolder() + u'/' + name;
        if (QFileInfo(own).isFile())
            return own;
    }
    return ProgramLanguageFolder() + u'/' + name;
}

QStringList LanguageFileNames()
{
    QStringList names;
    for (const QString& folder : { ProgramLanguageFolder(), UserLanguageFolder() }) {
        const QDir dir(folder);
        const QStringList files = dir.entryList(
            { QStringLiteral("*.lng") }, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
        for (const QString& file : files) {
            // Names that differ only in case count as one: with German.lng in the program's
            // folder, a user's german.lng adds nothing.
            const QString name = QFileInfo(file).completeBaseName();
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
        }
    }
    return names;
}
