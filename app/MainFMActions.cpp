// The main window's commands: the action table, the menus and tool bars bound to it, and the
// stored shortcuts.
#include "app/MainFM.h"
#include "controls/QmGuard.h"
#include "controls/QmMenu.h"
#include "controls/QmShortCutKeys.h"
#include "controls/Slider.h"
#include "controls/VolumeBar.h"
#include "engine/QmBaseMedia.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"
#include "settings/ShortCutSettings.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <set>

namespace {

// One command of the window. Field is a pointer to member, so a loop over ActionTable reaches the
// window's own pointer as this->*row.Field. CreateActions fills those pointers; InitShortCuts and
// ApplyShortCuts read them and may only run after it.
struct ActionRow {
    QAction* TFMMain::*Field;
    // Becomes the action's object name, the key by which an entry of ShortCuts is matched to its
    // action. A row whose name changes no longer meets its stored entry.
    const char* Name;
    const char* Category;
    const char* Caption;
    const char* Hint;
    // Index for ImageListIcon; -1 gives the action an empty icon.
    int Image;
    // The key code sits in the low byte, which SetActionShortCut tests by itself: 32781 is 0x800D,
    // so its low byte is 0x0D, the Enter key. 0 means no shortcut.
    std::uint16_t ShortCut;
    bool Checkable;
    // The state at start, which counts only for a row that is also Checkable.
    bool Checked;
};

// The commands in the order the window holds them; new entries of the shortcut list follow it.
const std::array<ActionRow, 43> ActionTable { {
    { &TFMMain::acOpenFile, "acOpenFile", "File", "Open ...", "Open ...", -1, 16463, false, false },
    { &TFMMain::acPlay, "acPlay", "Play", "Play", "Play", 0, 16464, false, false },
    { &TFMMain::acPause, "acPause", "Play", "Pause", "Pause", 1, 16469, false, false },
    { &TFMMain::acStop, "acStop", "Play", "Stop", "Stop", 2, 16470, false, false },
    { &TFMMain::acMute, "acMute", "Play", "Mute", "Mute", 3, 16461, true, true },
    { &TFMMain::acPlayPause, "acPlayPause", "Play", "Play/Pause", "Play/Pause", -1, 32, false,
        false },
    { &TFMMain::acFullScreen, "acFullScreen", "View", "Full Screen", "Full Screen", -1, 32781, true,
        false },
    { &TFMMain::acShowStatusPanel, "acShowStatusPanel", "View", "Show Status Panel",
        "Show Status Panel", -1, 16467, true, true },
    { &TFMMain::acAbout, "acAbout", "Help", "About ...", "About ...", 5, 112, false, false },
    { &TFMMain::acOpenDVD, "acOpenDVD", "File", "Open DVD ...", "Open DVD ...", -1, 16452, false,
        false },
    { &TFMMain::acClose, "acClose", "File", "Close", "Close", -1, 16451, false, false },
    { &TFMMain::acProperties, "acProperties", "File", "Properties ...", "Properties ...", -1, 0,
        false, false },
    { &TFMMain::acShowControlPanel, "acShowControlPanel", "View", "Show Control Panel",
        "Show Control Panel", -1, 16468, true, true },
    { &TFMMain::acShowNavigatorBar, "acShowNavigatorBar", "View", "Show Navigator Bar",
        "Show Navigator Bar", -1, 16462, true, true },
    { &TFMMain::acShowPlayList, "acShowPlayList", "View", "Show PlayList", "Show PlayList", -1,
        16460, true, false },
    { &TFMMain::acOptions, "acOptions", "View", "Options ...", "Options ...", -1, 0, false, false },
    { &TFMMain::acVBUp, "acVBUp", "Navigation", "Volume Up", "Volume Up", -1, 107, false, false },
    { &TFMMain::acVBDown, "acVBDown", "Navigation", "Volume Down", "Volume Down", -1, 109, false,
        false },
    { &TFMMain::acSeekFW, "acSeekFW", "Navigation", "Seek Forward", "Seek Forward", 7, 39, false,
        false },
    { &TFMMain::acSeekBW, "acSeekBW", "Navigation", "Seek Backward", "Seek Backward", 6, 37, false,
        false },
    { &TFMMain::acPLItemUp, "acPLItemUp", "PlayList", "Move Playlist Item Up",
        "Move Playlist Item Up", -1, 24614, false, false },
    { &TFMMain::acPLItemDown, "acPLItemDown", "PlayList", "Move Playlist Item Down",
        "Move Playlist Item Down", -1, 24616, false, false },
    { &TFMMain::acColorControl, "acColorControl", "View", "Color Control ...", "", -1, 0, false,
        false },
    { &TFMMain::acAddFileToList, "acAddFileToList", "PlayList", "Add File to list ...",
        "Add File to list ...", -1, 0, false, false },
    { &TFMMain::acClearPlayList, "acClearPlayList", "PlayList", "Clear Playlist", "Clear Playlist",
        -1, 0, false, false },
    { &TFMMain::acSortList, "acSortList", "PlayList", "Sort List", "Sort List", -1, 0, true,
        false },
    { &TFMMain::acSaveListToFile, "acSaveListToFile", "PlayList", "Save To File", "Save To File",
        -1, 0, false, false },
    { &TFMMain::acLoadListFromFile, "acLoadListFromFile", "PlayList", "Load From File",
        "Load From File", -1, 0, false, false },
    { &TFMMain::acDonate, "acDonate", "Help", "Donate ...", "", -1, 0, false, false },
    { &TFMMain::acWhatsNew, "acWhatsNew", "Help", "What's New ...", "", -1, 0, false, false },
    { &TFMMain::acDVD, "acDVD", "DVD", "&DVD", "DVD", -1, 0, false, false },
    { &TFMMain::acDVDPlayNextCapter, "acDVDPlayNextCapter", "DVD", "Play Next Capter",
        "Play Next Capter", -1, 0, false, false },
    { &TFMMain::acDVDPlayPrevCapter, "acDVDPlayPrevCapter", "DVD", "Play Previous Capter",
        "Play Previous Capter", -1, 0, false, false },
    { &TFMMain::acDVDPlayTitleMenu, "acDVDPlayTitleMenu", "DVD", "Title Menu", "Title Menu", -1, 0,
        false, false },
    { &TFMMain::acDVDPlayRootMenu, "acDVDPlayRootMenu", "DVD", "Root Menu", "Root Menu", -1, 0,
        false, false },
    { &TFMMain::acTakeSnapshot, "acTakeSnapshot", "View", "Take Snapshot", "Take Snapshot", 8,
        24659, false, false },
    { &TFMMain::acDVDPlaySubpictureMenu, "acDVDPlaySubpictureMenu", "DVD", "Subpicture Menu",
        "Subpicture Menu", -1, 0, false, false },
    { &TFMMain::acDVDPlayAudioMenu, "acDVDPlayAudioMenu", "DVD", "Audio Menu", "Audio Menu", -1, 0,
        false, false },
    { &TFMMain::acDVDPlayAngleMenu, "acDVDPlayAngleMenu", "DVD", "Angle Menu", "Angle Menu", -1, 0,
        false, false },
    { &TFMMain::acDVDPlayChapterMenu, "acDVDPlayChapterMenu", "DVD", "Chapter Menu", "Chapter Menu",
        -1, 0, false, false },
    { &TFMMain::acOpenSubtitleFile, "acOpenSubtitleFile", "Tracks", "Open Subtitle File ...",
        "Open Subtitle File ...", -1, 24655, false, false },
    { &TFMMain::acNextAudioTrack, "acNextAudioTrack", "Tracks", "Next Audio Track",
        "Next Audio Track", -1, 24641, false, false },
    { &TFMMain::acNextSubtitle, "acNextSubtitle", "Tracks", "Next Subtitle", "Next Subtitle", -1,
        24660, false, false },
} };

// A camera for the snapshot command, which icon themes rarely carry at 16 px.
QIcon SnapshotIcon()
{
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels, so it has to be cleared before anything is painted over
    // it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(110, 110, 120));
    // The half-pixel coordinates centre the one-pixel pen on whole pixels, which keeps the
    // straight edges sharp under antialiasing.
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
    p.drawRect(QRectF(5.5, 2.5, 5, 2));
    p.setBrush(QColor(170, 210, 250));
    p.drawEllipse(QPointF(8, 9), 2.6, 2.6);
    return QIcon(pixmap);
}

} // namespace

