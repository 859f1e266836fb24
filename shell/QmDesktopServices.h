#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

class QDBusPendingCall;

// The desktop's power and screen-saver services, reached over D-Bus. No call waits for an
// answer: a hung service must not stop the GUI thread.

// The program's own connection to the session or the system bus, made on first use from the
// address the environment names then.
QDBusConnection DesktopBus(QDBusConnection::BusType type);

// Asks logind to power the computer off. Nothing happens, and nothing is reported, unless
// logind answers "yes" to CanPowerOff. Returns at once; done, if given, learns later whether the
// power-off was requested.
void ShutDownSystem(std::function<void(bool)> done = {});

// Keeps the screen saver and display power-off away while an item is open: holds an inhibition
// of the session's org.freedesktop.ScreenSaver service from Hold() until Release(). An item (what
// lies between two Releases) asks the service once; after a failure (no service, an error, no
// answer in time) nothing is asked before a back-off that doubles with each failure in a row.
// An inhibition granted after its item was released is released when it comes.
class TQmScreenSaverInhibitor : public QObject {
public:
    explicit TQmScreenSaverInhibitor(
        std::chrono::milliseconds firstBackOff = std::chrono::seconds(30));
    ~TQmScreenSaverInhibitor() override { Release(); }
    TQmScreenSaverInhibitor(const TQmScreenSaverInhibitor&) = delete;
    TQmScreenSaverInhibitor& operator=(const TQmScreenSaverInhibitor&) = delete;

    // True while an inhibition is held; false while it is asked for or when the session has none
    // to give (the caller then resets the X screen saver itself). Meant to be called again and
    // again while the item is open: it only asks when it has not asked yet.
    bool Hold(const QString& reason);
    void Release();
    bool Held() const { return FHeld; }

private:
    void Answered(const QDBusPendingCall& call, quint64 item);

    // Counts the Releases, so an answer knows whether its item is still open.
    quint64 FItem = 0;
    bool FAsked = false;
    bool FHeld = false;
    std::uint32_t Cookie = 0;
    const std::chrono::milliseconds FirstBackOff;
    std::chrono::milliseconds BackOff { 0 };
    std::chrono::steady_clock::time_point RetryAt;
};
