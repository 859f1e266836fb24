// The playback controller: from a play-list item to a running player, and everything the
// player reports back.
#include "app/MainFM.h"
#include "app/PlayerChoice.h"
#include "app/QmFileUtils.h"
#include "controls/QmGuard.h"
#include "controls/QmOSD.h"
#include "controls/Slider.h"
#include "controls/VolumeBar.h"
#include "dialogs/ColorControlFM.h"
#include "engine/QmBaseMedia.h"
#include "engine/QmDVDMedia.h"
#include "engine/QmMedia.h"
#include "i18n/LngMgr.h"
#include "i18n/QmFormat.h"
#include "settings/ColorCtrlSettings.h"
#include "settings/FilterSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"
#include "shell/QmDesktopServices.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <utility>
#include <xcb/xcb.h>

namespace {

// How often deferred work looks again while a graph waits for its first frame.
constexpr auto DeferredWorkRetry = std::chrono::milliseconds(20);

QString VolumeText(qint64 volume)
{
    return QmFormat(
        Translate(QStringLiteral("S_CAP_VOLUME"), QStringLiteral("Volume : %d")), { volume });
}

// Restarts the X server's idle count, for sessions without a screen-saver service.
void ResetX11ScreenSaver()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_force_screen_saver(x11->connection(), XCB_SCREEN_SAVER_RESET);
        xcb_flush(x11->connection());
    }
}

} // namespace

QString TFMMain::FormatTime(qint32 seconds)
{
    return QmFormat(
        QStringLiteral("%.2d:%.2d:%.2d"), { seconds / 3600, (seconds % 3600) / 60, seconds % 60 });
}

bool TFMMain::IsOpen() const { return Player && Player->GetState() != psClosed; }

bool TFMMain::IsFilePlayer() const { return dynamic_cast<TQmCustomMDAPlayer*>(Player.get()); }

void TFMMain::PlayItem(int index)
{
    TPlayerCall call(*this);
    PnlVideo->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (index < 0 || index > LBPlayList->count() - 1)
        return;
    const QString name = LBPlayList->item(index)->text();
    const TQmPlayerChoice choice
        = ChoosePlayer(name, FilterSettingsObj->VMRType, FilterSettingsObj->UserGraphs);

    RetirePlayer();
    // The first open may find its player begun before the window was built.
    if (EarlyOpen)
        Player = std::exchange(EarlyOpen, nullptr)->Take(name, choice);
    if (!Player)
        Player = CreatePlayer(choice.PlayerClass);
    // Each callback runs with the player's own call on the stack: a box it shows runs an event
    // loop, and the player must outlive whatever that loop does.
    Player->OnError = [this, index, name](TQmCustomPlayer* sender, const QString& text) {
        TPlayerCall call(*this);
        // An item that did not open for want of a codec: the desktop may install it.
        if (FAdvancing || sender->GetState() != psClosed
            || !OfferCodecInstall(text, sender->GetMissingPlugins(), { index, name, 0 }))
            PlayerError(text);
    };
    Player->OnGraphEvent = [this](int code, int param1, int param2) {
        TPlayerCall call(*this);
        PlayerGraphEvent(code, param1, param2);
    };
    Player->OnStateChange = [this](TQmCustomPlayer*) {
        TPlayerCall call(*this);
        PlayerStateChanged();
    };
    Player->SetOwnerWindow(PnlVideo->winId());
    Player->Open(name, choice.Filters);
    Q_EMIT OnPlayItem(name);

    // Sound alone keeps the panel, with the logo in it.
    PnlVideo->show();
    SeekBar->SetMaxPosition(Player->GetDuration());
    SeekBar->SetPosition(0);
    SeekBar->SetIncStep(PlayBackSettingsObj->VideoIncStep);
    SoundAtBarVolume();
    ShowFileName(name);
    // The new item starts with the stored colours; a colour dialog still open shows them and
    // goes on governing the colours of this item.
    ApplyStoredColorControls();
    if (ColorDialog)
        ShowPlayerColors(*ColorDialog);
    BuildTitleMenu();
    ChooseStartTracks();
    if (!acFullScreen->isChecked())
        ApplyAutoZoom(PlayBackSettingsObj->AutoZoom);
    UpdatePlayButtons();
    SeekTimer->start();
    StatsTimer->start();
    ImgLogo->setVisible(!Player->HasVideo());
    UpdateActions();
    acPlay->trigger();
    NoteMissingStreams(index, name);
}

std::unique_ptr<TQmCustomPlayer> TFMMain::CreatePlayer(int playerClass)
{
    return CreatePlayerOf(static_cast<TQmPlayerClass>(playerClass), this);
}

