#pragma once

#include <QDBusConnection>
#include <QString>

#include <cstdint>

// The desktop's power and screen-saver services, reached over D-Bus.

// The program's own connection to the session or the system bus, made on first use from the
// address the environment names then.
QDBusConnection DesktopBus(QDBusConnection::BusType type);

// Asks logind to power the computer off. Nothing happens, and nothing is reported, unless
// logind answers "yes" to CanPowerOff. Returns whether the power-off was requested.
bool ShutDownSystem();

// Keeps the screen saver and display power-off away while an item is open: holds an inhibition
// of the session's org.freedesktop.ScreenSaver service from Hold() until Release().
class TQmScreenSaverInhibitor {
public:
    TQmScreenSaverInhibitor() = default;
    ~TQmScreenSaverInhibitor() { Release(); }
    TQmScreenSaverInhibitor(const TQmScreenSaverInhibitor&) = delete;
    TQmScreenSaverInhibitor& operator=(const TQmScreenSaverInhibitor&) = delete;

    // True while an inhibition is held; false when the session has no such service (the caller
    // then resets the X screen saver itself). Holding twice keeps the one inhibition.
    bool Hold(const QString& reason);
    void Release();
    bool Held() const { return FHeld; }

private:
    bool FHeld = false;
    std::uint32_t Cookie = 0;
};
