// The DVD menus of the main window: titles with their chapters, audio and subtitle languages,
// angles, kept in step with the player's events; the DVD commands and the pointer on the video
// panel over the disc's menus.
#include "app/MainFM.h"
#include "controls/QmGuard.h"
#include "engine/QmBaseMedia.h"
#include "engine/QmDVDNavigator.h"
#include "i18n/LngMgr.h"
#include "i18n/QmFormat.h"

#include <QAction>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>

namespace {

// Negative tags mark entries that are not streams. Stream items carry their index from 0 up, so a
// test for Tag(item) >= 0 picks out just those.
constexpr int SubtitleDisabledTag = -2;
constexpr int SeparatorTag = -1;

// An item without data reads as 0, the same as the tag of the first stream.
int Tag(const QAction* item) { return item->data().toInt(); }

// The menu is the item's parent and so owns it. The items belong to no action group, so the
// Check... methods must clear the other marks themselves.
QAction* NewItem(QMenu* menu, const QString& caption, int tag)
{
    auto* item = new QAction(caption, menu);
    item->setData(tag);
    item->setCheckable(true);
    menu->addAction(item);
    return item;
}

// The menu's item at a place, reused with a new caption and tag, or appended by make when the
// menu has none there yet. The language and angle lists are refreshed while the disc plays, maybe
// while they are open: kept items keep the menu as it is under the pointer.
template <typename Make>
QAction* PlaceItem(QMenu* menu, qsizetype index, const QString& caption, int tag, Make make)
{
    // Callers must fill the places from 0 up without gaps, because make appends at the end. A
    // reused item keeps the handler connected when it was made, so handlers read the tag at the
    // click and do not capture a number.
    const QList<QAction*> items = menu->actions();
    QAction* item = index < items.size() ? items[index] : make();
    item->setText(caption);
    item->setData(tag);
    // A reused item would otherwise keep the mark and the enabled state of its former entry.
    // setChecked does not emit triggered, so no click handler runs.
    item->setChecked(false);
    item->setEnabled(true);
    return item;
}

// Removes and frees the menu's items from a place on.
void TrimMenu(QMenu* menu, qsizetype count)
{
    // actions() returns a copy, so the loop is not disturbed as deleted actions leave the menu.
    // With five items and a count of 2, places 2, 3 and 4 go.
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = count; i < items.size(); ++i)
        delete items[i];
}

// Removes the menu's generated items, freeing them with their chapter lists.
void ClearMenu(QMenu* menu)
{
    const QList<QAction*> items = menu->actions();
    for (QAction* item : items) {
        menu->removeAction(item);
        // The action of a submenu belongs to that submenu, so deleting the submenu frees both.
        // Items owned by someone else are only taken out of the menu.
        if (QMenu* sub = item->menu(); sub && sub->parent() == menu)
            delete sub;
        else if (item->parent() == menu)
            delete item;
    }
}

// The English name of a language the player reports; empty for a code no one can name.
QString LanguageName(int language)
{
    // An unknown code and the C locale both give an empty name. Such an item still appears in its
    // menu, but SelectMenuItemByCaption passes over empty captions.
    const QString code = LanguageIdToCode(language);
    const QLocale::Language name
        = code.isEmpty() ? QLocale::AnyLanguage : QLocale::codeToLanguage(code);
    return name == QLocale::AnyLanguage || name == QLocale::C ? QString()
                                                              : QLocale::languageToString(name);
}

// Looks up the caption by key, with text as the English default, then fills in the number: "Title
// %d" with 3 becomes "Title 3".
QString Numbered(const char* key, const char* text, int number)
{
    return QmFormat(Translate(QString::fromLatin1(key), QString::fromLatin1(text)), { number });
}

TQmCustomDVDPlayer* AsDVDPlayer(const std::unique_ptr<TQmCustomPlayer>& player)
{
    return dynamic_cast<TQmCustomDVDPlayer*>(player.get());
}

} // namespace

