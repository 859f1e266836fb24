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

    CreateSettingsObjects();
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QApplication::setApplicationName(QStringLiteral("QmPlayer"));
        QApplication::setWindowIcon(ProgramIcon());
        QGuiApplication::setDesktopFileName(QStringLiteral("qmplayer"));
        const QStringList arguments = QApplication::arguments().mid(1);
        if (!TFMMain::FindRunningInstance(arguments)) {
            CloseWindowsOnQuitSignals();
            // The first file prerolls while the window is built.
            TFMMain window(arguments, TQmEarlyOpen::Begin(arguments));
            window.show();
            result = QApplication::exec();
            window.FormDestroy();
        }
    }
    FreeSettingsObjects();
    return result;
}
