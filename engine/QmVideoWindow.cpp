#include "engine/QmVideoWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>

TQmVideoWindow::TQmVideoWindow()
{
    // The window never takes the keyboard: keys keep going to the owner's top-level window.
    setFlag(Qt::WindowDoesNotAcceptFocus);
    setObjectName(QStringLiteral("VideoWindow"));
    create();
}

TQmVideoWindow::~TQmVideoWindow()
{
    // The owner's stand-in is our parent in Qt: leave it before it goes, or it takes us along.
    setParent(nullptr);
}

void TQmVideoWindow::SetOwner(WId owner)
{
    std::unique_ptr<QWindow> ownerWindow;
    if (owner)
        ownerWindow.reset(QWindow::fromWinId(owner));
    setParent(ownerWindow.get());
    FOwnerWindow = std::move(ownerWindow);
    FOwner = owner;
}

void TQmVideoWindow::exposeEvent(QExposeEvent*) { Expose(); }

void TQmVideoWindow::resizeEvent(QResizeEvent*) { Expose(); }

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