void TFMMain::RetirePlayer()
{
    if (!Player)
        return;
    RetiredPlayers.push_back(std::move(Player));
    PostDeferredWork();
}

TFMMain::TPlayerCall::TPlayerCall(TFMMain& window)
    : Window(window)
{
    ++Window.FPlayerCalls;
}

TFMMain::TPlayerCall::~TPlayerCall()
{
    if (--Window.FPlayerCalls == 0)
        Window.PostDeferredWork();
}

bool TFMMain::WorkWaiting() const
{
    return !PendingHandovers.isEmpty() || PendingCodecResult || FCloseWanted;
}

void TFMMain::PostDeferredWork()
{
    if (FDeferredWorkPosted || (RetiredPlayers.empty() && !WorkWaiting()))
        return;
    FDeferredWorkPosted = true;
    QTimer::singleShot(0, this, [this] { RunDeferredWork(); });
}

void TFMMain::RunDeferredWork()
{
    FDeferredWorkPosted = false;
    if (InPlayerCall()) {
        // Posted again when the last call into the window returns; a graph's wait ends without
        // a word to the window, so that is looked at again shortly.
        if (FPlayerCalls == 0) {
            FDeferredWorkPosted = true;
            QTimer::singleShot(DeferredWorkRetry, this, [this] { RunDeferredWork(); });
        }
        return;
    }
    RetiredPlayers.clear();
    // Hand-overs, the codec installer's result and a close that came while a box or dialog was
    // open wait until it has closed; the event loop asks again each time it goes idle.
    if (QApplication::activeModalWidget() || FDestroyed)
        return;
    if (std::exchange(FCloseWanted, false)) {
        close();
        return;
    }
    if (PendingCodecResult)
        CodecInstallFinished(*std::exchange(PendingCodecResult, std::nullopt));
    if (PendingHandovers.isEmpty())
        return;
    const QStringList files = std::exchange(PendingHandovers, {});
    OpenHandedOverFiles(files);
}

void TFMMain::ClosePlayer(bool restoreWindow)
{
    StatsTimer->stop();
    SeekTimer->stop();
    ScreenSaverInhibitor.Release();
    if (Player && Player->GetState() != psClosed)
        Player->Close();
    RetirePlayer();
    BuildTracksMenu();
    ImgLogo->show();
    // The idle look: the Play picture on the button and no state text over the logo.
    BindPlayPauseButton(acPlay);
    if (OSD)
        OSD->HideText();
    UpdatePlayButtons();
    ResetDisplay(restoreWindow);
    if (ColorDialog)
        ShowPlayerColors(*ColorDialog);
}

void TFMMain::ApplyStoredColorControls()
{
    Player->SetColorControls(ColorCtrlSettingsObj->Brightness, ColorCtrlSettingsObj->Contrast,
        ColorCtrlSettingsObj->Hue, ColorCtrlSettingsObj->Saturation, ColorCtrlSettingsObj->Gamma);
}

void TFMMain::UpdatePlayButtons()
{
    TBBPlayPause->setDown(false);
    TBBStop->setDown(false);
    if (!Player)
        return;
    switch (Player->GetState()) {
    case psPlaying:
    case psPaused:
        TBBPlayPause->setDown(true);
        break;
    case psStopped:
        TBBStop->setDown(true);
        break;
    default:
        break;
    }
}

void TFMMain::PlayerStateChanged()
{
    struct Row {
        const char* StatusKey;
        const char* Status;
        const char* OSDKey;
        const char* OSD;
        bool PauseButton;
    };
    static const Row rows[] = {
        { "S_CAP_CLOSED", "Closed", nullptr, nullptr, false },
        { "S_CAP_PLAYING", "Playing", "S_CAP_PLAY", "Play", true },
        { "S_CAP_STOPPED", "Stopped", "S_CAP_STOP", "Stop", false },
        { "S_CAP_PAUSED", "Paused", "S_CAP_PAUSE", "Pause", false },
        { "S_CAP_OPEN", "Open", nullptr, nullptr, false },
    };
    const int state = Player->GetState();
    if (state < 0 || state > psOpened)
        return;
    const Row& row = rows[state];
    LblStatus->setText(
        Translate(QString::fromLatin1(row.StatusKey), QString::fromLatin1(row.Status)));
    if (row.OSDKey)
        OSD->ShowText(Translate(QString::fromLatin1(row.OSDKey), QString::fromLatin1(row.OSD)));
    BindPlayPauseButton(row.PauseButton ? acPause : acPlay);
}

