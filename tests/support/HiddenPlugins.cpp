/*
 * Makes chosen GStreamer plugins look uninstalled and plays the part of the installer that brings
 * them back. A temporary folder gets links to the system's plugins except the hidden ones, and the
 * environment points GStreamer at that folder. UseInstaller() writes a shell script that records
 * its arguments and, depending on its exit code, adds the missing links; Hidden() and
 * InstallerArguments() read the results from disk. The environment has to be set before GStreamer
 * initialises.
 */
#include "tests/support/HiddenPlugins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString Folder(const QTemporaryDir& root) { return root.filePath(QStringLiteral("plugins")); }

QString ArgumentsFile(const QTemporaryDir& root) { return root.filePath(QStringLiteral("args")); }

// Makes one shell word of any text. A single quote can't be escaped inside single quotes, so each
// one closes the string, adds \' and opens it again: it's becomes 'it'\''s'.
QString Quoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QmHiddenPlugins::QmHiddenPlugins(const QStringList& files)
    : FFiles(files)
{
    const QDir system(QStringLiteral(QM_GST_PLUGIN_DIR));
    QDir().mkpath(Folder(FRoot));
    for (const QFileInfo& plugin : system.entryInfoList({ QStringLiteral("*.so") }, QDir::Files)) {
        if (!files.contains(plugin.fileName()))
            QFile::link(plugin.absoluteFilePath(), Folder(FRoot) + u'/' + plugin.fileName());
    }
    // The 1.0 names come first in GStreamer's look-up; extra plugin folders would bring the
    // system's back.
    for (const char* name : { "GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH" })
        qputenv(name, QFile::encodeName(Folder(FRoot)));
    // A registry of its own keeps the cached plugin list of the real system out of the test, and
    // the test's list out of the system's.
    for (const char* name : { "GST_REGISTRY_1_0", "GST_REGISTRY" })
        qputenv(name, QFile::encodeName(FRoot.filePath(QStringLiteral("registry.bin"))));
    for (const char* name : { "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_PATH" })
        qunsetenv(name);
    UseNoInstaller();
}

// True only while each file exists in the system's folder and has no link in ours. A plugin that
// was never installed gives false, since it can't be said to be hidden.
bool QmHiddenPlugins::Hidden() const
{
    for (const QString& file : FFiles) {
        if (!QFile::exists(QStringLiteral(QM_GST_PLUGIN_DIR "/") + file)
            || QFileInfo(Folder(FRoot) + u'/' + file).isSymLink())
            return false;
    }
    return true;
}

void QmHiddenPlugins::UseInstaller(int exitCode, const QString& gate)
{
    // The arguments go to a .part file that is then renamed, so a reader finds either no file or a
    // complete one, with one argument to a line.
    QString script = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > %1.part && mv %1.part %1\n")
                         .arg(Quoted(ArgumentsFile(FRoot)));
    // With a gate the script has recorded its arguments but waits to install until that file
    // exists, so a test can look at the state in between.
    if (!gate.isEmpty())
        script += QStringLiteral("while [ ! -e %1 ]; do sleep 0.05; done\n").arg(Quoted(gate));
    // Only these two codes make the links; with any other the script exits and the plugins stay
    // hidden.
    if (exitCode == 0 || exitCode == 3) {
        for (const QString& file : FFiles)
            script += QStringLiteral("ln -sf %1 %2\n")
                          .arg(Quoted(QStringLiteral(QM_GST_PLUGIN_DIR "/") + file),
                              Quoted(Folder(FRoot) + u'/' + file));
    }
    script += QStringLiteral("exit %1\n").arg(exitCode);
    const QString path = FRoot.filePath(QStringLiteral("installer.sh"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(script.toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Clears what an earlier script recorded, so arguments found later come from this one.
    QFile::remove(ArgumentsFile(FRoot));
    qputenv("GST_INSTALL_PLUGINS_HELPER", QFile::encodeName(path));
}

void QmHiddenPlugins::UseNoInstaller()
{
    // Nothing here creates a file of this name, so the helper's path leads nowhere.
    qputenv("GST_INSTALL_PLUGINS_HELPER",
        QFile::encodeName(FRoot.filePath(QStringLiteral("no-installer"))));
}

// Empty until the script has run. Skipping empty parts drops the piece after the last newline, and
// would drop an empty argument too.
QStringList QmHiddenPlugins::InstallerArguments() const
{
    QFile file(ArgumentsFile(FRoot));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
