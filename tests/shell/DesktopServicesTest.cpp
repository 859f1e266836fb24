// Power-off and screen-saver requests against stand-in logind and ScreenSaver services on a bus
// of the test's own.
#include "shell/QmDesktopServices.h"

#include <QDBusConnection>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>

namespace {

class StandInLogin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QString Answer;
    std::atomic<int> PowerOffs = 0;
public Q_SLOTS:
    QString CanPowerOff() { return Answer; }
    void PowerOff(bool) { ++PowerOffs; }
};

class StandInScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    std::atomic<int> Inhibited = 0;
public Q_SLOTS:
    uint Inhibit(const QString&, const QString&) { return uint(++Inhibited) + 41; }
    void UnInhibit(uint cookie)
    {
        if (cookie == uint(Inhibited) + 41)
            --Inhibited;
    }
};

// A private bus daemon, used as both the system and the session bus of this test process, with
// the stand-ins served from a thread of their own (the calls under test block this one).
class DesktopServicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        Daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address") });
        ASSERT_TRUE(Daemon.waitForReadyRead(5000));
        const QByteArray address = Daemon.readLine().trimmed();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        Login.moveToThread(&Services);
        ScreenSaver.moveToThread(&Services);
        Services.start();
        bool registered = false;
        QMetaObject::invokeMethod(
            &Login,
            [&] {
                QDBusConnection bus = QDBusConnection::connectToBus(
                    QString::fromUtf8(address), QStringLiteral("stand-ins"));
                registered = bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &Login,
                                 QDBusConnection::ExportAllSlots)
                    && bus.registerService(QStringLiteral("org.freedesktop.login1"))
                    && bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                        &ScreenSaver, QDBusConnection::ExportAllSlots)
                    && bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
            },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(registered);
    }

    void TearDown() override
    {
        QMetaObject::invokeMethod(
            &Login, [] { QDBusConnection::disconnectFromBus(QStringLiteral("stand-ins")); },
            Qt::BlockingQueuedConnection);
        Services.quit();
        Services.wait();
        Daemon.kill();
        Daemon.waitForFinished();
    }

    QProcess Daemon;
    QThread Services;
    StandInLogin Login;
    StandInScreenSaver ScreenSaver;
};

TEST_F(DesktopServicesTest, PowersOffOnlyWhenLogindSaysYes)
{
    for (const char* answer : { "no", "challenge", "na", "" }) {
        Login.Answer = QString::fromLatin1(answer);
        EXPECT_FALSE(ShutDownSystem()) << answer;
    }
    EXPECT_EQ(Login.PowerOffs, 0);

    Login.Answer = QStringLiteral("yes");
    EXPECT_TRUE(ShutDownSystem());
    EXPECT_EQ(Login.PowerOffs, 1);
}

TEST_F(DesktopServicesTest, HoldsOneScreenSaverInhibitionUntilReleased)
{
    {
        TQmScreenSaverInhibitor inhibitor;
        EXPECT_TRUE(inhibitor.Hold(QStringLiteral("Playing")));
        EXPECT_TRUE(inhibitor.Hold(QStringLiteral("Playing")));
        EXPECT_EQ(ScreenSaver.Inhibited, 1);
        inhibitor.Release();
        EXPECT_EQ(ScreenSaver.Inhibited, 0);
        EXPECT_TRUE(inhibitor.Hold(QStringLiteral("Playing")));
    }
    // Ending the inhibitor releases what it held.
    EXPECT_EQ(ScreenSaver.Inhibited, 0);
}

} // namespace

#include "DesktopServicesTest.moc"
