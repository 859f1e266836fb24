// The desktop's media controls: the main window's side of the MPRIS player.
#include "app/MainFMMpris.h"

#include "app/MainFM.h"
#include "controls/QmGuard.h"
#include "controls/Slider.h"
#include "controls/VolumeBar.h"
#include "engine/QmBaseMedia.h"
#include "settings/PlayBackSettings.h"
#include "settings/Settings.h"
#include "shell/QmDesktopServices.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QListWidget>
#include <QSignalBlocker>

#include <cmath>

namespace {
constexpr qint64 MicrosecondsPerSecond = 1000000;
}

TFMMainMpris::TFMMainMpris(TFMMain& window)
    : Window(window)
    , Mpris(std::make_unique<TQmMpris>(*this))
{
    QObject::connect(&Window, &TFMMain::OnPlayItem, Mpris.get(), [this](const QString& fileName) {
        FileName = fileName;
        ++Track;
        ReadTags();
    });
    QObject::connect(&Window, &TFMMain::OnTagsChanged, Mpris.get(), [this] { ReadTags(); });
    // The window's state changes in many places; what the bus was last shown is compared with
    // it whenever the event loop is about to wait, as the commands' enabling rules are.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
        Mpris.get(), [this] {
            // The cover goes with its item, also when no other item follows.
            if (!ArtUrl.isEmpty() && !Open())
                ReadTags();
            Mpris->Refresh();
        });
    // The window's own seeks, after their handlers have run.
    const auto seeked = [this] {
        if (Open())
            Mpris->NotifySeeked(Window.SeekBar->Position() * MicrosecondsPerSecond);
    };
    QObject::connect(Window.SeekBar, &TQmSlider::OnMouseUp, Mpris.get(), seeked);
    QObject::connect(Window.acSeekFW, &QAction::triggered, Mpris.get(), seeked);
    QObject::connect(Window.acSeekBW, &QAction::triggered, Mpris.get(), seeked);
    Mpris->Register(DesktopBus(QDBusConnection::SessionBus));
}

TFMMainMpris::~TFMMainMpris() = default;

bool TFMMainMpris::Open() const { return Window.Player && Window.Player->GetState() != psClosed; }

TQmMprisState TFMMainMpris::MprisState() const
{
    TQmMprisState state;
    if (Open()) {
        switch (Window.Player->GetState()) {
        case psPlaying:
            state.Status = TQmMprisStatus::Playing;
            break;
        case psPaused:
            state.Status = TQmMprisStatus::Paused;
            break;
        default:
            break;
        }
        state.FileName = FileName;
        state.Track = Track;
        state.Title = Tags.Title;
        state.Artists = Tags.Artists;
        state.Album = Tags.Album;
        state.TrackNumber = Tags.TrackNumber;
        state.ArtUrl = ArtUrl;
        const qint64 duration = Window.Player->GetDuration();
        state.Length = duration > 0 ? duration * MicrosecondsPerSecond : -1;
    }
    state.Volume = double(Window.VolumeBar->Position()) / double(Window.VolumeBar->MaxPosition());
    state.CanGoNext = PlayListStep(1) >= 0;
    state.CanGoPrevious = PlayListStep(-1) >= 0;
    state.CanPlay = Open() || Window.LBPlayList->count() > 0;
    state.CanPause = Open();
    state.CanSeek = Open() && state.Length > 0;
    return state;
}

qint64 TFMMainMpris::MprisPosition() const
{
    if (!Open())
        return 0;
    return std::max<qint64>(0, Window.Player->GetPosition()) * MicrosecondsPerSecond;
}

void TFMMainMpris::MprisCommand(TQmMprisCommand command)
{
    // Under an open box, or while a file opens, a player's call may be on the stack, and these
    // commands can close that player: the desktop's keys count only once it has returned.
    if (Window.PlayerBusy())
        return;
    QmGuard([&] { Run(command); });
}

void TFMMainMpris::Run(TQmMprisCommand command)
{
    const int state = Open() ? Window.Player->GetState() : psClosed;
    switch (command) {
    case TQmMprisCommand::Play:
    case TQmMprisCommand::PlayPause:
        if (state == psClosed) {
            // Nothing open: the play-list's current line, as a double click would.
            const int count = Window.LBPlayList->count();
            if (count > 0)
                PlayLine(Window.PlayIndex >= 0 && Window.PlayIndex < count ? Window.PlayIndex : 0);
        } else if (command == TQmMprisCommand::PlayPause) {
            Trigger(Window.acPlayPause);
        } else if (state != psPlaying) {
            Trigger(Window.acPlay);
        }
        return;
    case TQmMprisCommand::Pause:
        if (state == psPlaying)
            Trigger(Window.acPause);
        return;
    case TQmMprisCommand::Stop:
        Trigger(Window.acStop);
        return;
    case TQmMprisCommand::Next:
    case TQmMprisCommand::Previous: {
        const int line = PlayListStep(command == TQmMprisCommand::Next ? 1 : -1);
        if (line >= 0)
            PlayLine(line);
        return;
    }
    case TQmMprisCommand::Raise:
        if (Window.isMinimized())
            Window.showNormal();
        Window.raise();
        Window.activateWindow();
        return;
    case TQmMprisCommand::Quit:
        Window.close();
        return;
    }
}

void TFMMainMpris::ReadTags()
{
    Tags = Open() ? Window.Player->GetTags() : TQmMediaTags();
    ArtUrl = Art.Show(Tags.Cover, Tags.CoverType);
}

int TFMMainMpris::PlayListStep(int step) const
{
    const int count = Window.LBPlayList->count();
    const int line = Window.PlayIndex + step;
    if (line >= 0 && line < count)
        return line;
    if (count > 0 && PlayBackSettingsObj->RepeatPlayList)
        return (line % count + count) % count;
    return -1;
}

void TFMMainMpris::PlayLine(int index)
{
    Window.ClosePlayer(false);
    Window.PlayIndex = index;
    Window.LBPlayList->viewport()->update();
    Window.PlayItem(index);
}

void TFMMainMpris::Trigger(QAction* action)
{
    Window.UpdateActions();
    if (action->isEnabled())
        action->trigger();
}

qint64 TFMMainMpris::MprisSetPosition(qint64 microseconds)
{
    if (!Open() || Window.PlayerBusy())
        return MprisPosition();
    QmGuard([&] {
        Window.SeekBar->SetPosition(microseconds / MicrosecondsPerSecond);
        Window.Player->SetPosition(Window.SeekBar->Position());
    });
    return Window.SeekBar->Position() * MicrosecondsPerSecond;
}

void TFMMainMpris::MprisSetVolume(double volume)
{
    TQmVolumeBar* bar = Window.VolumeBar;
    const auto position = static_cast<qint64>(std::lround(volume * double(bar->MaxPosition())));
    // While the sound is off the bar only keeps the level for when it is switched on again.
    const QSignalBlocker muted(Window.acMute->isChecked() ? nullptr : bar);
    bar->SetPosition(position);
    bar->update();
}

void TFMMainMpris::MprisOpenFile(const QString& fileName)
{
    // The bus has been told it is done: under a box or during an open it waits its turn.
    QmGuard([&] { Window.OpenWhenFree({ fileName }); });
}