void TFMMain::BindPlayPauseButton(QAction* action)
{
    QAction* previous = TBBPlayPause->defaultAction();
    if (previous == action)
        return;
    // One action at a time, or the button grows a menu arrow.
    TBBPlayPause->removeAction(previous);
    TBBPlayPause->setDefaultAction(action);
}

void TFMMain::PlayerError(const QString& text)
{
    if (FAdvancing)
        NoteAdvanceError(text);
    else
        QmShowError(text);
}

void TFMMain::PlayerGraphEvent(int code, int param1, int param2)
{
    switch (code) {
    case EC_COMPLETE:
        EndOfPlayBack();
        return;
    case EC_DVD_TITLE_CHANGE:
    case EC_DVD_CHAPTER_START:
    case EC_DVD_ANGLE_CHANGE:
    case EC_DVD_ANGLES_AVAILABLE:
        DVDGraphEvent(code, param1, param2);
        return;
    case EC_TAGS_CHANGED:
        Q_EMIT OnTagsChanged();
        return;
    case EC_DVD_CURRENT_HMSF_TIME:
        UpdateDVDTimeLabel(static_cast<quint32>(param1));
        break;
    default:
        break;
    }
    if (!ColorDialogActive && Player)
        ApplyStoredColorControls();
}

void TFMMain::EndOfPlayBack()
{
    UpdateActions();
    if (acStop->isEnabled())
        acStop->trigger();
    const int last = LBPlayList->count() - 1;
    if (PlayIndex >= -1 && PlayIndex < last) {
        AdvanceTo(PlayIndex + 1);
        return;
    }
    if (PlayBackSettingsObj->RepeatPlayList && PlayIndex == last) {
        AdvanceTo(0);
        return;
    }
    if (PlayerSettingsObj->ExitFullScreenAtTheEndOfPlayBack && acFullScreen->isChecked()
        && acFullScreen->isEnabled())
        acFullScreen->trigger();
    if (PlayerSettingsObj->CloseAtTheEndOfPlayBack) {
        close();
        return;
    }
    if (PlayerSettingsObj->ShutDownAtTheEndOfPlayBack)
        ShutDownSystem();
}

void TFMMain::AdvanceTo(int index)
{
    // An item that cannot be opened is noted and skipped: the list goes on with the next one,
    // around once at most when it repeats.
    const int count = LBPlayList->count();
    for (int tried = 0; tried < count; ++tried) {
        ClosePlayer(false);
        PlayIndex = index;
        LBPlayList->viewport()->update();
        const bool wasAdvancing = std::exchange(FAdvancing, true);
        try {
            PlayItem(index);
            FAdvancing = wasAdvancing;
            return;
        } catch (const EQmAbort&) {
            // Already noted by PlayerError.
        } catch (const EQmError& e) {
            NoteAdvanceError(e.Message);
        }
        FAdvancing = wasAdvancing;
        if (index < count - 1)
            ++index;
        else if (PlayBackSettingsObj->RepeatPlayList)
            index = 0;
        else
            break;
    }
    LeaveFullScreenWhenNothingIsOpen();
}

void TFMMain::NoteAdvanceError(const QString& text)
{
    // A modal box here would hold the list up until someone answers it, and one per item that
    // fails would pile up: one note that does not block collects them all.
    if (!AdvanceErrors) {
        AdvanceErrors = new QMessageBox(QMessageBox::Warning,
            QApplication::applicationDisplayName(), QString(), QMessageBox::Ok, this);
        AdvanceErrors->setObjectName(QStringLiteral("AdvanceErrors"));
        AdvanceErrors->setWindowModality(Qt::NonModal);
        AdvanceErrors->setAttribute(Qt::WA_DeleteOnClose);
    }
    const QString previous = AdvanceErrors->text();
    AdvanceErrors->setText(previous.isEmpty() ? text : previous + QStringLiteral("\n\n") + text);
    AdvanceErrors->show();
}

void TFMMain::LeaveFullScreenWhenNothingIsOpen()
{
    if (!acFullScreen->isChecked() || IsOpen())
        return;
    acFullScreen->setChecked(false);
    SetFullScreen(false);
}

void TFMMain::UpdateTimeLabel()
{
    if (Player->GetTimeDivisor() <= 0 || Player->GetDuration() == -1) {
        LblTime->clear();
        return;
    }
    LblTime->setText(FormatTime(static_cast<qint32>(Player->GetPosition())) + QStringLiteral(" / ")
        + FormatTime(static_cast<qint32>(Player->GetDuration())));
}