// The click handlers ask this first. True also means that the player is a DVD player, so they use
// the result of AsDVDPlayer without a further test.
bool TFMMain::DVDPlaying() const { return AsDVDPlayer(Player) && Player->GetState() == psPlaying; }

// The old items go first, so without a DVD player the menu ends up empty. Titles count from 1, and
// each item's tag is its title number.
void TFMMain::BuildTitleMenu()
{
    ClearMenu(miTitles);
    TQmCustomDVDPlayer* dvd = AsDVDPlayer(Player);
    if (!dvd)
        return;
    for (int t = 1; t <= dvd->GetTitleCount(); ++t) {
        const QString caption = Numbered("S_CAP_TITLE_NUM", "Title %d", t);
        // A title without chapters has no list to open.
        QAction* item = dvd->GetChapterCount(t) > 0 ? miTitles->addMenu(caption)->menuAction()
                                                    : miTitles->addAction(caption);
        item->setData(t);
        item->setCheckable(true);
        // Choosing a title without chapters plays nothing: its check mark stays as it was.
        if (!item->menu())
            connect(item, &QAction::triggered, item,
                [item](bool checked) { item->setChecked(!checked); });
        BuildChapterMenu(item);
    }
}

// Fills the submenu of one title item. An item without a submenu, made for a title without
// chapters, is left as it is.
void TFMMain::BuildChapterMenu(QAction* titleItem)
{
    QMenu* chapters = titleItem->menu();
    if (!chapters)
        return;
    ClearMenu(chapters);
    TQmCustomDVDPlayer* dvd = AsDVDPlayer(Player);
    if (!dvd)
        return;
    for (int c = 1; c <= dvd->GetChapterCount(Tag(titleItem)); ++c) {
        QAction* item = NewItem(chapters, Numbered("S_CAP_CHAPTER_NUM", "Chapter %d", c), c);
        connect(item, &QAction::triggered, this,
            [this, item] { QmGuard([this, item] { miChapterItemClick(item); }); });
    }
}

// Marks one title and clears the chapter marks below the others. Chapters count from 1, so asking
// for chapter 0 matches none and unchecks the list. A title of 0 likewise leaves no title marked.
void TFMMain::CheckTitleItem(int title)
{
    for (QAction* item : miTitles->actions()) {
        item->setChecked(Tag(item) == title);
        if (!item->isChecked())
            CheckChapterItem(item, 0);
    }
}

void TFMMain::CheckChapterItem(QAction* titleItem, int chapter)
{
    if (!titleItem || !titleItem->menu())
        return;
    for (QAction* item : titleItem->menu()->actions())
        item->setChecked(Tag(item) == chapter);
}

// Returns null when no item has that number; CheckChapterItem accepts null and does nothing.
QAction* TFMMain::FindTitleItem(int title) const
{
    for (QAction* item : miTitles->actions()) {
        if (Tag(item) == title)
            return item;
    }
    return nullptr;
}

void TFMMain::miChapterItemClick(QAction* item)
{
    if (!DVDPlaying())
        return;
    auto* dvd = AsDVDPlayer(Player);
    // The item's parent is its chapter menu, and that menu's action is the title item. Chapter 5
    // below title 2 therefore plays as PlayChapterInTitle(2, 5).
    const auto* chapters = qobject_cast<QMenu*>(item->parent());
    QAction* title = chapters ? chapters->menuAction() : nullptr;
    if (title)
        dvd->PlayChapterInTitle(Tag(title), Tag(item));
    else
        dvd->PlayChapter(Tag(item));
    // Triggering a checkable item has already flipped its mark, so the marks are set afresh from
    // the tags. CheckTitleItem then clears those left in other titles.
    CheckChapterItem(title, Tag(item));
    if (title)
        CheckTitleItem(Tag(title));
}

