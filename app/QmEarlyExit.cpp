#include "app/QmEarlyExit.h"

#include <QThread>

#include <X11/Xlib.h>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

namespace {

// Made once and never freed: the exit handlers run after static objects may be gone.
std::function<void()>* Save = nullptr;
Qt::HANDLE GuiThread = nullptr;
XIOErrorHandler PreviousIOErrorHandler = nullptr;
// How long another thread whose X connection broke waits for the GUI thread's exit.
constexpr auto GuiExitWait = std::chrono::seconds(2);

bool OnGuiThread() { return QThread::currentThreadId() == GuiThread; }

void SaveAtExit()
{
    if (Save && *Save && OnGuiThread())
        std::exchange(*Save, nullptr)();
}

int OnXIOError(Display* display)
{
    if (!OnGuiThread())
        std::this_thread::sleep_for(GuiExitWait);
    // Qt's handler, which exits as Xlib's own does; when it returns, Xlib exits.
    return PreviousIOErrorHandler ? PreviousIOErrorHandler(display) : 0;
}

} // namespace

void SetEarlyExitSave(std::function<void()> save)
{
    if (!Save) {
        Save = new std::function<void()>;
        GuiThread = QThread::currentThreadId();
        std::atexit(SaveAtExit);
        PreviousIOErrorHandler = XSetIOErrorHandler(OnXIOError);
    }
    *Save = std::move(save);
}