void TFMMain::UpdateDVDTimeLabel(quint32 timeCode)
{
    const int hours = timeCode & 0xFF;
    const int minutes = (timeCode >> 8) & 0xFF;
    const int seconds = (timeCode >> 16) & 0xFF;
    if ((hours == 0 && minutes == 0 && seconds == 0) || Player->GetDuration() == -1) {
        LblTime->clear();
        return;
    }
    const qint64 duration = Player->QueryDuration();
    SeekBar->SetMaxPosition(duration);
    LblTime->setText(FormatTime(hours * 3600 + minutes * 60 + seconds) + QStringLiteral(" / ")
        + FormatTime(static_cast<qint32>(duration)));
}

void TFMMain::SeekTimerTimer()
{
    if (!IsOpen())
        return;
    SeekBar->SetPosition(Player->GetPosition());
    if (IsFilePlayer())
        UpdateTimeLabel();
}

void TFMMain::StatsTimerTimer()
{
    if (!IsOpen())
        return;
    if (!ScreenSaverInhibitor.Hold(QStringLiteral("Playing media")))
        ResetX11ScreenSaver();
}

// Replaces the play-list by files and plays the first.
void TFMMain::OpenFiles(const QStringList& files)
{
    LBPlayList->clear();
    AddPlayListLines(files);
    PlayIndex = 0;
    LBPlayList->viewport()->update();
    UpdatePlayListCaption();
    PlayItem(0);
    OpenInFullScreenRule();
}

QStringList TFMMain::PlayListItemsOf(const QStringList& names)
{
    QStringList items;
    for (const QString& name : names) {
        const QFileInfo info(name);
        if (info.isDir()) {
            const QString volume = FindDVDVolumeFile(name);
            items << (volume.isEmpty() ? name : volume);
        } else if (info.exists() && info.suffix().compare(u"qmp", Qt::CaseInsensitive) == 0) {
            TQmPlayList list { QString(), QString() };
            list.LoadFromFile(name);
            for (const auto& item : list)
                items << item->FileName;
        } else {
            items << name;
        }
    }
    return items;
}

void TFMMain::OpenInFullScreenRule()
{
    UpdateActions();
    if (PlayerSettingsObj->OpenFilesInFullScreen && !acFullScreen->isChecked()
        && acFullScreen->isEnabled())
        acFullScreen->trigger();
}

