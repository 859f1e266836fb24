#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <functional>

// A desktop's media-control client of the player's MPRIS service, on a connection of its own
// to the session bus the environment names. Calls wait with the event loop running, since the
// service answers from the same thread.
class QmMprisClient : public QObject {
    Q_OBJECT
public:
    explicit QmMprisClient(
        const QString& service = QStringLiteral("org.mpris.MediaPlayer2.QmPlayer"));
    ~QmMprisClient() override;
    QmMprisClient(const QmMprisClient&) = delete;
    QmMprisClient& operator=(const QmMprisClient&) = delete;

    // Whether some connection owns the service name.
    bool Sees() const;
    // A method of the Player interface (or of interface).
    QDBusMessage Call(const QString& method, const QVariantList& arguments = {},
        const QString& interface = QStringLiteral("org.mpris.MediaPlayer2.Player"));
    // A property of the Player interface, with maps unpacked.
    QVariant Property(const QString& name);
    QDBusMessage SetProperty(const QString& name, const QVariant& value);
    // Waits until a PropertiesChanged of the Player interface said name is value.
    bool WaitForChange(const QString& name, const QVariant& value, int timeoutMs = 10000);
    // Waits until done() holds, letting the event loop sleep between looks as a running
    // program's does (the service looks for changes whenever the loop is about to sleep).
    bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000);

    // What the service signalled since the client was made.
    QList<QVariantMap> Changes;
    QList<qlonglong> Seeks;

    // An a{sv} as it arrives inside a variant.
    static QVariantMap Map(const QVariant& value);

Q_SIGNALS:
    void Received();

private Q_SLOTS:
    void PropertiesChanged(
        const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void Seeked(qlonglong position);

private:
    QString Service;
    QDBusConnection Bus;
};
