#pragma once

// Installs missing GStreamer plugins through the desktop's codec installer (PackageKit's
// helper, or the program GST_INSTALL_PLUGINS_HELPER names) without blocking: the installer is
// a process of its own, and its result comes from the event loop once it has ended.
// GUI thread only.

#include <QStringList>
#include <QtGui/qwindowdefs.h>

#include <functional>
#include <memory>

enum TQmInstallResult {
    irInstalled, // everything asked for, or a part of it, is installed and known to GStreamer
    irNotFound, // no package has it
    irFailed, // the installer failed, or could not be started
    irAborted, // the user stopped it
};

struct TQmInstallRun;

class TQmCodecInstaller {
public:
    using TFinished = std::function<void(TQmInstallResult result)>;

    TQmCodecInstaller();
    // An installer still running reports to no one.
    ~TQmCodecInstaller();
    TQmCodecInstaller(const TQmCodecInstaller&) = delete;
    TQmCodecInstaller& operator=(const TQmCodecInstaller&) = delete;

    // The desktop has an installer to start.
    static bool IsSupported();
    // An installer started here is still running.
    bool IsRunning() const;
    // Starts the installer for details (TQmMissingPlugin::InstallerDetail); its window belongs to
    // window (0: none). finished runs once, from the event loop, after GStreamer has learned of
    // what was installed; not at all when false is returned (nothing could be started).
    bool Start(const QStringList& details, WId window, TFinished finished);

private:
    // The run started last; its installer's result goes nowhere once it is gone.
    std::shared_ptr<TQmInstallRun> FRun;
};
