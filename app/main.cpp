#include "app/MainFM.h"
#include "app/QmQuitSignals.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    // The video is embedded in native X11 child windows; on a Wayland session use XWayland
    // unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    // Both application objects below go by these names (the settings file's place).
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("QmPlayer"));
    CreateSettingsObjects();
    int result = 0;
    bool handedOver = false;
    {
        // A second start only hands its command line over: without the display connection,
        // which costs it more than the hand-over itself, to set up and to tear down.
        QCoreApplication app(argc, argv);
        handedOver = TFMMain::FindRunningInstance(QCoreApplication::arguments().mid(1));
    }
    if (!handedOver) {
        QApplication app(argc, argv);
        const QStringList arguments = QApplication::arguments().mid(1);
        // The first file prerolls while the rest is set up and the window built.
        std::unique_ptr<TQmEarlyOpen> earlyOpen = TQmEarlyOpen::Begin(arguments);
        QApplication::setWindowIcon(ProgramIcon());
        QGuiApplication::setDesktopFileName(QStringLiteral("org.tarnwick.QmPlayer"));
        EndOnQuitSignals();
        TFMMain window(arguments, std::move(earlyOpen));
        // The main loop would forget a quit asked for under a box of the window's making.
        if (!QuitSignalled()) {
            window.show();
            result = QApplication::exec();
        }
        window.FormDestroy();
    }
    FreeSettingsObjects();
    return result;
}
