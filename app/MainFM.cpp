#include "app/MainFM.h"

#include "app/MainFMMpris.h"
#include "app/QmBlockedClose.h"
#include "app/QmDialogOwner.h"
#include "app/QmEarlyExit.h"
#include "app/QmFileUtils.h"
#include "app/QmHandover.h"
#include "controls/QmGuard.h"
#include "controls/QmOSD.h"
#include "controls/VolumeBar.h"
#include "engine/QmBaseMedia.h"
#include "engine/QmVideoOutput.h"
#include "i18n/LngMgr.h"
#include "i18n/QmFormat.h"
#include "i18n/QmLanguageFiles.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"
#include "settings/ShortCutSettings.h"
#include "shell/QmFileUris.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QLoggingCategory>
#include <QMimeData>
#include <QMouseEvent>
#include <QSessionManager>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcApp, "qm.app")

QIcon ProgramIcon()
{
    // The icons live in this static library: nothing else would pull them into the program.
    Q_INIT_RESOURCE(qmplayer);
    QIcon icon;
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 })
        icon.addFile(QStringLiteral(":/icons/qmplayer-%1.png").arg(size), QSize(size, size));
    return icon;
}

namespace {

// The local files of a drop, in drop order; nothing for a drop without any.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files << LocalFileName(QString::fromLatin1(url.toEncoded()));
    }
    return files;
}

} // namespace

TFMMain::TFMMain(
    const QStringList& arguments, std::unique_ptr<TQmEarlyOpen> earlyOpen, QWidget* parent)
    : QMainWindow(parent)
    , Arguments(arguments)
    , EarlyOpen(std::move(earlyOpen))
{
    for (QString& argument : Arguments)
        argument = CommandLineFileName(argument);
    CreateControls();
    CreateActions();
    SeekTimer = new QTimer(this);
    SeekTimer->setInterval(1000);
    StatsTimer = new QTimer(this);
    StatsTimer->setInterval(1000);
    ConnectPlaybackCommands();
    ConnectViewCommands();
    ConnectPlayListCommands();
    ConnectDVDCommands();
    ConnectDialogCommands();
    ConnectTrackCommands();
    KeepDialogsAbove(this);
    WatchBlockedClose(this, [this] {
        FCloseWanted = true;
        PostDeferredWork();
    });
    FormCreate();
}

TFMMain::~TFMMain()
{
    if (!FDestroyed)
        SetEarlyExitSave(nullptr);
}

void TFMMain::FormCreate()
{
    const QString title = MainTitle();
    QApplication::setApplicationDisplayName(title);
    setWindowTitle(title);
    setWindowIcon(ProgramIcon());

    SystemLanguageName = QLocale::languageToString(QLocale::system().language());

    for (const QString& error : LoadAllSettings())
        QmShowError(error);

    LanguageManager = new TLanguageManager(LanguageFilePath(OtherSettingsObj->LangFile));
    LanguageManager->TranslateForm(this);

    InitShortCuts();

    LoadPlayListPanel();

    // Decided while the window comes up, once for the whole run.
    StartVideoOutputChoice(OtherSettingsObj->VideoOutput);
    HandoverServer = new TQmHandoverServer(this);
    HandoverServer->OnReceived
        = [this](std::uint32_t tag, const QByteArray& block) { return WMCopyData(tag, block); };
    HandoverServer->OnMalformed = [] {
        QmShowError(Translate(QStringLiteral("S_ERR_INVALID_DATA_STRUCTURE"),
            QStringLiteral(
                "Invalid data structure passed while sending command line parameters!")));
    };
    // Asked at each later start, as the option may have been switched on in the Options since
    // this copy started: the later start then opens its own window.
    HandoverServer->Accepting = [] { return !PlayerSettingsObj->AllowMultipleInstances; };
    ListenForLaterStarts();
    Mpris = std::make_unique<TFMMainMpris>(*this);

    OSD = new TQmOSD(PnlVideo);

    VolumeBar->SetIncStep(PlayBackSettingsObj->AudioIncStep);
    VolumeBar->SetPosition(OtherSettingsObj->Volume);

    LastCursorPos = QPoint(0, 0);
    InitialWidth = width();
    InitialHeight = height();

    PnlVideo->installEventFilter(this);
    ImgLogo->installEventFilter(this);
    LBPlayList->viewport()->installEventFilter(this);
    PnlVideo->setAcceptDrops(true);
    LBPlayList->setAcceptDrops(true);

    ResetDisplay(true);
    SaveOnEarlyExits();
}

