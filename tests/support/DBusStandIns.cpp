#include "tests/support/DBusStandIns.h"

#include <QDBusConnection>

namespace {
const QString ConnectionName = QStringLiteral("stand-ins");
}

QmDBusStandIns::QmDBusStandIns()
{
    Daemon.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--print-address") });
    if (!Daemon.waitForReadyRead(5000))
        return;
    const QByteArray address = Daemon.readLine().trimmed();
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    Login.moveToThread(&Services);
    ScreenSaver.moveToThread(&Services);
    Services.start();
    QMetaObject::invokeMethod(
        &Login,
        [&] {
            QDBusConnection bus
                = QDBusConnection::connectToBus(QString::fromUtf8(address), ConnectionName);
            FReady = bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &Login,
                         QDBusConnection::ExportAllSlots)
                && bus.registerService(QStringLiteral("org.freedesktop.login1"))
                && bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &ScreenSaver,
                    QDBusConnection::ExportAllSlots)
                && bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
        },
        Qt::BlockingQueuedConnection);
}

QmDBusStandIns::~QmDBusStandIns()
{
    if (Services.isRunning()) {
        QMetaObject::invokeMethod(
            &Login, [] { QDBusConnection::disconnectFromBus(ConnectionName); },
            Qt::BlockingQueuedConnection);
        Services.quit();
        Services.wait();
    }
    Daemon.kill();
    Daemon.waitForFinished();
}
