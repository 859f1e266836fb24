#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// GStreamer with some plugins of the system missing, for tests of what happens when a decoder
// is not installed: a folder of links to every plugin of the system but the hidden ones, used
// in place of the system's folder with a registry of its own. One per process, made before
// anything starts GStreamer: the registry is read once, so a test that installs the hidden
// plugins leaves them installed for the rest of its process.
class QmHiddenPlugins {
public:
    // files: plugin file names ("libgsttheora.so").
    explicit QmHiddenPlugins(const QStringList& files);
    QmHiddenPlugins(const QmHiddenPlugins&) = delete;
    QmHiddenPlugins& operator=(const QmHiddenPlugins&) = delete;

    // The system has the plugins and they are not installed in the folder (yet).
    bool Hidden() const;
    // Has the desktop's codec installer be a script that notes its arguments, waits for the
    // file gate to appear (when one is given), installs the hidden plugins when exitCode says
    // it did (0, 3) and exits with exitCode.
    void UseInstaller(int exitCode, const QString& gate = {});
    // Has the desktop offer no codec installer.
    void UseNoInstaller();
    // The arguments the installer was started with; empty before it has started.
    QStringList InstallerArguments() const;

private:
    QTemporaryDir FRoot;
    QStringList FFiles;
};