void TFMMain::SaveOnEarlyExits()
{
    // No box: there may be no display left to show it on.
    SetEarlyExitSave([this] {
        SaveState(
            [](const QString& error) { qCWarning(lcApp) << "cannot save at exit:" << error; });
    });
    // The session manager asks before a logout, which may end the program without a word.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { SaveState(QmShowError); });
}

void TFMMain::ListenForLaterStarts()
{
    if (HandoverServer->IsListening())
        return;
    // The title a language file gives the window is not the one a later start looks for.
    if (!HandoverServer->Listen(HandoverServerName(MainTitle())))
        qCWarning(lcApp) << "cannot receive command lines of later starts";
}

QString TFMMain::MainTitle()
{
    QString version = GetVersionText(QCoreApplication::applicationFilePath());
    version.truncate(version.lastIndexOf(u'.'));
    return QStringLiteral("QmPlayer ") + version;
}

bool TFMMain::FindRunningInstance(const QStringList& arguments)
{
    // Only this one value is read: the whole settings file with its error boxes is the running
    // copy's business. A section that cannot be read keeps the default, one copy.
    try {
        PlayerSettingsObj->Load();
    } catch (const EQmError&) {
    }
    if (PlayerSettingsObj->AllowMultipleInstances)
        return false;
    QStringList files = WithoutQtOptions(arguments);
    for (QString& file : files)
        file = CommandLineFileName(file);
    // The running copy answers on the socket named after its title and brings itself to the
    // front when it takes the command line. One that declines it (its user allowed several
    // copies since it started) or does not answer leaves this start to open its own window.
    const std::optional<bool> answer = SendHandover(HandoverServerName(MainTitle()), files);
    if (answer == false)
        qCInfo(lcApp) << "the running copy did not take the command line: starting on its own";
    return answer == true;
}

void TFMMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        // After the window is mapped, so the window manager has placed it before it is
        // centred and zoomed.
        QTimer::singleShot(0, this, [this] { QmGuard([this] { FormShow(); }); });
    }
}

void TFMMain::FormShow()
{
    ApplyAutoZoom(PlayBackSettingsObj->AutoZoom);
    if (Arguments.isEmpty() || Arguments.first().isEmpty())
        return;
    // A first file begun before the window came with the items its argument stands for, so a
    // play-list file is read once. A copy: the first open takes the begun player away.
    const QStringList items = EarlyOpen && EarlyOpen->Argument == Arguments.first()
        ? EarlyOpen->Items
        : PlayListItemsOf({ Arguments.first() });
    ClosePlayer(true);
    OpenFiles(items);
}

bool TFMMain::WMCopyData(std::uint32_t tag, const QByteArray& block)
{
    // Whatever the block holds, the user started the program again: show this copy.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();

    std::optional<QStringList> files = ParseHandoverBlock(block);
    if (tag != HandoverTag || !files)
        throw EQmError(Translate(QStringLiteral("S_ERR_INVALID_DATA_STRUCTURE"),
            QStringLiteral(
                "Invalid data structure passed while sending command line parameters!")));
    for (QString& file : *files)
        file = LocalFileName(file);
    OpenWhenFree(*files);
    return true;
}

void TFMMain::OpenWhenFree(const QStringList& files)
{
    // Under an open box or dialog, or in the middle of a player's call, opening would pull the
    // player and the play-list from under it: the files wait until that is over.
    if (PlayerBusy()) {
        PendingHandovers += files;
        PostDeferredWork();
        return;
    }
    OpenHandedOverFiles(files);
}

void TFMMain::OpenHandedOverFiles(const QStringList& files)
{
    // A file that fails to open is reported and the next one still gets its turn.
    for (const QString& file : files)
        QmGuard([&] { OpenSingleFile(file); });
    // Full screen stays for what was handed over, but not around nothing.
    LeaveFullScreenWhenNothingIsOpen();
}

void TFMMain::OpenSingleFile(const QString& fileName)
{
    // Read first: a play-list file that cannot be read changes nothing.
    const QStringList items = PlayListItemsOf({ fileName });
    ClosePlayer(true);
    OpenFiles(items);
}