QStringList TFMMain::ChooseMediaFiles(const QString& title)
{
    QFileDialog dialog(this, title);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // First everything the player plays, sound included.
    dialog.setNameFilters(
        { QStringLiteral("All Media Files (*.avi *.wmv *.mpg *.mpeg *.asf *.ifo *.vob *.ratDVD "
                         "*.mp4 *.m4v *.mkv *.webm *.ogv *.mov *.ts *.m2ts *.flv *.3gp *.mp3 "
                         "*.ogg *.oga *.opus *.flac *.wav *.m4a *.aac *.wma *.mka)"),
            QStringLiteral("Video Files (*.avi *.wmv *.mpg *.asf *.ifo *.vob "
                           "*.ratDVD *.mp4 *.mkv *.webm *.ogv *.mov)"),
            QStringLiteral("DVD Files (*.ifo *.vob *.ratDVD)"), QStringLiteral("All Files (*)") });
    dialog.setDefaultSuffix(QStringLiteral("avi"));
    // Names, sizes and dates readable at once.
    dialog.setViewMode(QFileDialog::Detail);
    const QSize room = screen()->availableSize();
    dialog.resize(std::min(860, room.width() * 9 / 10), std::min(540, room.height() * 9 / 10));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void TFMMain::acOpenFileExecute()
{
    const QStringList files = ChooseMediaFiles(acOpenFile->text());
    if (files.isEmpty())
        return;
    OpenFiles(files);
}

void TFMMain::acOpenDVDExecute()
{
    QString folder;
    if (!BrowseForFolder(
            Translate(QStringLiteral("S_CAP_OPEN_DVD"), QStringLiteral("Browse DVD folder")),
            QString(), folder))
        return;
    const QString path = FindDVDVolumeFile(folder);
    if (path.isEmpty()) {
        if (!folder.endsWith(u'/'))
            folder += u'/';
        throw EQmError(QmFormat(Translate(QStringLiteral("S_ERR_FILE_NOT_EXIST"),
                                    QStringLiteral("Can't open file \"%s\"!")),
            { folder + QStringLiteral("VIDEO_TS/VIDEO_TS.IFO") }));
    }
    OpenFiles({ path });
}

// The commands below may run before the enabling rules have caught up with a player that has
// just gone (two keys in one burst): each checks for itself.

void TFMMain::acPlayExecute()
{
    if (!Player)
        return;
    Player->Play();
    Player->FitVideo();
    UpdatePlayButtons();
    BuildAudioLangMenu();
    BuildSubtitleLangMenu();
    BuildAngleMenu();
}

void TFMMain::acPauseExecute()
{
    if (!Player)
        return;
    Player->Pause();
    Player->FitVideo();
    UpdatePlayButtons();
}

void TFMMain::acStopExecute()
{
    if (!Player)
        return;
    Player->Stop();
    Player->FitVideo();
    UpdatePlayButtons();
}

void TFMMain::acPlayPauseExecute()
{
    if (!Player)
        return;
    Player->TogglePlayPause();
    Player->FitVideo();
    UpdatePlayButtons();
}

void TFMMain::acMuteExecute()
{
    const bool soundOn = acMute->isChecked();
    ShowMuteState(soundOn);
    if (!Player)
        return;
    if (soundOn) {
        Player->SetVolume(static_cast<int>(VolumeBar->Position()));
        OSD->ShowText(VolumeText(VolumeBar->Position()));
    } else {
        Player->SetVolume(0);
        OSD->ShowText(Translate(QStringLiteral("S_CAP_MUTE"), QStringLiteral("Mute")));
    }
}

void TFMMain::ShowMuteState(bool soundOn)
{
    acMute->setChecked(soundOn);
    acMute->setIcon(ImageListIcon(soundOn ? 3 : 4));
}

void TFMMain::SoundAtBarVolume()
{
    // A new item and a volume step bring the sound back: the button must not go on saying muted.
    ShowMuteState(true);
    Player->SetVolume(static_cast<int>(VolumeBar->Position()));
}

void TFMMain::StepVolume(int direction)
{
    if (!Player)
        return;
    VolumeBar->SetPosition(VolumeBar->Position() + direction * VolumeBar->IncStep());
    SoundAtBarVolume();
    OSD->ShowText(VolumeText(VolumeBar->Position()));
}

void TFMMain::StepSeek(int direction)
{
    if (!Player)
        return;
    SeekBar->SetPosition(SeekBar->Position() + direction * SeekBar->IncStep());
    Player->SetPosition(SeekBar->Position());
    OSD->ShowText(FormatTime(static_cast<qint32>(Player->GetPosition())));
}

void TFMMain::SeekBarMouseUp()
{
    if (Player)
        Player->SetPosition(SeekBar->Position());
}

void TFMMain::VolumeBarPositionChange()
{
    if (!Player)
        return;
    SoundAtBarVolume();
    OSD->ShowText(VolumeText(VolumeBar->Position()));
}

void TFMMain::ConnectPlaybackCommands()
{
    Bind(acOpenFile, [this] { acOpenFileExecute(); });
    Bind(acOpenDVD, [this] { acOpenDVDExecute(); });
    Bind(acClose, [this] { ClosePlayer(true); });
    Bind(acPlay, [this] { acPlayExecute(); });
    Bind(acPause, [this] { acPauseExecute(); });
    Bind(acStop, [this] { acStopExecute(); });
    Bind(acPlayPause, [this] { acPlayPauseExecute(); });
    Bind(acMute, [this] { acMuteExecute(); });
    Bind(acVBUp, [this] { StepVolume(1); });
    Bind(acVBDown, [this] { StepVolume(-1); });
    Bind(acSeekFW, [this] { StepSeek(1); });
    Bind(acSeekBW, [this] { StepSeek(-1); });
    connect(
        SeekBar, &TQmSlider::OnMouseUp, this, [this] { QmGuard([this] { SeekBarMouseUp(); }); });
    connect(VolumeBar, &TQmSlider::OnMouseUp, this,
        [this] { QmGuard([this] { VolumeBarPositionChange(); }); });
    connect(VolumeBar, &TQmSlider::OnPositionChange, this,
        [this] { QmGuard([this] { VolumeBarPositionChange(); }); });
    connect(SeekTimer, &QTimer::timeout, this, [this] { QmGuard([this] { SeekTimerTimer(); }); });
    connect(StatsTimer, &QTimer::timeout, this, [this] { QmGuard([this] { StatsTimerTimer(); }); });
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
        [this] {
            // A graph's wait may have been the only call in the way.
            if (!InPlayerCall()
                && (!RetiredPlayers.empty()
                    || (WorkWaiting() && !QApplication::activeModalWidget())))
                PostDeferredWork();
        });
}
