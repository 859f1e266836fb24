// Showing and hiding the bars, zooming the window to the video, and full screen with its
// self-hiding pointer and bars.
#include "app/MainFM.h"
#include "app/QmAutoZoom.h"
#include "controls/QmGuard.h"
#include "controls/Slider.h"
#include "controls/VolumeBar.h"
#include "engine/QmBaseMedia.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <functional>
#include <utility>

namespace {

// round(value × percent / 100), halves to the even neighbour.
int Zoomed(int value, int percent)
{
    return static_cast<int>(std::nearbyint(value * percent / 100.0));
}

// Shows the window every key of its own, application-wide, before the control it is meant for.
// A key that goes on to the control's parents comes by again; FormKeyDown acts on it once.
class TQmKeyPreview : public QObject {
public:
    // preview returns true when it has taken the key.
    TQmKeyPreview(QWidget* window, std::function<bool(QObject*, QKeyEvent*)> preview)
        : QObject(window)
        , Window(window)
        , Preview(std::move(preview))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool key
            = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
        return key && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == Window
            && Preview(watched, static_cast<QKeyEvent*>(event));
    }

private:
    QWidget* Window;
    std::function<bool(QObject*, QKeyEvent*)> Preview;
};

} // namespace

QRect TFMMain::MonitorRect() const
{
    const QScreen* monitor = screen() ? screen() : QGuiApplication::primaryScreen();
    return monitor->geometry();
}

void TFMMain::ApplyAutoZoom(int percent)
{
    int w = InitialWidth;
    int h = 0;
    if (PnlVideo->isVisible()) {
        if (Player) {
            Player->SetVideoRect(2, 2, PnlVideo->width() - 4, PnlVideo->height() - 4);
            w = Zoomed(Player->GetVideoWidth(), percent) + 5;
            h = Zoomed(Player->GetVideoHeight(), percent) + 5;
        } else {
            w = PnlVideo->width();
            h = PnlVideo->height();
        }
    }
    const int panelHeight = h;
    // The docked list comes with the splitter line above it.
    if (PlayListDocked())
        h += GBPlayList->height()
            + PnlDock->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, PnlDock);
    if (PnlBars->isVisible())
        h += PnlBars->sizeHint().height();
    if (menuBar()->isVisible())
        h += menuBar()->sizeHint().height();
    if (Player && PnlVideo->isVisible()) {
        // The whole window, frame included, stays on the monitor's available area.
        const QScreen* monitor = screen() ? screen() : QGuiApplication::primaryScreen();
        const QSize frame = frameGeometry().size() - geometry().size();
        const QSize panel = FitPanelInArea({ w, panelHeight },
            { frame.width(), h - panelHeight + frame.height() },
            monitor->availableGeometry().size());
        w = panel.width();
        h += panel.height() - panelHeight;
    }
    resize(std::max(w, minimumWidth()), std::max(h, minimumHeight()));
    CenterOnScreen();

    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != PlayerSettingsObj->AlwaysOnTop) {
        const Qt::WindowFlags flags = windowFlags() ^ Qt::WindowStaysOnTopHint;
        if (QWindow* window = windowHandle()) {
            // Set on the widget, the flag would make Qt recreate the native window, and the
            // video panel's inside it, the player's window, would be left at the top level:
            // the window system is told through the window alone, which the window manager
            // restacks as it is.
            overrideWindowFlags(flags);
            window->setFlags(flags);
        } else {
            setWindowFlags(flags);
        }
    }
}

void TFMMain::CenterOnScreen()
{
    const QRect area = MonitorRect();
    const QSize outer = frameGeometry().size();
    move(area.left() + (area.width() - outer.width()) / 2,
        area.top() + (area.height() - outer.height()) / 2);
}

bool TFMMain::PlayListDocked() const
{
    return GBPlayList->isVisible() && !GBPlayList->isFloating();
}

void TFMMain::SetBarsVisible(bool visible)
{
    PnlBars->setVisible(visible);
    // The docked play-list belongs to the bars.
    if (acShowPlayList->isChecked() && !GBPlayList->isFloating())
        GBPlayList->setVisible(visible);
}

