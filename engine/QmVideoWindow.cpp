#include "engine/QmVideoWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <xcb/xcb.h>

TQmVideoWindow::TQmVideoWindow()
{
    // The window never takes the keyboard: keys keep going to the owner's top-level window.
    setFlag(Qt::WindowDoesNotAcceptFocus);
    setObjectName(QStringLiteral("VideoWindow"));
    create();
}

TQmVideoWindow::~TQmVideoWindow() { SetOwner(0); }

void TQmVideoWindow::SetOwner(WId owner)
{
    if (FOwnerWidget) {
        FOwnerWidget->removeEventFilter(this);
        FOwnerWidget->setAttribute(Qt::WA_OpaquePaintEvent, FOwnerWasOpaque);
        FOwnerWidget->update();
    }
    std::unique_ptr<QWindow> ownerWindow;
    if (owner)
        ownerWindow.reset(QWindow::fromWinId(owner));
    // The owner's stand-in is our parent in Qt: leave it before it goes, or it takes us along.
    setParent(ownerWindow.get());
    FOwnerWindow = std::move(ownerWindow);
    FOwner = owner;
    FOwnerWidget = owner ? QWidget::find(owner) : nullptr;
    FCovered = QRect();
    if (FOwnerWidget) {
        FOwnerWidget->installEventFilter(this);
        // The owner's background is filled here, around the window, not under it.
        FOwnerWasOpaque = FOwnerWidget->testAttribute(Qt::WA_OpaquePaintEvent);
        FOwnerWidget->setAttribute(Qt::WA_OpaquePaintEvent);
        UpdateOwner();
    }
}

bool TQmVideoWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Another filter (the windowless renderer's) may paint the owner entirely; then this one
    // is not reached. The owner's children paint over what is filled here as ever.
    if (watched != FOwnerWidget || event->type() != QEvent::Paint)
        return false;
    QPainter painter(FOwnerWidget);
    const QBrush background = FOwnerWidget->palette().brush(FOwnerWidget->backgroundRole());
    for (const QRect& bare : static_cast<QPaintEvent*>(event)->region().subtracted(FCovered))
        painter.fillRect(bare, background);
    return true;
}

bool TQmVideoWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        UpdateOwner();
        break;
    default:
        break;
    }
    return QWindow::event(event);
}

void TQmVideoWindow::UpdateOwner()
{
    const QRect covered = isVisible() && FOwnerWidget ? geometry() : QRect();
    if (!FOwnerWidget || covered == FCovered)
        return;
    // What was covered and is not now, and what is covered and was not, changes: only the
    // first needs painting, but the rest is not painted anyway.
    FOwnerWidget->update(QRegion(FCovered).xored(QRegion(covered)));
    FCovered = covered;
}

void TQmVideoWindow::exposeEvent(QExposeEvent*) { Expose(); }

void TQmVideoWindow::resizeEvent(QResizeEvent*)
{
    UpdateOwner();
    // The sink asks the X server for its window's size when it redraws, on a connection of its
    // own: Qt's resize request must have reached the server first, or a shrunk window gets the
    // picture drawn for its old size (no expose comes from X for a window that shrinks).
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* connection = x11->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    Expose();
}

void TQmVideoWindow::mousePressEvent(QMouseEvent* event) { Forward(event); }

void TQmVideoWindow::mouseReleaseEvent(QMouseEvent* event) { Forward(event); }

void TQmVideoWindow::mouseDoubleClickEvent(QMouseEvent* event) { Forward(event); }

void TQmVideoWindow::mouseMoveEvent(QMouseEvent* event) { Forward(event); }

void TQmVideoWindow::wheelEvent(QWheelEvent* event) { Forward(event); }

void TQmVideoWindow::Forward(QEvent* event)
{
    // Looked up for every event: the drain may have been destroyed since it was named.
    if (QWindow* drain = FindOwnWindow(MessageDrain)) {
        std::unique_ptr<QEvent> copy(event->clone());
        QCoreApplication::sendEvent(drain, copy.get());
    }
}

void TQmVideoWindow::Expose()
{
    if (OnExpose)
        OnExpose();
}

QWindow* FindOwnWindow(WId window)
{
    if (!window)
        return nullptr;
    for (QWindow* candidate : QGuiApplication::allWindows()) {
        // handle() first: winId() would create a native window for one that has none.
        if (candidate->handle() && candidate->type() != Qt::ForeignWindow
            && candidate->winId() == window)
            return candidate;
    }
    return nullptr;
}

QSize NativeWindowSize(WId window)
{
    if (!window)
        return {};
    if (QWindow* own = FindOwnWindow(window))
        return own->size();
    std::unique_ptr<QWindow> foreign(QWindow::fromWinId(window));
    return foreign ? foreign->size() : QSize();
}
