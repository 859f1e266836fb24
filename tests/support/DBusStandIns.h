#pragma once

#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <atomic>

// Stand-ins for logind and the session's screen saver, served on a private bus daemon that this
// object starts and makes both the system and the session bus of the test process. They answer
// from a thread of their own, so a caller that blocks would still get its answer; each can also
// be told to leave its requests unanswered, as a hung service does.
class StandInLogin : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QString Answer = QStringLiteral("yes");
    // CanPowerOff is never answered.
    std::atomic<bool> Hung = false;
    std::atomic<int> PowerOffs = 0;
public Q_SLOTS:
    QString CanPowerOff();
    void PowerOff(bool) { ++PowerOffs; }

private:
    QList<QDBusMessage> Unanswered;
};

class StandInScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    enum class TAnswer { Grant, Refuse, Hung };
    // How Inhibit is answered: with a new cookie, with an error, or not until AnswerHeld().
    std::atomic<TAnswer> Answer = TAnswer::Grant;
    // Inhibit requests received, and inhibitions held now.
    std::atomic<int> Requests = 0;
    std::atomic<int> Inhibited = 0;
    // Grants the requests held so far, late (from any thread).
    void AnswerHeld();
public Q_SLOTS:
    uint Inhibit(const QString&, const QString&);
    void UnInhibit(uint cookie);

private:
    uint Grant();
    QList<QDBusMessage> Held;
    QSet<uint> Cookies;
    uint LastCookie = 41;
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