// Turns a row's Image into an icon: 7, for instance, asks the theme for "media-seek-forward" and
// falls back to the style's own picture of that kind. Numbers outside the nine pictures give a
// null icon, which a QAction shows as no icon at all.
QIcon TFMMain::ImageListIcon(int index) const
{
    // The nine pictures of the image list, from the desktop's icon theme where it has them.
    struct Image {
        const char* Theme;
        QStyle::StandardPixmap Fallback;
    };
    static const Image images[] = {
        { "media-playback-start", QStyle::SP_MediaPlay },
        { "media-playback-pause", QStyle::SP_MediaPause },
        { "media-playback-stop", QStyle::SP_MediaStop },
        { "audio-volume-high", QStyle::SP_MediaVolume },
        { "audio-volume-muted", QStyle::SP_MediaVolumeMuted },
        { "help-about", QStyle::SP_MessageBoxInformation },
        { "media-seek-backward", QStyle::SP_MediaSeekBackward },
        { "media-seek-forward", QStyle::SP_MediaSeekForward },
    };
    // The ninth picture has no entry in images, so it must be answered before the range check,
    // which would turn it away. An entry added to images needs that check's upper bound, now the
    // last index 7, moved along with it.
    if (index == 8)
        return QIcon::fromTheme(QStringLiteral("camera-photo"), SnapshotIcon());
    if (index < 0 || index > 7)
        return {};
    return QIcon::fromTheme(
        QString::fromLatin1(images[index].Theme), style()->standardIcon(images[index].Fallback));
}

