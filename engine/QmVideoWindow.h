#pragma once

// Private to the engine: the native window a video sink draws into (the graph's IVideoWindow).
// GUI thread only.

#include <QPointer>
#include <QWindow>

#include <functional>
#include <memory>

class QWidget;

class TQmVideoWindow : public QWindow {
public:
    // Created at once (the sink needs its native id before the first frame), as a hidden
    // top-level window until it gets an owner.
    TQmVideoWindow();
    ~TQmVideoWindow() override;

    // Makes the window a child of owner, a native window of this process or another; 0 makes it
    // top-level again. An owner that is a widget of this process leaves the part of itself
    // under the window unpainted: the sink draws there, and the pages of the window's backing
    // store under the picture (several MiB for a large one) are then never touched.
    void SetOwner(WId owner);
    WId Owner() const { return FOwner; }

    // Pointer events go on to this window (see IVideoWindow).
    WId MessageDrain = 0;
    int WindowStyle = 0;
    // Called when the sink should draw its picture again: the window was exposed or resized.
    std::function<void()> OnExpose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Forward(QEvent* event);
    void Expose();
    // The owner widget paints what the window leaves bare once more.
    void UpdateOwner();

    WId FOwner = 0;
    // Stands for the owner window in Qt; this window is its child.
    std::unique_ptr<QWindow> FOwnerWindow;
    QPointer<QWidget> FOwnerWidget;
    bool FOwnerWasOpaque = false;
    // Where the window covered its owner when the owner was last told to paint.
    QRect FCovered;
};

// The window of this process with that native id; none when the window belongs to another
// process or does not exist.
QWindow* FindOwnWindow(WId window);
// The size of a native window, of this process or another; empty when it does not exist.
QSize NativeWindowSize(WId window);
