#pragma once

#include "app/QmEarlyOpen.h"
#include "engine/QmCodecInstaller.h"
#include "engine/QmStreamSelect.h"
#include "shell/QmDesktopServices.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QDateTime;
class QIcon;
class QDockWidget;
class QMenu;
class QMessageBox;
class QToolButton;
class QFrame;
class QKeyEvent;
class QWheelEvent;
class QLabel;
class QListWidget;
class QToolBar;
class QTimer;
class TFMColorControl;
class TFMMainMpris;
class TQmCustomMDAPlayer;
class TQmCustomPlayer;
class TQmHandoverServer;
struct TQmMissingPlugin;
class TQmOSD;
class TQmSlider;
class TQmVolumeBar;

// The main window: start-up, hand-over of a second start's files, drops, shutdown, and the
// controls every other part of the shell works on.
// Where snapshots go: programFolder when it can be written, else the user's pictures folder,
// which is made when missing.
QString SnapshotFolder(const QString& programFolder);
// The snapshot file for a moment: "Screen_" and its local date and time, in the snapshot folder
// of the program's folder.
QString SnapshotFileName(const QDateTime& moment);

class QIcon;

// The program's icon in every size it is drawn in.
QIcon ProgramIcon();

class TFMMain : public QMainWindow {
    Q_OBJECT
public:
    // arguments: the command line without the program path; earlyOpen: the first item's
    // player, begun for it before the window (TQmEarlyOpen), or none.
    explicit TFMMain(const QStringList& arguments,
        std::unique_ptr<TQmEarlyOpen> earlyOpen = nullptr, QWidget* parent = nullptr);
    ~TFMMain() override;
    TFMMain(const TFMMain&) = delete;
    TFMMain& operator=(const TFMMain&) = delete;

    // The window's title: the program and its version without the build number, so copies
    // whose versions differ only in the build find each other.
    static QString MainTitle();
    // Hands the command line to a running copy unless the settings allow several copies; true
    // when one took it. Done before any window is built, so a second start ends at once.
    static bool FindRunningInstance(const QStringList& arguments);

    // Shutdown: closes the player, stores the play-list, the volume and all settings.
    void FormDestroy();
    // Stores the play-list, the volume and all settings, as the shutdown does, with the player
    // left as it is; report gets the text of each step that fails, and what the stored list
    // left out the first time it is left out.
    void SaveState(const std::function<void(const QString&)>& report);

    void OpenSingleFile(const QString& fileName);
    // The play-list lines a name given on the command line, dropped or handed over stands for:
    // a DVD folder is its VIDEO_TS.IFO, a play-list file its items, anything else itself.
    // EQmError when a play-list file cannot be read.
    static QStringList PlayListItemsOf(const QStringList& names);
    void PlayItem(int index);
    void ClosePlayer(bool restoreWindow);
    // Runs the enabling rules of every command.
    void UpdateActions();
    static QString FormatTime(qint32 seconds);
    void WMDropFiles(const QStringList& fileNames);
    void PlayListFilesDropped(const QStringList& fileNames);
    bool WMCopyData(std::uint32_t tag, const QByteArray& block);
    // Opens files as a hand-over does: each in turn, now, or once nothing is in the way
    // (PlayerBusy).
    void OpenWhenFree(const QStringList& files);

    void LoadPlayListFile(const QString& file);
    void SavePlayListFile(const QString& file);
    void UpdatePlayListCaption();
    void LoadPlayListPanel();
    // The lines left out: the store holds each file once, so a later line naming a file the
    // store has already is not copied.
    QStringList StorePlayListPanel();
    // What tells the user which lines the saved list left out.
    static QString LeftOutLinesNotice(const QStringList& lines);
    void ShowFileName(const QString& fileName);
    void ResetDisplay(bool restoreWindow);
    void ApplyAutoZoom(int percent);
    void InitShortCuts();
    void ApplyShortCuts();

    // State shared by the parts of the shell.
    std::unique_ptr<TQmCustomPlayer> Player;
    int InitialWidth = 0;
    int InitialHeight = 0;
    int PlayIndex = -1;
    QPoint LastCursorPos;
    QRect BarZone;
    QString SystemLanguageName;
    bool ColorDialogActive = false;
    // The colour dialog while it is open.
    TFMColorControl* ColorDialog = nullptr;
    TQmOSD* OSD = nullptr;