void TFMMain::WMDropFiles(const QStringList& fileNames)
{
    if (SubtitleFilesDropped(fileNames))
        return;
    const QStringList items = PlayListItemsOf(fileNames);
    if (items.isEmpty())
        return;
    ClosePlayer(false);
    OpenFiles(items);
}

void TFMMain::PlayListFilesDropped(const QStringList& fileNames)
{
    // In sorted mode the new lines may land above the playing one.
    KeepPlayingItem([&] { AddPlayListLines(PlayListItemsOf(fileNames)); });
    UpdatePlayListCaption();
}

bool TFMMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PnlVideo && VideoPanelWndProc(event))
        return true;
    if (watched == LBPlayList->viewport() && PlayListWndProc(event))
        return true;
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (watched == PnlVideo || watched == ImgLogo) {
            QmGuard([this] { PnlVideoDblClick(); });
            return true;
        }
        if (watched == LBPlayList->viewport()) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            QmGuard([&] { LBPlayListDblClick(at); });
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TFMMain::PreviewKey(QObject* watched, QKeyEvent* key)
{
    if (key->type() == QEvent::ShortcutOverride) {
        // A disc's menu takes the arrow keys and Enter before the commands bound to them.
        bool taken = false;
        QmGuard([&] { taken = DVDMenuKey(key, true); });
        if (taken)
            key->accept();
        return taken;
    }
    // Done at the override already; no control moves with it too.
    if (DVDMenuKey(key, false))
        return true;
    if (watched == LBPlayList
        && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
            || key->key() == Qt::Key_Delete)) {
        QmGuard([&] { LBPlayListKeyDown(key); });
        return true;
    }
    // A key that goes on to the control's parents comes by again; FormKeyDown acts on it once.
    QmGuard([&] { FormKeyDown(key); });
    return false;
}

bool TFMMain::VideoPanelWndProc(QEvent* event)
{
    VideoPanelMouseEvent(event);
    if (event->type() == QEvent::Resize) {
        QmGuard([this] { FormResize(); });
        return false;
    }
    return FileDropEvent(event, [this](const QStringList& files) { WMDropFiles(files); });
}

bool TFMMain::PlayListWndProc(QEvent* event)
{
    return FileDropEvent(event, [this](const QStringList& files) { PlayListFilesDropped(files); });
}

bool TFMMain::FileDropEvent(QEvent* event, const std::function<void(const QStringList&)>& dropped)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!PlayerBusy() && !DroppedFiles(drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (PlayerBusy()) {
            drop->ignore();
            return true;
        }
        const QStringList files = DroppedFiles(drop->mimeData());
        drop->acceptProposedAction();
        QmGuard([&] { dropped(files); });
        return true;
    }
    default:
        return false;
    }
}

bool TFMMain::InPlayerCall() const { return FPlayerCalls > 0 || AnyGraphPrerolling(); }

bool TFMMain::PlayerBusy() const { return InPlayerCall() || QApplication::activeModalWidget(); }

void TFMMain::SaveState(const std::function<void(const QString&)>& report)
{
    const auto guarded = [&](const auto& step) { QmGuard(step, report); };
    QStringList leftOut;
    guarded([&] { leftOut = StorePlayListPanel(); });
    if (!PlayerSettingsObj->RememberPlayList) {
        PlayListStore->Clear();
        leftOut.clear();
    }
    OtherSettingsObj->Volume = static_cast<int>(VolumeBar->Position());
    guarded([] { SaveAllSettings(); });
    // Told once for the same lines: the list is saved again at the end of the run.
    if (!leftOut.isEmpty() && leftOut != FLeftOutTold) {
        FLeftOutTold = leftOut;
        report(LeftOutLinesNotice(leftOut));
    }
}

void TFMMain::FormDestroy()
{
    if (FDestroyed)
        return;
    FDestroyed = true;
    Mpris.reset();
    ClosePlayer(true);
    SaveState(QmShowError);
    SetEarlyExitSave(nullptr);
    delete OSD;
    OSD = nullptr;
    delete LanguageManager;
    LanguageManager = nullptr;
}

void TFMMain::ShowFileName(const QString& fileName)
{
    LblFileName->setText(
        PlayerSettingsObj->DisplayFileName == 1 ? FileNamePart(fileName) : fileName);
}