void TFMMain::ShowBar(QWidget* bar, QAction* action)
{
    if (bar == GBPlayList && !action->isChecked())
        PlayListHeight = GBPlayList->height();
    bar->setVisible(action->isChecked());
    // The dock would take the list's own preferred height; the play-list keeps the one it had.
    if (bar == GBPlayList && action->isChecked() && !GBPlayList->isFloating()) {
        const int height = std::max(PlayListHeight, GBPlayList->minimumSizeHint().height());
        PnlDock->resizeDocks({ GBPlayList }, { height }, Qt::Vertical);
        // Until the dock's layout runs, the list has the height of its first show (its size
        // hint), which the zoom below would add to the window.
        GBPlayList->resize(GBPlayList->width(), height);
    }
    ApplyAutoZoom(PlayBackSettingsObj->AutoZoom);
}

void TFMMain::SetFullScreen(bool on)
{
    const QRect monitor = MonitorRect();
    const QList<QAction*> barCommands { acShowStatusPanel, acShowControlPanel, acShowNavigatorBar,
        acShowPlayList };
    if (on) {
        // The strip at the bottom of this monitor in which the bars show: everything that hides
        // with them, so the docked play-list above them with its splitter too.
        int zoneHeight = PnlBars->height();
        if (PlayListDocked())
            zoneHeight += PnlBars->mapTo(this, QPoint()).y() - GBPlayList->mapTo(this, QPoint()).y()
                + PnlDock->style()->pixelMetric(
                    QStyle::PM_DockWidgetSeparatorExtent, nullptr, PnlDock);
        BarZone = QRect(QPoint(monitor.left(), monitor.bottom() + 1 - zoneHeight),
            QPoint(monitor.right() + 1, monitor.bottom() + 1));
        menuBar()->hide();
        for (QAction* action : barCommands)
            action->setEnabled(false);
        // The window manager's full-screen state: no frame, the whole monitor, above the
        // desktop's panels. Changing the frame flags instead would recreate the native window
        // the video is drawn into.
        setGeometry(monitor);
        showFullScreen();
        LastCursorPos = QCursor::pos();
        CursorTimer->start();
        BarTimer->start();
        return;
    }
    BarTimer->stop();
    CursorTimer->stop();
    if (Player && Player->IsCursorHidden())
        Player->HideCursor(false);
    SetBarsVisible(true);
    for (QAction* action : barCommands)
        action->setEnabled(true);
    menuBar()->show();
    showNormal();
    ApplyAutoZoom(PlayBackSettingsObj->AutoZoom);
}

void TFMMain::CursorTimerTimer()
{
    const QPoint p = QCursor::pos();
    if (std::abs(p.x() - LastCursorPos.x()) > 10 || std::abs(p.y() - LastCursorPos.y()) > 10) {
        if (Player)
            Player->HideCursor(false);
    } else if (!InsideBarZone(p)) {
        if (Player && !Player->IsCursorHidden())
            Player->HideCursor(true);
    }
    LastCursorPos = p;
}

bool TFMMain::InsideBarZone(const QPoint& p) const
{
    // Strictly inside: the zone's edges do not count. BarZone holds exclusive right and bottom.
    return BarZone.left() < p.x() && p.x() < BarZone.left() + BarZone.width()
        && BarZone.top() < p.y() && p.y() < BarZone.top() + BarZone.height();
}

void TFMMain::BarTimerTimer()
{
    const bool wasVisible = PnlBars->isVisible();
    const bool visible = InsideBarZone(QCursor::pos());
    SetBarsVisible(visible);
    if (wasVisible && !visible && Player)
        Player->FitVideo();
}

void TFMMain::FormResize()
{
    // Runs when the video panel has its new size, after the window's layout placed it.
    if (!FDestroyed && Player)
        Player->FitVideo();
}

void TFMMain::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && acFullScreen->isChecked()) {
        UpdateActions();
        if (acFullScreen->isEnabled())
            acFullScreen->trigger();
    }
}

void TFMMain::PnlVideoDblClick()
{
    UpdateActions();
    if (acFullScreen->isEnabled())
        acFullScreen->trigger();
}

