/*
 * Talks to a media player over D-Bus and records what it signals. Property and SetProperty go
 * through Call, which sends to one fixed object path. The two signal slots append to Changes and
 * Seeks and then emit Received, which wakes WaitFor so that it looks at its condition again.
 */
#include "tests/support/MprisClient.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {
const QString ConnectionName = QStringLiteral("mpris-client");
const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString Player = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr int CallTimeoutMs = 10000;
} // namespace

QmMprisClient::QmMprisClient(const QString& service)
    : Service(service)
    , Bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, ConnectionName))
{
    // SLOT matches by text at run time: a changed parameter list in the slot still compiles, but
    // the connection fails.
    Bus.connect(Service, ObjectPath, Properties, QStringLiteral("PropertiesChanged"), this,
        SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
    Bus.connect(
        Service, ObjectPath, Player, QStringLiteral("Seeked"), this, SLOT(Seeked(qlonglong)));
}

QmMprisClient::~QmMprisClient() { QDBusConnection::disconnectFromBus(ConnectionName); }

bool QmMprisClient::Sees() const
{
    // Asked in this order because without a connection there is no bus interface to query.
    return Bus.isConnected() && Bus.interface()->isServiceRegistered(Service).value();
}

QDBusMessage QmMprisClient::Call(
    const QString& method, const QVariantList& arguments, const QString& interface)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Service, ObjectPath, interface, method);
    message.setArguments(arguments);
    return Bus.call(message, QDBus::BlockWithGui, CallTimeoutMs);
}

QVariant QmMprisClient::Property(const QString& name)
{
    const QDBusMessage reply = Call(QStringLiteral("Get"), { Player, name }, Properties);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps its result in a D-Bus variant. A map inside it is still a QDBusArgument at this
    // point and needs Map to become readable.
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    return value.canConvert<QDBusArgument>() ? QVariant(Map(value)) : value;
}

QDBusMessage QmMprisClient::SetProperty(const QString& name, const QVariant& value)
{
    // Set expects a variant as its third argument; without QDBusVariant a string would go out as a
    // plain string and the signature would not match.
    return Call(QStringLiteral("Set"), { Player, name, QVariant::fromValue(QDBusVariant(value)) },
        Properties);
}

bool QmMprisClient::WaitForChange(const QString& name, const QVariant& value, int timeoutMs)
{
    return WaitFor(
        [&] {
            // Looks at the whole record, so a change that came before the call counts too. A test
            // that wants a fresh one must clear Changes first.
            for (const QVariantMap& change : Changes) {
                if (change.value(name) == value)
                    return true;
            }
            return false;
        },
        timeoutMs);
}

bool QmMprisClient::WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(timeoutMs))
            return false;
        QEventLoop loop;
        connect(this, &QmMprisClient::Received, &loop, &QEventLoop::quit);
        // Wakes the loop for conditions that no signal announces. The time limit is checked
        // between these sleeps, so a wait may overrun it slightly.
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QVariantMap QmMprisClient::Map(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return value.toMap();
    QVariantMap map;
    value.value<QDBusArgument>() >> map;
    return map;
}

void QmMprisClient::PropertiesChanged(
    const QString& interface, const QVariantMap& changed, const QStringList&)
{
    if (interface != Player)
        return;
    QVariantMap change = changed;
    if (change.contains(QStringLiteral("Metadata")))
        change.insert(QStringLiteral("Metadata"), Map(change.value(QStringLiteral("Metadata"))));
    // Recorded before Received goes out, so that whoever it wakes finds the change.
    Changes << change;
    Q_EMIT Received();
}

void QmMprisClient::Seeked(qlonglong position)
{
    Seeks << position;
    Q_EMIT Received();
}