    // Controls, named as the rest of the shell and the language files know them.
    QWidget* PnlVideo = nullptr;
    QLabel* ImgLogo = nullptr;
    QMainWindow* PnlDock = nullptr;
    QDockWidget* GBPlayList = nullptr;
    QListWidget* LBPlayList = nullptr;
    QWidget* PnlPLNav = nullptr;
    QWidget* PnlBars = nullptr;
    TQmSlider* SeekBar = nullptr;
    QWidget* PnlButtons = nullptr;
    QToolBar* TBBManage = nullptr;
    QToolBar* TBMute = nullptr;
    TQmVolumeBar* VolumeBar = nullptr;
    QFrame* PnlStatus = nullptr;
    QLabel* LblStatus = nullptr;
    QLabel* LblFileName = nullptr;
    QLabel* LblTime = nullptr;
    QToolButton* TBBPlayPause = nullptr;
    QToolButton* TBBStop = nullptr;
    QTimer* SeekTimer = nullptr;
    QTimer* StatsTimer = nullptr;
    QTimer* CursorTimer = nullptr;
    QTimer* BarTimer = nullptr;

    // Commands, in the order the window holds them.
    QAction* acOpenFile = nullptr;
    QAction* acPlay = nullptr;
    QAction* acPause = nullptr;
    QAction* acStop = nullptr;
    QAction* acMute = nullptr;
    QAction* acPlayPause = nullptr;
    QAction* acFullScreen = nullptr;
    QAction* acShowStatusPanel = nullptr;
    QAction* acAbout = nullptr;
    QAction* acOpenDVD = nullptr;
    QAction* acClose = nullptr;
    QAction* acProperties = nullptr;
    QAction* acShowControlPanel = nullptr;
    QAction* acShowNavigatorBar = nullptr;
    QAction* acShowPlayList = nullptr;
    QAction* acOptions = nullptr;
    QAction* acVBUp = nullptr;
    QAction* acVBDown = nullptr;
    QAction* acSeekFW = nullptr;
    QAction* acSeekBW = nullptr;
    QAction* acPLItemUp = nullptr;
    QAction* acPLItemDown = nullptr;
    QAction* acColorControl = nullptr;
    QAction* acAddFileToList = nullptr;
    QAction* acClearPlayList = nullptr;
    QAction* acSortList = nullptr;
    QAction* acSaveListToFile = nullptr;
    QAction* acLoadListFromFile = nullptr;
    QAction* acDonate = nullptr;
    QAction* acWhatsNew = nullptr;
    QAction* acDVD = nullptr;
    QAction* acDVDPlayNextCapter = nullptr;
    QAction* acDVDPlayPrevCapter = nullptr;
    QAction* acDVDPlayTitleMenu = nullptr;
    QAction* acDVDPlayRootMenu = nullptr;
    QAction* acTakeSnapshot = nullptr;
    QAction* acDVDPlaySubpictureMenu = nullptr;
    QAction* acDVDPlayAudioMenu = nullptr;
    QAction* acDVDPlayAngleMenu = nullptr;
    QAction* acDVDPlayChapterMenu = nullptr;
    QAction* acOpenSubtitleFile = nullptr;
    QAction* acNextAudioTrack = nullptr;
    QAction* acNextSubtitle = nullptr;

    QMenu* miFile = nullptr;
    QMenu* miPlayGroup = nullptr;
    QMenu* miDVD = nullptr;
    QMenu* miTitles = nullptr;
    QMenu* miAudioLang = nullptr;
    QMenu* miSubtitleLang = nullptr;
    QMenu* miVideoAngles = nullptr;
    QMenu* miTracks = nullptr;
    QMenu* miView = nullptr;
    QMenu* miHelp = nullptr;
    QMenu* PMPlayList = nullptr;

    // A box or dialog is open, or a player is in the middle of a call (which may be waiting for
    // its file while the window goes on painting): what would close or replace the player, or
    // change the play-list under it, has to wait or be refused.
    bool PlayerBusy() const;
    // A player is in the middle of a call: one into the window, or a graph of any player
    // waiting for its first frame, whichever call of the window's made it wait.
    bool InPlayerCall() const;

Q_SIGNALS:
    // An item was opened for playing.
    void OnPlayItem(const QString& fileName);
    // The open item's tags (TQmCustomPlayer::GetTags) say something new.
    void OnTagsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void CreateControls();
    void CreateActions();
    QIcon ImageListIcon(int index) const;
    static void SetActionShortCut(QAction* action, std::uint16_t shortCut);
    static std::uint16_t ActionShortCut(const QAction* action);
    // Sees every key of the window before the control it is meant for; true when it took the key.
    bool PreviewKey(QObject* watched, QKeyEvent* key);
    bool VideoPanelWndProc(QEvent* event);
    bool PlayListWndProc(QEvent* event);
    // Accepts drags of local files and hands a drop's files to dropped; true when it took event.
    bool FileDropEvent(QEvent* event, const std::function<void(const QStringList&)>& dropped);
    void CenterOnScreen();
    // Runs handler for every trigger of action, through the error guard.
    void Bind(QAction* action, std::function<void()> handler);