// Sets an action's shortcut in both of its forms: the stored code, which ActionShortCut reads
// back, and the key sequences Qt matches. Calling setShortcuts directly on an action would leave
// the two out of step.
void TFMMain::SetActionShortCut(QAction* action, std::uint16_t shortCut)
{
    action->setProperty("qmShortCut", shortCut);
    QList<QKeySequence> keys;
    const QKeySequence sequence = ShortCutToKeySequence(shortCut);
    if (!sequence.isEmpty()) {
        const QKeyCombination key = sequence[0];
        // The modifiers without the keypad flag are the base from which the extra sequences below
        // are built.
        const Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
        // The first sequence is the one menus show.
        keys << sequence;
        // On X11 Qt matches shortcuts against keys without the keypad modifier, so a keypad key
        // is also bound as the same key without it.
        if (key.keyboardModifiers().testFlag(Qt::KeypadModifier))
            keys << QKeySequence(QKeyCombination(modifiers, key.key()));
        // Enter on the keypad is the same key as Enter.
        if ((shortCut & 0xFF) == 0x0D)
            keys << QKeySequence(QKeyCombination(modifiers | Qt::KeypadModifier, Qt::Key_Enter))
                 << QKeySequence(QKeyCombination(modifiers, Qt::Key_Enter));
    }
    // This replaces the whole earlier list. When the code gave no sequence the list is empty, and
    // the action loses the keys it had.
    action->setShortcuts(keys);
}

// Gives back the code last passed to SetActionShortCut. An action that never had one yields 0,
// because an absent property converts to 0.
std::uint16_t TFMMain::ActionShortCut(const QAction* action)
{
    return static_cast<std::uint16_t>(action->property("qmShortCut").toUInt());
}

