#include "shell/QmDesktopServices.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShell, "qm.shell")

namespace {

const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString LoginService = QStringLiteral("org.freedesktop.login1");
const QString LoginPath = QStringLiteral("/org/freedesktop/login1");
const QString LoginManager = QStringLiteral("org.freedesktop.login1.Manager");

// Waits at most this long for a service: a hung service must not freeze the player.
constexpr int CallTimeoutMs = 5000;

QDBusMessage Call(const QDBusConnection& bus, const QString& service, const QString& path,
    const QString& interface, const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, CallTimeoutMs);
}

} // namespace

// Rather than the connections Qt may have opened at start.
QDBusConnection DesktopBus(QDBusConnection::BusType type)
{
    const QString name = type == QDBusConnection::SystemBus ? QStringLiteral("qm-system")
                                                            : QStringLiteral("qm-session");
    const QDBusConnection existing(name);
    return existing.isConnected() ? existing : QDBusConnection::connectToBus(type, name);
}

bool ShutDownSystem()
{
    const QDBusConnection bus = DesktopBus(QDBusConnection::SystemBus);
    const QDBusReply<QString> can
        = Call(bus, LoginService, LoginPath, LoginManager, QStringLiteral("CanPowerOff"));
    if (!can.isValid() || can.value() != QStringLiteral("yes")) {
        qCInfo(lcShell) << "power-off not allowed:"
                        << (can.isValid() ? can.value() : can.error().message());
        return false;
    }
    const QDBusMessage reply
        = Call(bus, LoginService, LoginPath, LoginManager, QStringLiteral("PowerOff"), { false });
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcShell) << "power-off failed:" << reply.errorMessage();
        return false;
    }
    return true;
}

bool TQmScreenSaverInhibitor::Hold(const QString& reason)
{
    if (FHeld)
        return true;
    const QDBusReply<uint> cookie = Call(DesktopBus(QDBusConnection::SessionBus),
        ScreenSaverService, ScreenSaverPath, ScreenSaverService, QStringLiteral("Inhibit"),
        { QCoreApplication::applicationName(), reason });
    if (!cookie.isValid())
        return false;
    Cookie = cookie.value();
    FHeld = true;
    return true;
}

void TQmScreenSaverInhibitor::Release()
{
    if (!FHeld)
        return;
    FHeld = false;
    Call(DesktopBus(QDBusConnection::SessionBus), ScreenSaverService, ScreenSaverPath,
        ScreenSaverService, QStringLiteral("UnInhibit"), { Cookie });
}