    // Layout and full screen.
    QRect MonitorRect() const;
    bool PlayListDocked() const;
    void SetBarsVisible(bool visible);
    void ShowBar(QWidget* bar, QAction* action);
    void SetFullScreen(bool on);
    void CursorTimerTimer();
    void BarTimerTimer();
    bool InsideBarZone(const QPoint& p) const;
    void FormKeyDown(QKeyEvent* event);
    void FormResize();
    void PnlVideoDblClick();
    void ConnectViewCommands();
    void PlayListFloatChanged(bool floating);
    // The wheel over the video or the volume bar steps the volume.
    void ConnectWheelVolume();
    void WheelVolume(QWheelEvent* event);

    // Play-list panel.
    void RedrawPlayList();
    // Runs change on the list's lines and moves PlayIndex to wherever the playing line went.
    void KeepPlayingItem(const std::function<void()>& change);
    void AddPlayListLines(const QStringList& fileNames);
    void LBPlayListKeyDown(QKeyEvent* event);
    void LBPlayListDblClick(const QPoint& position);
    void acAddFileToListExecute();
    void acClearPlayListExecute();
    void acSortListExecute();
    void MovePlayListLine(int step);
    QString ChoosePlayListFile(bool save);
    void acLoadListFromFileExecute();
    void acSaveListToFileExecute();
    void ConnectPlayListCommands();
    QStringList ChooseMediaFiles(const QString& title);

    // Snapshot.
    void acTakeSnapshotExecute();
    void acOptionsExecute();

    // Playback controller.
    bool IsOpen() const;
    bool IsFilePlayer() const;
    std::unique_ptr<TQmCustomPlayer> CreatePlayer(int playerClass);
    void RetirePlayer();
    void ApplyStoredColorControls();
    void UpdatePlayButtons();
    void BindPlayPauseButton(QAction* action);
    void PlayerStateChanged();
    void PlayerError(const QString& text);
    void PlayerGraphEvent(int code, int param1, int param2);
    void EndOfPlayBack();
    // Plays item index, or the next one that opens when it cannot be opened.
    void AdvanceTo(int index);
    void NoteAdvanceError(const QString& text);
    void LeaveFullScreenWhenNothingIsOpen();
    void UpdateTimeLabel();
    void UpdateDVDTimeLabel(quint32 timeCode);
    void SeekTimerTimer();
    void StatsTimerTimer();
    void OpenFiles(const QStringList& files);
    void OpenInFullScreenRule();
    void acOpenFileExecute();
    void acOpenDVDExecute();
    void acPlayExecute();
    void acPauseExecute();
    void acStopExecute();
    void acPlayPauseExecute();
    void acMuteExecute();
    // The mute button's check and picture; checked is sound on.
    void ShowMuteState(bool soundOn);
    // The player gets the bar's volume, and the button shows the sound on.
    void SoundAtBarVolume();
    void StepVolume(int direction);
    void StepSeek(int direction);
    void SeekBarMouseUp();
    void VolumeBarPositionChange();
    void ConnectPlaybackCommands();

    // Commands that open a dialog.
    void acColorControlExecute();
    void ColorControlsChanged(
        TFMColorControl* sender, int brightness, int contrast, int hue, int saturation, int gamma);
    // Fills the open colour dialog from the player, without sending anything back, and
    // disables it with the reason when the player cannot change the colours.
    void ShowPlayerColors(TFMColorControl& dialog);
    void ConnectDialogCommands();

    // While it lives, a player is in the middle of a call into the window (a callback, or
    // PlayItem building one): players retired meanwhile are freed only after the last such call
    // has returned, and hand-overs wait for it.
    class TPlayerCall {
    public:
        explicit TPlayerCall(TFMMain& window);
        ~TPlayerCall();
        TPlayerCall(const TPlayerCall&) = delete;
        TPlayerCall& operator=(const TPlayerCall&) = delete;

    private:
        TFMMain& Window;
    };
    // Frees retired players and opens waiting hand-overs once nothing is in their way.
    void PostDeferredWork();
    // Hand-overs, the codec installer's result or a close wait for the boxes to close.
    bool WorkWaiting() const;
    void RunDeferredWork();
    void OpenHandedOverFiles(const QStringList& files);

    // Saves the state also when the process ends without FormDestroy (an exit while this
    // window lives, a session's logout).
    void SaveOnEarlyExits();
    // Takes later starts' command lines, unless another copy already does.
    void ListenForLaterStarts();