// Builds the actions first, since the menus, tool bars and buttons further down take them from the
// window's fields. The tool bars TBBManage and TBMute and the panel PnlPLNav with its layout must
// already exist.
void TFMMain::CreateActions()
{
    for (const ActionRow& row : ActionTable) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(row.Name));
        action->setProperty("qmCategory", QString::fromLatin1(row.Category));
        action->setText(QString::fromLatin1(row.Caption));
        action->setToolTip(QString::fromLatin1(row.Hint));
        action->setStatusTip(QString::fromLatin1(row.Hint));
        action->setIcon(ImageListIcon(row.Image));
        // Checkable comes before checked, because the check state means nothing on an action that
        // cannot be checked. No handler is connected yet, so setting the state here runs no
        // command.
        action->setCheckable(row.Checkable);
        action->setChecked(row.Checked);
        // Shortcuts work wherever the focus is in the window: the video panel, the play-list.
        action->setShortcutContext(Qt::WindowShortcut);
        SetActionShortCut(action, row.ShortCut);
        // Kept apart from qmShortCut, which each later call of SetActionShortCut overwrites, so
        // the table's own value stays readable on the action.
        action->setProperty("qmDefaultShortCut", row.ShortCut);
        // Qt matches a shortcut only for an action that has been added to a widget. Some commands,
        // such as acVBUp and acVBDown, are put in none of the menus or tool bars below and get
        // their keys through the window alone.
        addAction(action);
        this->*row.Field = action;
    }

    auto* MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // The new menu gets the menu bar as its parent because QMenuBar::addMenu does not take
    // ownership of a menu passed to it. The menu and the action that stands for it in the bar
    // carry the same name.
    auto addMenu = [&](const char* name, const QString& caption) {
        QMenu* menu = new TQmMenu(caption, MainMenu);
        MainMenu->addMenu(menu);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    // As with addMenu, ownership comes from the parent given to the constructor, here the menu
    // above.
    auto subMenu = [](QMenu* parent, const char* name, const QString& caption) {
        QMenu* menu = new TQmMenu(caption, parent);
        parent->addMenu(menu);
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };

    miFile = addMenu("miFile", QStringLiteral("&File"));
    miFile->addActions({ acOpenFile, acOpenDVD, acClose });
    miFile->addSeparator();
    miFile->addAction(acProperties);

    miPlayGroup = addMenu("miPlayGroup", QStringLiteral("&Play"));
    miPlayGroup->addActions({ acPlay, acPause, acStop, acPlayPause });
    miPlayGroup->addSeparator();
    // Filled while a file is open (MainFMTracks.cpp).
    miTracks = subMenu(miPlayGroup, "miTracks", QStringLiteral("Tracks"));

    miDVD = addMenu("miDVD", acDVD->text());
    miDVD->addActions({ acDVDPlayNextCapter, acDVDPlayPrevCapter });
    miTitles = subMenu(miDVD, "miTitles", QStringLiteral("Titles"));
    miDVD->addSeparator();
    miAudioLang = subMenu(miDVD, "miAudioLang", QStringLiteral("Audio Language"));
    miSubtitleLang = subMenu(miDVD, "miSubtitleLang", QStringLiteral("Subtitle Language"));
    miVideoAngles = subMenu(miDVD, "miVideoAngles", QStringLiteral("Video Angle"));
    miDVD->addSeparator();
    miDVD->addActions({ acDVDPlayTitleMenu, acDVDPlayRootMenu, acDVDPlaySubpictureMenu,
        acDVDPlayAudioMenu, acDVDPlayAngleMenu, acDVDPlayChapterMenu });
    // The whole menu follows its action.
    connect(acDVD, &QAction::changed, miDVD, [this] {
        // acDVD is not an entry of any menu here; it stands for the menu as a whole. When
        // UpdateActions disables it, changed fires and the menu goes grey, and a new text on the
        // action becomes the menu's title.
        miDVD->setEnabled(acDVD->isEnabled());
        miDVD->setTitle(acDVD->text());
    });

    miView = addMenu("miView", QStringLiteral("&View"));
    miView->addActions(
        { acShowStatusPanel, acShowControlPanel, acShowNavigatorBar, acShowPlayList });
    miView->addSeparator();
    miView->addAction(acFullScreen);
    miView->addSeparator();
    miView->addAction(acTakeSnapshot);
    miView->addSeparator();
    miView->addAction(acColorControl);
    miView->addSeparator();
    miView->addAction(acOptions);

    miHelp = addMenu("miHelp", QStringLiteral("&Help"));
    miHelp->addActions({ acAbout, acWhatsNew });
    miHelp->addSeparator();
    miHelp->addAction(acDonate);

    PMPlayList = new TQmMenu(this);
    PMPlayList->setObjectName(QStringLiteral("PMPlayList"));
    PMPlayList->addAction(acAddFileToList);
    PMPlayList->addSeparator();
    PMPlayList->addActions({ acLoadListFromFile, acSaveListToFile });
    PMPlayList->addSeparator();
    PMPlayList->addAction(acClearPlayList);
    PMPlayList->addSeparator();
    PMPlayList->addAction(acSortList);

    // Needs a plain action, for which QToolBar makes a QToolButton of its own. For a separator or
    // a QWidgetAction the cast could give null, and the result is used without a test.
    auto toolButton = [](QToolBar* bar, QAction* action, const char* name) {
        bar->addAction(action);
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        return button;
    };
    TBBPlayPause = toolButton(TBBManage, acPlay, "TBBPlayPause");
    TBBStop = toolButton(TBBManage, acStop, "TBBStop");
    TBBManage->addSeparator();
    toolButton(TBBManage, acSeekBW, "TBBSeekBW");
    toolButton(TBBManage, acSeekFW, "TBBSeekFW");
    toolButton(TBMute, acMute, "TBBMute");

    // The default action gives the button its hint, enabled state and command. The arrow serves as
    // its picture, since both play-list actions have Image -1 and so no icon.
    const auto arrowButton = [this](QAction* action, Qt::ArrowType arrow, const char* name) {
        auto* button = new QToolButton(PnlPLNav);
        button->setObjectName(QString::fromLatin1(name));
        button->setDefaultAction(action);
        button->setArrowType(arrow);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setFixedSize(19, 19);
        PnlPLNav->layout()->addWidget(button);
    };
    arrowButton(acPLItemUp, Qt::UpArrow, "SBPLUp");
    arrowButton(acPLItemDown, Qt::DownArrow, "SBPLDown");
    // The cast is unchecked, so PnlPLNav must have a QVBoxLayout. The stretch takes up the
    // remaining height and keeps the buttons together above it.
    static_cast<QVBoxLayout*>(PnlPLNav->layout())->addStretch(1);

    // The enabling rules run whenever the event loop is about to wait, and before a menu opens.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
        &TFMMain::UpdateActions);
    // The submenus need no connection of their own: each opens from one of these menus, whose
    // opening has already refreshed the actions.
    for (QMenu* menu : { miFile, miPlayGroup, miDVD, miView, miHelp, PMPlayList })
        connect(menu, &QMenu::aboutToShow, this, &TFMMain::UpdateActions);
}

