#pragma once

#include <QObject>
#include <QProcess>
#include <QThread>

#include <atomic>

// Stand-ins for logind and the session's screen saver, served on a private bus daemon that this
// object starts and makes both the system and the session bus of the test process. They answer
// from a thread of their own, since the calls under test block the GUI thread.
class StandInLogin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QString Answer = QStringLiteral("yes");
    std::atomic<int> PowerOffs = 0;
public Q_SLOTS:
    QString CanPowerOff() { return Answer; }
    void PowerOff(bool) { ++PowerOffs; }
};

class StandInScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Inhibitions held now.
    std::atomic<int> Inhibited = 0;
public Q_SLOTS:
    uint Inhibit(const QString&, const QString&) { return uint(++Inhibited) + 41; }
    void UnInhibit(uint cookie)
    {
        if (cookie == uint(Inhibited) + 41)
            --Inhibited;
    }
};

class QmDBusStandIns {
public:
    // Must run before the process first uses a bus.
    QmDBusStandIns();
    ~QmDBusStandIns();
    QmDBusStandIns(const QmDBusStandIns&) = delete;
    QmDBusStandIns& operator=(const QmDBusStandIns&) = delete;

    bool Ready() const { return FReady; }
    StandInLogin Login;
    StandInScreenSaver ScreenSaver;

private:
    QProcess Daemon;
    QThread Services;
    bool FReady = false;
};