void TFMMain::PlayListFloatChanged(bool floating)
{
    if (floating != GBPlayList->isFloating())
        return;
    if (!floating) {
        ApplyAutoZoom(PlayBackSettingsObj->AutoZoom);
        return;
    }
    // Qt gives a floating dock no frame on X11; the list becomes a normal tool window the window
    // manager frames and moves, placed below the main window rather than over it.
    GBPlayList->setWindowFlags(Qt::Tool);
    const QRect area = MonitorRect();
    const QRect main = frameGeometry();
    const QSize size(width(), std::max(PlayListHeight, GBPlayList->minimumHeight()) + 40);
    QPoint at(main.left(), main.bottom() + 1);
    if (at.y() + size.height() > area.bottom())
        at.setY(std::max(area.top(), main.top() - size.height()));
    GBPlayList->setGeometry(QRect(at, size));
    GBPlayList->show();
    ApplyAutoZoom(PlayBackSettingsObj->AutoZoom);
}

void TFMMain::ConnectViewCommands()
{
    CursorTimer = new QTimer(this);
    CursorTimer->setInterval(1000);
    BarTimer = new QTimer(this);
    BarTimer->setInterval(1000);
    connect(
        CursorTimer, &QTimer::timeout, this, [this] { QmGuard([this] { CursorTimerTimer(); }); });
    connect(BarTimer, &QTimer::timeout, this, [this] { QmGuard([this] { BarTimerTimer(); }); });

    const auto bindBar = [this](QAction* action, QWidget* bar) {
        connect(action, &QAction::triggered, this,
            [this, action, bar] { QmGuard([&] { ShowBar(bar, action); }); });
    };
    bindBar(acShowStatusPanel, PnlStatus);
    bindBar(acShowControlPanel, PnlButtons);
    bindBar(acShowNavigatorBar, SeekBar);
    bindBar(acShowPlayList, GBPlayList);
    Bind(acTakeSnapshot, [this] { acTakeSnapshotExecute(); });
    connect(acFullScreen, &QAction::triggered, this,
        [this] { QmGuard([this] { SetFullScreen(acFullScreen->isChecked()); }); });
    ConnectWheelVolume();
    // Queued: the dock sets its own flags and place after it announces the change.
    connect(
        GBPlayList, &QDockWidget::topLevelChanged, this,
        [this](bool floating) { QmGuard([&] { PlayListFloatChanged(floating); }); },
        Qt::QueuedConnection);
    // Keys reach the window before the focused control sees them. The window's own filter,
    // which sees the panels' pointer events, stays on the panels: on the application as well,
    // it would see each of their events twice.
    new TQmKeyPreview(
        this, [this](QObject* watched, QKeyEvent* key) { return PreviewKey(watched, key); });
}

namespace {

// Hands the wheel over a watched control to the window. The video window forwards its wheel to
// the panel as a synthesized event, which Qt does not pass on to the parents.
class TQmWheelFilter : public QObject {
public:
    TQmWheelFilter(QObject* parent, std::function<void(QWheelEvent*)> onWheel)
        : QObject(parent)
        , OnWheel(std::move(onWheel))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return QObject::eventFilter(watched, event);
        OnWheel(static_cast<QWheelEvent*>(event));
        return true;
    }

private:
    std::function<void(QWheelEvent*)> OnWheel;
};

} // namespace

void TFMMain::WheelVolume(QWheelEvent* event)
{
    event->accept();
    // One step per notch (120 eighths of a degree); finer wheels add up to one.
    WheelAngle += event->angleDelta().y();
    while (std::abs(WheelAngle) >= 120) {
        QAction* step = WheelAngle > 0 ? acVBUp : acVBDown;
        WheelAngle -= WheelAngle > 0 ? 120 : -120;
        UpdateActions();
        if (step->isEnabled())
            step->trigger();
    }
}

void TFMMain::ConnectWheelVolume()
{
    auto* filter = new TQmWheelFilter(
        this, [this](QWheelEvent* event) { QmGuard([&] { WheelVolume(event); }); });
    // The panel's children (logo, OSD) leave the wheel to the panel.
    PnlVideo->installEventFilter(filter);
    VolumeBar->installEventFilter(filter);
}