// Connects a command to its handler, run through QmGuard; the checked argument of triggered is
// dropped. The handler is moved into the connection, which ends with the window. A second call for
// the same action adds a handler and does not replace the first.
void TFMMain::Bind(QAction* action, std::function<void()> handler)
{
    connect(
        action, &QAction::triggered, this, [handler = std::move(handler)] { QmGuard(handler); });
}

// Brings the shortcut list and the actions together: a command without an entry gets one from its
// action, an existing entry keeps its own shortcut, and ApplyShortCuts then puts the result on the
// actions.
void TFMMain::InitShortCuts()
{
    for (const ActionRow& row : ActionTable) {
        QAction* action = this->*row.Field;
        const int index = ShortCuts->IndexOf(action->objectName());
        // A negative index means the list has no entry for this command yet. The new one goes
        // behind those already there, so in ApplyShortCuts it gives way to them when both want the
        // same key.
        if (index < 0) {
            auto entry = std::make_unique<TQmShortCut>();
            entry->Name = action->objectName();
            entry->Caption = action->text();
            entry->ShortCut = ActionShortCut(action);
            ShortCuts->Add(std::move(entry));
            continue;
        }
        TQmShortCut* entry = ShortCuts->Items(index);
        entry->Caption = action->text();
        // A stored 0 counts as unset and takes the action's current code: acMute gets 16461 on the
        // first run. acOptions has 0 in the table too and stays without a key.
        if (entry->ShortCut == 0)
            entry->ShortCut = ActionShortCut(action);
    }
    ApplyShortCuts();
}

