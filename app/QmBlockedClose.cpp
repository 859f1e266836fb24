/*
 * Watches the application's raw X11 events for a close request to one window and runs a callback
 * if another modal widget is active at that moment. The filter only observes: Qt still handles
 * each event afterwards. WatchBlockedClose creates it as a child of the window, which thereby owns
 * it.
 */
#include "app/QmBlockedClose.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    // The 0 asks the server to create the atom if it does not exist yet. The reply is allocated by
    // xcb and must be freed here; without a reply the result is XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

class TQmBlockedClose : public QObject, public QAbstractNativeEventFilter {
public:
    TQmBlockedClose(QWidget* window, std::function<void()> wanted, xcb_connection_t* connection)
        : QObject(window)
        , Window(window)
        , Wanted(std::move(wanted))
        , Protocols(Atom(connection, "WM_PROTOCOLS"))
        , DeleteWindow(Atom(connection, "WM_DELETE_WINDOW"))
    {
        qApp->installNativeEventFilter(this);
    }
    ~TQmBlockedClose() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !Window)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client, as close requests are; unmasked, 33
        // would arrive as 161 and not match.
        if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        // internalWinId reads the id without forcing a native window into existence, as winId
        // would.
        if (client->format == 32 && client->type == Protocols
            && client->data.data32[0] == DeleteWindow
            && client->window == Window->internalWinId()) {
            // A window that is itself the active modal widget is not blocked, so its request is
            // left to Qt.
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != Window)
                Wanted();
        }
        // Qt goes on as ever.
        return false;
    }

private:
    QPointer<QWidget> Window;
    std::function<void()> Wanted;
    xcb_atom_t Protocols;
    xcb_atom_t DeleteWindow;
};

} // namespace

void WatchBlockedClose(QWidget* window, std::function<void()> wanted)
{
    // On platforms other than X11 the interface is null and wanted never runs.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        new TQmBlockedClose(window, std::move(wanted), x11->connection());
}
