/*
 * Sends D-Bus calls without blocking and handles each reply in a callback, so the calling thread
 * needs a running event loop. Power-off chains two such calls, the second sent only from the first
 * one's reply. The inhibitor matches replies to items by number, since Release may come between a
 * request and its answer.
 */
#include "shell/QmDesktopServices.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <utility>

// Outside the namespace because QmCoverArt.cpp declares this category and logs to it as well.
Q_LOGGING_CATEGORY(lcShell, "qm.shell")

namespace {

const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString LoginService = QStringLiteral("org.freedesktop.login1");
const QString LoginPath = QStringLiteral("/org/freedesktop/login1");
const QString LoginManager = QStringLiteral("org.freedesktop.login1.Manager");

// With a first back-off of 30 seconds the waits are 30 s, 1, 2, 4 and 8 minutes, then 15 instead
// of 16.
constexpr std::chrono::milliseconds MaxBackOff = std::chrono::minutes(15);

QDBusMessage MethodCall(const QString& service, const QString& path, const QString& interface,
    const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

// Sends message and calls answered with its reply on this thread when it comes (or when the bus
// gives up waiting, with an error).
void CallLater(const QDBusConnection& bus, const QDBusMessage& message,
    std::function<void(const QDBusPendingCall&)> answered)
{
    // The watcher has no parent and frees itself; deleteLater keeps it valid while answered still
    // reads the reply.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [answered = std::move(answered)](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            answered(*call);
        });
}

QDBusConnection SessionBus() { return DesktopBus(QDBusConnection::SessionBus); }

void UnInhibit(std::uint32_t cookie)
{
    // Its answer tells nothing to act on.
    SessionBus().send(MethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService,
        QStringLiteral("UnInhibit"), { cookie }));
}

} // namespace

// Rather than the connections Qt may have opened at start.
QDBusConnection DesktopBus(QDBusConnection::BusType type)
{
    const QString name = type == QDBusConnection::SystemBus ? QStringLiteral("qm-system")
                                                            : QStringLiteral("qm-session");
    // A name not yet registered gives an unconnected handle, so the first call connects and later
    // ones find that connection by its name.
    const QDBusConnection existing(name);
    return existing.isConnected() ? existing : QDBusConnection::connectToBus(type, name);
}

void ShutDownSystem(std::function<void(bool)> done)
{
    // Lets the callbacks below call done without testing it.
    if (!done)
        done = [](bool) {};
    const QDBusConnection bus = DesktopBus(QDBusConnection::SystemBus);
    CallLater(bus, MethodCall(LoginService, LoginPath, LoginManager, QStringLiteral("CanPowerOff")),
        [bus, done](const QDBusPendingCall& call) {
            const QDBusPendingReply<QString> can = call;
            // Every other answer, including "challenge", which would need the user to
            // authenticate, ends here without a PowerOff call.
            if (!can.isValid() || can.value() != QStringLiteral("yes")) {
                qCInfo(lcShell) << "power-off not allowed:"
                                << (can.isValid() ? can.value() : can.error().message());
                done(false);
                return;
            }
            // The false argument tells logind not to ask the user for authentication.
            CallLater(bus,
                MethodCall(
                    LoginService, LoginPath, LoginManager, QStringLiteral("PowerOff"), { false }),
                [done](const QDBusPendingCall& call) {
                    if (call.isError())
                        qCWarning(lcShell) << "power-off failed:" << call.error().message();
                    done(!call.isError());
                });
        });
}

TQmScreenSaverInhibitor::TQmScreenSaverInhibitor(std::chrono::milliseconds firstBackOff)
    : FirstBackOff(firstBackOff)
{
}

bool TQmScreenSaverInhibitor::Hold(const QString& reason)
{
    if (FHeld)
        return true;
    // RetryAt outlives Release, so a new item also waits out the back-off left by an earlier one.
    // Its initial value is the clock's epoch, which lets the first request through.
    if (FAsked || std::chrono::steady_clock::now() < RetryAt)
        return false;
    FAsked = true;
    // The lambda keeps the item number as it is now, and a QPointer that turns null if the
    // inhibitor is destroyed before the answer.
    CallLater(SessionBus(),
        MethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService,
            QStringLiteral("Inhibit"), { QCoreApplication::applicationName(), reason }),
        [self = QPointer(this), item = FItem](const QDBusPendingCall& call) {
            if (self) {
                self->Answered(call, item);
                return;
            }
            // The inhibitor is gone: nobody is left to release what the service granted.
            const QDBusPendingReply<uint> cookie = call;
            if (cookie.isValid())
                UnInhibit(cookie.value());
        });
    // The grant can only come later, so the caller sees it from a following Hold.
    return false;
}

void TQmScreenSaverInhibitor::Answered(const QDBusPendingCall& call, quint64 item)
{
    const QDBusPendingReply<uint> cookie = call;
    if (!cookie.isValid()) {
        qCInfo(lcShell) << "no screen-saver inhibition:" << cookie.error().message();
        // Zero means that no failure precedes this one.
        BackOff = BackOff.count() ? std::min(BackOff * 2, MaxBackOff) : FirstBackOff;
        // The wait counts whichever item asked. FAsked is cleared only for the current item, since
        // after a Release it may stand for a newer request still under way.
        RetryAt = std::chrono::steady_clock::now() + BackOff;
        // The item asks again once the back-off is over.
        if (item == FItem)
            FAsked = false;
        return;
    }
    BackOff = {};
    // If item 4 asked and Release has since made FItem 5, the grant goes straight back. FHeld and
    // Cookie stay untouched, as they may belong to item 5.
    if (item != FItem) {
        UnInhibit(cookie.value());
        return;
    }
    Cookie = cookie.value();
    FHeld = true;
}

void TQmScreenSaverInhibitor::Release()
{
    // Counted even when nothing is held, so that an answer still on its way is recognised as late.
    ++FItem;
    FAsked = false;
    // Clearing the flag as it is read makes a second Release, such as the destructor's, send
    // nothing.
    if (!std::exchange(FHeld, false))
        return;
    UnInhibit(Cookie);
}