// The outer loop runs over the list and not over the table, because the list's order decides who
// keeps a shared key. An entry that names no action is passed over and does not use up its key, as
// a key is claimed only after a match.
void TFMMain::ApplyShortCuts()
{
    // Qt fires neither of two commands that share a key: the first in the list's order keeps it,
    // the later ones go without.
    std::set<std::uint16_t> taken;
    for (int i = 0; i < ShortCuts->Count(); ++i) {
        const TQmShortCut* entry = ShortCuts->Items(i);
        for (const ActionRow& row : ActionTable) {
            QAction* action = this->*row.Field;
            if (action->objectName() != entry->Name)
                continue;
            // If two entries hold 16464, the first insert succeeds and the second reports a
            // duplicate, so the second action is given 0. Its entry keeps 16464. Zero is never
            // inserted, so many commands may be without a key.
            const bool free = entry->ShortCut == 0 || taken.insert(entry->ShortCut).second;
            SetActionShortCut(action, free ? entry->ShortCut : 0);
        }
    }
}

// Derives each state afresh from the player, the name label and the lists, so code that changes
// those need not report it here. It runs each time the event loop goes idle and must stay quick;
// setting a state an action already has changes nothing.
void TFMMain::UpdateActions()
{
    const bool exists = Player != nullptr;
    const bool open = IsOpen();
    // Whether an item is shown and whether it is open are separate questions: opening and closing
    // go by the name label, the playing commands by IsOpen().
    const bool itemShown = !LblFileName->text().isEmpty();
    const int state = exists ? Player->GetState() : psClosed;

    // A shown item has to be closed before another is opened by command. In full screen acClose is
    // off as well, so with an item shown neither opening nor closing is offered until full screen
    // is left.
    acOpenFile->setEnabled(!itemShown);
    acOpenDVD->setEnabled(!itemShown);
    acClose->setEnabled(itemShown && !acFullScreen->isChecked());
    acProperties->setEnabled(acClose->isEnabled());
    for (QAction* action : { acPlay, acPause, acStop, acMute, acPlayPause })
        action->setEnabled(open);
    SeekBar->setEnabled(open);
    // Full screen can always be left, also when what it showed could not be opened.
    acFullScreen->setEnabled(open || acFullScreen->isChecked());
    acOptions->setEnabled(!open);
    for (QAction* action : { acVBUp, acVBDown, acSeekFW, acSeekBW })
        action->setEnabled(exists);
    // The volume can be moved only while acMute is checked, which is how the table starts it.
    VolumeBar->setEnabled(exists && acMute->isChecked());
    // currentRow is -1 when no item is current, which turns both moves off. In a list of three,
    // row 0 can only go down, row 1 both ways and row 2 only up.
    const int selected = LBPlayList->currentRow();
    acPLItemUp->setEnabled(selected > 0);
    acPLItemDown->setEnabled(selected >= 0 && selected < LBPlayList->count() - 1);
    acColorControl->setEnabled(exists);
    // dynamic_cast of a null pointer gives null, so the case without a player ends as false here
    // too. The state of acDVD set from this value also carries over to the whole DVD menu.
    const bool dvdPlaying = dynamic_cast<TQmCustomDVDPlayer*>(Player.get()) && state == psPlaying;
    for (QAction* action :
        { acDVD, acDVDPlayNextCapter, acDVDPlayPrevCapter, acDVDPlayTitleMenu, acDVDPlayRootMenu,
            acDVDPlaySubpictureMenu, acDVDPlayAudioMenu, acDVDPlayAngleMenu, acDVDPlayChapterMenu })
        action->setEnabled(dvdPlaying);
    acTakeSnapshot->setEnabled(exists && (state == psPlaying || state == psPaused));
    // The pointer may be null, so the lines below test it before they ask the player about video.
    TQmCustomMDAPlayer* file = FilePlayer();
    miTracks->menuAction()->setEnabled(file);
    acOpenSubtitleFile->setEnabled(file && file->HasVideo());
    // With a single audio track there is no other to change to, so this needs two; for subtitles
    // one track is enough.
    acNextAudioTrack->setEnabled(file && TrackCount[tkAudio] > 1);
    acNextSubtitle->setEnabled(file && TrackCount[tkSubtitle] > 0);
}