    std::vector<std::unique_ptr<TQmCustomPlayer>> RetiredPlayers;
    int FPlayerCalls = 0;
    bool FDeferredWorkPosted = false;
    QStringList PendingHandovers;
    // The lines the stored list left out that the user was told of last.
    QStringList FLeftOutTold;
    // The window manager asked to close the window while a box blocked it.
    bool FCloseWanted = false;
    // While the play-list advances on its own: open errors go to AdvanceErrors, not to a box.
    bool FAdvancing = false;
    QPointer<QMessageBox> AdvanceErrors;
    int PlayListHeight = 72;
    // Wheel rotation not yet turned into volume steps, in eighths of a degree.
    int WheelAngle = 0;
    TQmScreenSaverInhibitor ScreenSaverInhibitor;
    QStringList Arguments;
    // Until the first open takes its player or leaves it.
    std::unique_ptr<TQmEarlyOpen> EarlyOpen;
    bool FShown = false;
    bool FDestroyed = false;
    TQmHandoverServer* HandoverServer = nullptr;
    std::unique_ptr<TFMMainMpris> Mpris;

    // DVD menus (begin)
    // A DVD player is open and plays.
    bool DVDPlaying() const;
    void ConnectDVDCommands();
    void BuildTitleMenu();
    void BuildChapterMenu(QAction* titleItem);
    void CheckTitleItem(int title);
    void CheckChapterItem(QAction* titleItem, int chapter);
    QAction* FindTitleItem(int title) const;
    void miChapterItemClick(QAction* item);
    void BuildAudioLangMenu();
    void CheckAudioLangItem(int stream);
    void miAudioLangItemClick(QAction* item);
    void BuildSubtitleLangMenu();
    void CheckSubtitleLangItem(int stream);
    void UpdateSubtitleLangState();
    void miSubtitleLangItemClick(QAction* item);
    void miSubtitleLangDisabledClick(bool wasChecked);
    void BuildAngleMenu();
    void CheckAngleItem(int angle);
    void miAngleItemClick(QAction* item);
    // Activates the first language item of menu captioned caption, as if it had been chosen.
    void SelectMenuItemByCaption(QMenu* menu, const QString& caption);
    void DVDTitleChanged(int title);
    // The menus' reactions to the DVD graph events.
    void DVDGraphEvent(int code, int param1, int param2);
    // x, y as the video panel's pointer events report them.
    void PnlVideoMouseMove(int x, int y);
    void PnlVideoMouseUp(Qt::MouseButton button, int x, int y);
    // Passes the panel's pointer events to the two above; the events go on.
    void VideoPanelMouseEvent(QEvent* event);
    // True for a key a shown disc menu answers (arrows move the highlight, Enter presses the
    // button); act carries it out.
    bool DVDMenuKey(const QKeyEvent* key, bool act);
    // DVD menus (end)

    // Missing codecs (begin)
    // The play-list item to play again once the codec installer has installed what it lacked:
    // found again by its line's text, at Index or wherever the list has moved it.
    struct TCodecRetry {
        int Index = -1;
        QString Name;
        // Where the item was playing without a stream when the installer started (seconds).
        qint64 Position = 0;
    };
    // Open failed for want of what missing names: when the desktop can install it, asks
    // whether to (text is the error); true when it asked.
    bool OfferCodecInstall(const QString& text, const std::vector<TQmMissingPlugin>& missing,
        const TCodecRetry& retry);
    // The open item plays without a stream nothing installed decodes: a note on the OSD and,
    // where the desktop can install the codec, an offer that does not block playback.
    void NoteMissingStreams(int index, const QString& name);
    void StartCodecInstall(const std::vector<TQmMissingPlugin>& missing, const TCodecRetry& retry);
    struct TCodecResult {
        TQmInstallResult Result = irFailed;
        // "Missing: …" for what was to be installed.
        QString MissingText;
        TCodecRetry Retry;
    };
    // The installer's result, taken up when nothing is in the way (deferred work): an error
    // box, or the item played again.
    void CodecInstallFinished(const TCodecResult& result);
    void RetryAfterCodecInstall(const TCodecRetry& retry);
    std::unique_ptr<TQmCodecInstaller> CodecInstaller;
    std::optional<TCodecResult> PendingCodecResult;
    // The offer made for the item that plays without a stream, while it is shown.
    QPointer<QMessageBox> CodecOffer;
    // Installer details the user declined to install in this session: not offered again.
    QStringList DeclinedCodecs;
    // Missing codecs (end)

    // Tracks menu (begin)
    // The file player, while it has an item open.
    TQmCustomMDAPlayer* FilePlayer() const;
    void BuildTracksMenu();
    // The tracks a file starts with, in the user's language where it has them.
    void ChooseStartTracks();
    void SelectTrack(TQmTrackKind kind, int index);
    // Reports a file without readable subtitles.
    bool OpenSubtitleFile(const QString& fileName);
    void acOpenSubtitleFileExecute();
    void acNextAudioTrackExecute();
    void acNextSubtitleExecute();
    // Subtitle files dropped on a playing video are shown with it; true when it took them.
    bool SubtitleFilesDropped(const QStringList& fileNames);
    void ConnectTrackCommands();
    int TrackCount[2] = { 0, 0 };
    // Tracks menu (end)
};