// Also serves to empty the menu: without a DVD player the count is 0 and TrimMenu removes each
// item.
void TFMMain::BuildAudioLangMenu()
{
    TQmCustomDVDPlayer* dvd = AsDVDPlayer(Player);
    const int count = dvd ? dvd->GetAudioStreamCount() : 0;
    for (int i = 0; i < count; ++i) {
        PlaceItem(miAudioLang, i, LanguageName(dvd->GetAudioLanguage(i)), i, [this] {
            QAction* item = NewItem(miAudioLang, QString(), 0);
            connect(item, &QAction::triggered, this,
                [this, item] { QmGuard([this, item] { miAudioLangItemClick(item); }); });
            return item;
        });
    }
    TrimMenu(miAudioLang, count);
    if (!dvd)
        return;
    // The mark goes to the current stream first. If a stream has the system's language, the next
    // line then triggers its item, which selects that stream and moves the mark while the disc is
    // playing.
    CheckAudioLangItem(dvd->GetCurrentAudioStream());
    SelectMenuItemByCaption(miAudioLang, SystemLanguageName);
}

void TFMMain::CheckAudioLangItem(int stream)
{
    if (!AsDVDPlayer(Player))
        return;
    for (QAction* item : miAudioLang->actions())
        item->setChecked(Tag(item) == stream);
}

void TFMMain::miAudioLangItemClick(QAction* item)
{
    if (!DVDPlaying())
        return;
    AsDVDPlayer(Player)->SelectAudioStream(Tag(item));
    CheckAudioLangItem(Tag(item));
}

// The layout is fixed: place 0 turns subtitles off, place 1 is the separator, and stream i stands
// at place 2 + i. Three streams make five entries.
void TFMMain::BuildSubtitleLangMenu()
{
    TQmCustomDVDPlayer* dvd = AsDVDPlayer(Player);
    if (!dvd) {
        TrimMenu(miSubtitleLang, 0);
        return;
    }
    PlaceItem(miSubtitleLang, 0,
        Translate(QStringLiteral("S_CAP_SUBTITLE_DISABLED"), QStringLiteral("Disabled")),
        SubtitleDisabledTag, [this] {
            QAction* disabled = NewItem(miSubtitleLang, QString(), 0);
            // Triggering flips the check first: it was checked (subtitles off) when it is not
            // now.
            connect(disabled, &QAction::triggered, this, [this](bool checked) {
                QmGuard([this, checked] { miSubtitleLangDisabledClick(!checked); });
            });
            return disabled;
        });
    // The separator needs a tag of its own: without data it would read as 0 and be taken for the
    // first stream.
    PlaceItem(miSubtitleLang, 1, QString(), SeparatorTag,
        [this] { return miSubtitleLang->addSeparator(); });
    const int count = dvd->GetSubpictureStreamCount();
    for (int i = 0; i < count; ++i) {
        PlaceItem(miSubtitleLang, 2 + i, LanguageName(dvd->GetSubpictureLanguage(i)), i, [this] {
            QAction* item = NewItem(miSubtitleLang, QString(), 0);
            connect(item, &QAction::triggered, this,
                [this, item] { QmGuard([this, item] { miSubtitleLangItemClick(item); }); });
            return item;
        });
    }
    TrimMenu(miSubtitleLang, 2 + count);
    // Must come before the choice by language below: with subtitles off the language items are
    // disabled, and triggering a disabled item does nothing.
    UpdateSubtitleLangState();
    CheckSubtitleLangItem(dvd->GetCurrentSubpictureStream());
    SelectMenuItemByCaption(miSubtitleLang, SystemLanguageName);
}

void TFMMain::CheckSubtitleLangItem(int stream)
{
    if (!AsDVDPlayer(Player))
        return;
    for (QAction* item : miSubtitleLang->actions()) {
        // Passes over the separator and the entry that turns subtitles off, whose mark is
        // UpdateSubtitleLangState's business.
        if (Tag(item) >= 0)
            item->setChecked(Tag(item) == stream);
    }
}

