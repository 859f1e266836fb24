/*
 * Runs a private bus daemon and serves two fake desktop services on it from a separate thread. The
 * constructor starts the daemon, points both bus addresses at it, moves the service objects to
 * their thread and registers them there. Calls then arrive on that thread, where replies, cookies
 * and held requests are handled, while tests steer the answers through atomics. The destructor
 * goes the opposite way: connection, thread, daemon.
 */
#include "tests/support/DBusStandIns.h"

#include <QDBusConnection>

#include <utility>

namespace {
const QString ConnectionName = QStringLiteral("stand-ins");
}

QString StandInLogin::CanPowerOff()
{
    if (!Hung)
        return Answer;
    // With a delayed reply Qt ignores the value returned below and sends nothing, so the caller is
    // left waiting.
    setDelayedReply(true);
    Unanswered << message();
    return {};
}

uint StandInScreenSaver::Grant()
{
    // The counter goes up before use: it starts at 41, so the first cookie is 42.
    Cookies.insert(++LastCookie);
    Inhibited = int(Cookies.size());
    return LastCookie;
}

uint StandInScreenSaver::Inhibit(const QString&, const QString&)
{
    ++Requests;
    switch (Answer.load()) {
    case TAnswer::Grant:
        return Grant();
    case TAnswer::Refuse:
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("inhibition refused"));
        return 0;
    case TAnswer::Hung:
        setDelayedReply(true);
        // The message is kept because the late reply has to be created from it.
        Held << message();
        return 0;
    }
    return 0;
}

void StandInScreenSaver::UnInhibit(uint cookie)
{
    // An unknown or already released cookie removes nothing, so the count taken from the set stays
    // right.
    Cookies.remove(cookie);
    Inhibited = int(Cookies.size());
}

void StandInScreenSaver::AnswerHeld()
{
    // Runs on the services' thread, which owns Held and Cookies, and returns once the replies are
    // sent. Calling it from that same thread would deadlock.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The exchange empties Held first, so no request is answered twice; each gets a cookie
            // of its own.
            for (const QDBusMessage& request : std::exchange(Held, {}))
                QDBusConnection(ConnectionName).send(request.createReply(Grant()));
        },
        Qt::BlockingQueuedConnection);
}

QmDBusStandIns::QmDBusStandIns()
{
    Daemon.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--print-address") });
    // Leaving here keeps FReady false and the thread unstarted, which the destructor checks for.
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
            // The chain stops at the first failure, and FReady is true only if both services are
            // up. The blocking call has it written before the constructor returns.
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
        // The connection is closed on the thread that serves it, while its event loop still runs;
        // after quit() this blocking call would never return.
        QMetaObject::invokeMethod(
            &Login, [] { QDBusConnection::disconnectFromBus(ConnectionName); },
            Qt::BlockingQueuedConnection);
        Services.quit();
        Services.wait();
    }
    Daemon.kill();
    Daemon.waitForFinished();
}
