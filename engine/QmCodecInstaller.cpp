/*
 * Runs the desktop's codec installer and hands its outcome to a callback on a later turn of the
 * event loop. Start makes a run that FRun owns and gives GStreamer a weak reference to it;
 * InstallerExited translates the exit code, refreshes the plugin registry after an installation
 * and queues the call. The callback fires only if the run is still alive by then, so destroying
 * the installer object silences it.
 */
#include "engine/QmCodecInstaller.h"

#include "engine/QmEngineLog.h"
#include "engine/QmFilterGraph.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <gst/gst.h>
#include <gst/pbutils/install-plugins.h>

#include <vector>

struct TQmInstallRun {
    TQmCodecInstaller::TFinished Finished;
};

namespace {

TQmInstallResult ResultOf(GstInstallPluginsReturn code)
{
    switch (code) {
    case GST_INSTALL_PLUGINS_SUCCESS:
    // A partial success counts as installed, since the plugins that did arrive need the registry
    // update.
    case GST_INSTALL_PLUGINS_PARTIAL_SUCCESS:
        return irInstalled;
    case GST_INSTALL_PLUGINS_NOT_FOUND:
        return irNotFound;
    case GST_INSTALL_PLUGINS_USER_ABORT:
        return irAborted;
    default:
        return irFailed;
    }
}

// data is the heap-allocated weak_ptr released by Start; owned deletes it when this returns.
void InstallerExited(GstInstallPluginsReturn code, gpointer data)
{
    // GUI thread, inside the child watch of GLib's default main context.
    std::unique_ptr<std::weak_ptr<TQmInstallRun>> owned(
        static_cast<std::weak_ptr<TQmInstallRun>*>(data));
    qCInfo(lcEngine) << "The codec installer ended:" << gst_install_plugins_return_get_name(code);
    const TQmInstallResult result = ResultOf(code);
    // New plugins are scanned whoever asked: every graph made from now on can use them.
    if (result == irInstalled && !gst_update_registry())
        qCWarning(lcEngine) << "GStreamer's registry could not be updated";
    // The receiver may show a box, whose event loop is better not run inside the child watch.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [run = *owned, result] {
            // Locked here and not before queuing, because the TQmCodecInstaller can be destroyed
            // while the call waits.
            if (const std::shared_ptr<TQmInstallRun> alive = run.lock()) {
                // Taken out of the run before it is called, so it cannot run twice.
                const TQmCodecInstaller::TFinished finished = std::move(alive->Finished);
                alive->Finished = nullptr;
                if (finished)
                    finished(result);
            }
        },
        Qt::QueuedConnection);
}

} // namespace

TQmCodecInstaller::TQmCodecInstaller() = default;

TQmCodecInstaller::~TQmCodecInstaller() = default;

bool TQmCodecInstaller::IsSupported()
{
    return InitMediaFramework() && gst_install_plugins_supported();
}

bool TQmCodecInstaller::IsRunning() const
{
    return InitMediaFramework() && gst_install_plugins_installation_in_progress();
}

bool TQmCodecInstaller::Start(const QStringList& details, WId window, TFinished finished)
{
    if (details.isEmpty() || !InitMediaFramework())
        return false;
    std::vector<QByteArray> texts;
    std::vector<const gchar*> argv;
    for (const QString& detail : details)
        texts.push_back(detail.toUtf8());
    // argv only borrows the bytes, so texts must stay unchanged until the installer has been
    // started.
    for (const QByteArray& text : texts)
        argv.push_back(text.constData());
    argv.push_back(nullptr);

    std::unique_ptr<GstInstallPluginsContext, decltype(&gst_install_plugins_context_free)> context(
        gst_install_plugins_context_new(), gst_install_plugins_context_free);
    // X11 window ids are 32-bit.
    gst_install_plugins_context_set_xid(context.get(), static_cast<guint>(window));
    if (const QString desktop = QGuiApplication::desktopFileName(); !desktop.isEmpty())
        gst_install_plugins_context_set_desktop_id(
            context.get(), (desktop + QStringLiteral(".desktop")).toUtf8().constData());

    auto run = std::make_shared<TQmInstallRun>();
    run->Finished = std::move(finished);
    auto data = std::make_unique<std::weak_ptr<TQmInstallRun>>(run);
    const GstInstallPluginsReturn started
        = gst_install_plugins_async(argv.data(), context.get(), InstallerExited, data.get());
    // On failure data frees the weak_ptr, run and the callback go with this scope, and FRun keeps
    // the earlier run.
    if (started != GST_INSTALL_PLUGINS_STARTED_OK) {
        qCWarning(lcEngine) << "The codec installer cannot be started:"
                            << gst_install_plugins_return_get_name(started);
        return false;
    }
    // InstallerExited owns it from now on.
    data.release();
    // An earlier run goes here, along with a result of it still waiting in the event queue.
    FRun = std::move(run);
    return true;
}