// Copies the player's subtitle state into the menu: while subtitles are off, the languages cannot
// be chosen and the entry that disables them is checked.
void TFMMain::UpdateSubtitleLangState()
{
    TQmCustomDVDPlayer* dvd = AsDVDPlayer(Player);
    const bool disabled = dvd && dvd->IsSubpictureDisabled();
    for (QAction* item : miSubtitleLang->actions()) {
        if (Tag(item) >= 0)
            item->setEnabled(!disabled);
        else if (Tag(item) == SubtitleDisabledTag)
            item->setChecked(disabled);
    }
}

void TFMMain::miSubtitleLangItemClick(QAction* item)
{
    if (!DVDPlaying())
        return;
    AsDVDPlayer(Player)->SelectSubpictureStream(Tag(item));
    CheckSubtitleLangItem(Tag(item));
}

void TFMMain::miSubtitleLangDisabledClick(bool wasChecked)
{
    if (!DVDPlaying()) {
        // Qt has already flipped the mark, and as the click changes nothing, this sets it back to
        // what the player reports.
        UpdateSubtitleLangState();
        return;
    }
    // Checked means subtitles off: the click turns them on, and the other way round.
    AsDVDPlayer(Player)->SetSubpictureState(!wasChecked);
    UpdateSubtitleLangState();
}

// Angles count from 1 and menu places from 0, so angle 3 stands at place 2 with tag 3. Without a
// DVD player the count is 0 and the menu is emptied.
void TFMMain::BuildAngleMenu()
{
    TQmCustomDVDPlayer* dvd = AsDVDPlayer(Player);
    const int count = dvd ? dvd->GetAngleCount() : 0;
    for (int a = 1; a <= count; ++a) {
        PlaceItem(miVideoAngles, a - 1, Numbered("S_CAP_ANGLE_NUM", "Angle %d", a), a, [this] {
            QAction* item = NewItem(miVideoAngles, QString(), 0);
            connect(item, &QAction::triggered, this,
                [this, item] { QmGuard([this, item] { miAngleItemClick(item); }); });
            return item;
        });
    }
    TrimMenu(miVideoAngles, count);
}

void TFMMain::CheckAngleItem(int angle)
{
    for (QAction* item : miVideoAngles->actions())
        item->setChecked(Tag(item) == angle);
}

void TFMMain::miAngleItemClick(QAction* item)
{
    if (!DVDPlaying())
        return;
    AsDVDPlayer(Player)->SelectAngle(Tag(item));
    CheckAngleItem(Tag(item));
}

// Triggers the first item with this caption, ignoring case, so its click handler runs just as for
// a user's choice. The search ends there, so a second stream in the same language does not
// override the first.
void TFMMain::SelectMenuItemByCaption(QMenu* menu, const QString& caption)
{
    for (QAction* item : menu->actions()) {
        if (Tag(item) >= 0 && !item->text().isEmpty()
            && item->text().compare(caption, Qt::CaseInsensitive) == 0) {
            // As if chosen: a disabled item does nothing.
            item->trigger();
            return;
        }
    }
}

// The language menus are built again because their streams belong to the title now playing.
void TFMMain::DVDTitleChanged(int title)
{
    CheckTitleItem(title);
    BuildAudioLangMenu();
    if (DVDPlaying()) {
        // Subtitles are turned off at each change of title while the disc is playing, even if they
        // were on in the title before.
        AsDVDPlayer(Player)->SetSubpictureState(false);
        UpdateSubtitleLangState();
    }
    SelectMenuItemByCaption(miSubtitleLang, SystemLanguageName);
    BuildSubtitleLangMenu();
}

// Brings the menus in step with the disc's events. The title and the chapter arrive in param1, the
// angle in param2; other codes are ignored.
void TFMMain::DVDGraphEvent(int code, int param1, int param2)
{
    switch (code) {
    case EC_DVD_TITLE_CHANGE:
        DVDTitleChanged(param1);
        break;
    case EC_DVD_CHAPTER_START:
        // The chapter belongs to the title playing now: its title carries the one title check,
        // and no other title keeps a chapter check.
        if (TQmCustomDVDPlayer* dvd = AsDVDPlayer(Player)) {
            const int title = dvd->GetCurrentTitle();
            CheckTitleItem(title);
            CheckChapterItem(FindTitleItem(title), param1);
        }
        break;
    case EC_DVD_ANGLE_CHANGE:
        CheckAngleItem(param2);
        break;
    case EC_DVD_ANGLES_AVAILABLE:
        BuildAngleMenu();
        break;
    default:
        break;
    }
}

void TFMMain::PnlVideoMouseMove(int x, int y)
{
    if (DVDPlaying())
        AsDVDPlayer(Player)->SelectAtPosition(QPoint(x, y));
}

void TFMMain::PnlVideoMouseUp(Qt::MouseButton button, int x, int y)
{
    if (DVDPlaying() && button == Qt::LeftButton)
        AsDVDPlayer(Player)->ActivateAtPosition(QPoint(x, y));
}

void TFMMain::VideoPanelMouseEvent(QEvent* event)
{
    // Only these two types pass, and both are mouse events, which makes the cast below valid. A
    // press does nothing: a menu button is activated on release.
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonRelease)
        return;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const Qt::MouseButton button = mouse->button();
    const bool moved = event->type() == QEvent::MouseMove;
    QmGuard([&] {
        if (moved)
            PnlVideoMouseMove(at.x(), at.y());
        else
            PnlVideoMouseUp(button, at.x(), at.y());
    });
}

// Returns whether the key belongs to the disc's menu. With act false the caller only asks and
// nothing is pressed; with act true the key is carried out as well. The keypad flag is ignored,
// while a key with another modifier is left alone.
bool TFMMain::DVDMenuKey(const QKeyEvent* key, bool act)
{
    // Outside a title the disc shows one of its menus.
    if (!DVDPlaying() || AsDVDPlayer(Player)->GetCurrentTitle() != 0
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Stays 0 for Enter, which activates the selected button. The arrows give 1 to 4, so Left
    // passes 3 to SelectRelativeButton.
    int direction = 0;
    switch (key->key()) {
    case Qt::Key_Up:
        direction = 1;
        break;
    case Qt::Key_Down:
        direction = 2;
        break;
    case Qt::Key_Left:
        direction = 3;
        break;
    case Qt::Key_Right:
        direction = 4;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        break;
    default:
        return false;
    }
    if (act) {
        if (direction == 0)
            AsDVDPlayer(Player)->ActivateButton();
        else
            AsDVDPlayer(Player)->SelectRelativeButton(direction);
    }
    return true;
}

void TFMMain::ConnectDVDCommands()
{
    // Makes a handler from a player method. The player is looked up when the command runs, not
    // when it is bound, because Player can change in between; without a DVD player the command
    // does nothing.
    const auto dvd = [this](void (TQmCustomDVDPlayer::*operation)()) {
        return [this, operation] {
            if (TQmCustomDVDPlayer* player = AsDVDPlayer(Player))
                (player->*operation)();
        };
    };
    Bind(acDVDPlayNextCapter, dvd(&TQmCustomDVDPlayer::PlayNextChapter));
    Bind(acDVDPlayPrevCapter, dvd(&TQmCustomDVDPlayer::PlayPrevChapter));
    Bind(acDVDPlayTitleMenu, dvd(&TQmCustomDVDPlayer::ShowTitleMenu));
    Bind(acDVDPlayRootMenu, dvd(&TQmCustomDVDPlayer::ShowRootMenu));
    Bind(acDVDPlaySubpictureMenu, dvd(&TQmCustomDVDPlayer::ShowSubpictureMenu));
    Bind(acDVDPlayAudioMenu, dvd(&TQmCustomDVDPlayer::ShowAudioMenu));
    Bind(acDVDPlayAngleMenu, dvd(&TQmCustomDVDPlayer::ShowAngleMenu));
    Bind(acDVDPlayChapterMenu, dvd(&TQmCustomDVDPlayer::ShowChapterMenu));
    // The disc's buttons follow the pointer, also without a button pressed.
    PnlVideo->setMouseTracking(true);
}
