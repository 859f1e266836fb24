// The DVD menus of the main window on the test disc, driven as a user does: menu items, the
// DVD commands, clicks on the picture; checked against what the player, the picture and the
// sound then do.
#include "app/MainFM.h"
#include "app/QmHandover.h"
#include "controls/QmGuard.h"
#include "engine/QmBaseMedia.h"
#include "engine/QmFilterGraph.h"
#include "settings/FilterSettings.h"
#include "settings/Settings.h"
#include "tests/app/WindowFixture.h"
#include "tests/engine/DVDTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace {

// Milliseconds. The waits return as soon as their condition holds, so a generous limit costs time
// only when a test fails.
constexpr int Timeout = 15000;
// The two boxes share their rows but not their columns (90 to 309 and 410 to 629), so one subtitle
// cannot count as the other.
const QRect FrenchBox(90, 385, 220, 30); // yellow subtitle of stream 0
const QRect EnglishBox(410, 385, 220, 30); // cyan subtitle of stream 1
constexpr unsigned Yellow = 0xffff00;
constexpr unsigned Cyan = 0x00ffff;

// Opens the test disc in the real main window and gives the tests their ways to look at it: the
// menus by caption, tag and check mark, the player by title and position, and the picture by the
// pixels on the screen.
class DVDMenuTest : public WindowFixture {
protected:
    // Returns with the title menu showing, which the player reports as title 0. The wait uses
    // Dvd() unchecked, so Open must have put a DVD player in place by then.
    void OpenDisc(TQmTestDisc disc = tdNtsc)
    {
        const QString item = TestDVDItem(disc);
        if (item.isEmpty())
            GTEST_SKIP() << "the test DVD cannot be made here";
        Open({ item });
        // The disc's first-play program takes it to its title menu.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Dvd()->GetCurrentTitle() == 0; }, Timeout));
    }

    // Null while the window holds another kind of player. The window owns the object, so the tests
    // ask anew each time and do not keep the pointer.
    TQmCustomDVDPlayer* Dvd() const
    {
        return dynamic_cast<TQmCustomDVDPlayer*>(Window->Player.get());
    }

    // Separators count as "-", so the subtitle list of title 1 has four entries: Disabled, -,
    // French, English.
    static QStringList Captions(const QMenu* menu)
    {
        QStringList captions;
        for (const QAction* item : menu->actions())
            captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return captions;
    }

    // Finds an item by the number in its data: titles and chapters count from 1, language streams
    // from 0, and -2 switches subtitles off. Separators are passed over because missing data reads
    // as 0 and would pass for stream 0. Null when nothing matches.
    static QAction* Item(const QMenu* menu, int tag)
    {
        for (QAction* item : menu->actions()) {
            if (!item->isSeparator() && item->data().toInt() == tag)
                return item;
        }
        return nullptr;
    }

    // Gives all checked captions, so comparing with a list of one also proves that nothing else is
    // checked.
    static QStringList Checked(const QMenu* menu)
    {
        QStringList checked;
        for (const QAction* item : menu->actions()) {
            if (item->isChecked())
                checked << item->text();
        }
        return checked;
    }

    // Goes through the title's submenu, since chapter numbers repeat from title to title. Null
    // when either level is missing.
    QAction* ChapterItem(int title, int chapter) const
    {
        QAction* titleItem = Item(Window->miTitles, title);
        return titleItem && titleItem->menu() ? Item(titleItem->menu(), chapter) : nullptr;
    }

    bool WaitForTitle(int title) const
    {
        return QTest::qWaitFor([&] { return Dvd()->GetCurrentTitle() == title; }, Timeout);
    }

    // The running time of the graph, ns; it goes on while a still shows.
    gint64 PipelinePosition() const
    {
        // The query goes to the navigator's parent, the container it runs in, rather than to the
        // navigator itself.
        const TQmFilter navigator
            = Window->Player->GetGraph()->FindFilterByName(QStringLiteral("DVD Navigator"));
        gint64 position = 0;
        // A missing navigator or a failed query gives 0, so a caller waiting for a later position
        // simply asks again.
        return navigator
                && gst_element_query_position(
                    GST_ELEMENT(GST_OBJECT_PARENT(navigator.Element())), GST_FORMAT_TIME, &position)
            ? position
            : 0;
    }

    // The pad comes with a reference that the caller must drop with gst_object_unref; null without
    // such a renderer.
    GstPad* RendererPad(const char* name) const
    {
        const TQmFilter renderer
            = Window->Player->GetGraph()->FindFilterByName(QString::fromLatin1(name));
        return renderer ? gst_element_get_static_pad(renderer.Element(), "sink") : nullptr;
    }

    // The light boxes (the buttons, white or highlighted yellow) of the title menu as the
    // screen shows window, top to bottom; empty until the menu's navy picture is drawn centred
    // in the window, as the picture is once the sink has caught up with the window's size.
    static QList<QRect> DrawnButtons(QWindow* window)
    {
        const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
        // Grows to the rectangle around all navy pixels: strong blue with hardly any red or green.
        QRect picture;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                if (pixel.blue() > 100 && pixel.red() < 40 && pixel.green() < 40)
                    picture |= QRect(x, y, 1, 1);
            }
        }
        // Two pixels of play allow for rounding when the spare room is odd. In a shot 900 wide, a
        // picture from 77 to 822 has margins of 77 and 77 and passes; one from 0 to 745 has 0 and
        // 154 and is refused.
        const auto centred = [](int before, int after) { return std::abs(before - after) <= 2; };
        if (picture.isEmpty() || !centred(picture.left(), shot.width() - 1 - picture.right())
            || !centred(picture.top(), shot.height() - 1 - picture.bottom()))
            return {};
        QList<QRect> boxes;
        QRect box;
        // Neighbouring rows with light pixels join into one box, and the first row without any
        // closes it. Boxes side by side would therefore merge; the menu's buttons stand one above
        // the other.
        for (int y = picture.top(); y <= picture.bottom(); ++y) {
            QRect row;
            for (int x = picture.left(); x <= picture.right(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                // White and yellow are both strong in red and green, so a button counts whether it
                // is highlighted or not; navy has neither.
                if (pixel.red() > 200 && pixel.green() > 200)
                    row |= QRect(x, y, 1, 1);
            }
            if (!row.isEmpty()) {
                box |= row;
            } else if (!box.isEmpty()) {
                boxes << box;
                box = {};
            }
        }
        return boxes;
    }

    // The window the picture is drawn in, inside the video panel where the player put it.
    QWindow* VideoWindow() const
    {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        Window->Player->GetVideoRect(left, top, width, height);
        // The player's window is known by its native parent, the video panel, and by having
        // exactly the rectangle the player reports. While a resize is under way the two can differ
        // and the result is null, so callers ask repeatedly.
        for (QWindow* window : QGuiApplication::allWindows()) {
            if (window->parent() && window->parent()->winId() == Window->PnlVideo->winId()
                && window->isVisible() && window->geometry() == QRect(left, top, width, height))
                return window;
        }
        return nullptr;
    }
};

// A renderer mode (the default renderer, the overlay, the windowless one) and a disc.
struct TDiscCase {
    // 0 to 2: stored as the VMRType setting and used by CaseName as an index into its names.
    int Mode;
    TQmTestDisc Disc;
};

// Test names may hold only letters, digits and underscores and must differ: mode 1 with the PAL
// disc becomes OverlayPal.
std::string CaseName(const testing::TestParamInfo<TDiscCase>& info)
{
    static const char* const modes[] = { "Default", "Overlay", "Windowless" };
    return std::string(modes[info.param.Mode]) + (info.param.Disc == tdPal ? "Pal" : "Ntsc");
}

// The menus and languages act alike whichever renderer shows the disc, NTSC or PAL.
class DVDMenuModeTest : public DVDMenuTest, public testing::WithParamInterface<TDiscCase> {
protected:
    // Hides the base method, so the tests of this class get the disc of their case. The renderer
    // is set first, so that it is in place when the disc opens.
    void OpenDisc()
    {
        FilterSettingsObj->VMRType = static_cast<quint8>(GetParam().Mode);
        DVDMenuTest::OpenDisc(GetParam().Disc);
    }
};

} // namespace

// Three renderers times two discs: each TEST_P of this class runs six times.
INSTANTIATE_TEST_SUITE_P(Renderers, DVDMenuModeTest,
    testing::Values(TDiscCase { 0, tdNtsc }, TDiscCase { 1, tdNtsc }, TDiscCase { 2, tdNtsc },
        TDiscCase { 0, tdPal }, TDiscCase { 1, tdPal }, TDiscCase { 2, tdPal }),
    CaseName);

TEST_P(DVDMenuModeTest, TitlesChaptersAndLanguagesOfTheDisc)
{
    // A language the disc does not have: the choice must then fall on the first stream, French,
    // for both sound and subtitles.
    Window->SystemLanguageName = QStringLiteral("Klingon");
    OpenDisc();
    EXPECT_EQ(Captions(Window->miTitles), QStringList({ "Title 1", "Title 2" }));
    EXPECT_EQ(Captions(Item(Window->miTitles, 1)->menu()),
        QStringList({ "Chapter 1", "Chapter 2", "Chapter 3", "Chapter 4" }));
    EXPECT_EQ(Captions(Item(Window->miTitles, 2)->menu()),
        QStringList({ "Chapter 1", "Chapter 2", "Chapter 3" }));
    // No title is checked before the first title change; the menu has no languages.
    EXPECT_TRUE(Checked(Window->miTitles).isEmpty());
    EXPECT_TRUE(Window->miAudioLang->actions().isEmpty());

    Trigger(ChapterItem(1, 1));
    // The language lists are filled only once title 1 plays, so the checks below wait for its two
    // audio streams.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Window->miAudioLang->actions().size() == 2; }, Timeout));
    EXPECT_EQ(Captions(Window->miAudioLang), QStringList({ "French", "English" }));
    EXPECT_EQ(
        Captions(Window->miSubtitleLang), QStringList({ "Disabled", "-", "French", "English" }));
    EXPECT_EQ(Checked(Window->miAudioLang), QStringList { "French" });
    EXPECT_EQ(Checked(Window->miSubtitleLang), QStringList { "French" });
    EXPECT_EQ(Captions(Window->miVideoAngles), QStringList { "Angle 1" });
}

// Follows the check marks through a choice in title 1, one in title 2 and a step to the next
// chapter.
TEST_F(DVDMenuTest, ChaptersChosenFromTheMenuPlayAndAreChecked)
{
    OpenDisc();
    Trigger(ChapterItem(1, 3));
    ASSERT_TRUE(WaitForTitle(1));
    EXPECT_EQ(Checked(Window->miTitles), QStringList { "Title 1" });
    EXPECT_EQ(Checked(Item(Window->miTitles, 1)->menu()), QStringList { "Chapter 3" });
    // The position shows that playback really started at chapter 3 and not at the beginning of the
    // title.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->Player->GetPosition() >= 11; }, Timeout));
    EXPECT_EQ(Dvd()->GetCurrentChapter(), 3);

    Trigger(ChapterItem(2, 2));
    ASSERT_TRUE(WaitForTitle(2));
    // The chapter is waited for on its own, as the title number can change before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dvd()->GetCurrentChapter() == 2; }, Timeout));
    EXPECT_GE(Window->Player->GetPosition(), 4);
    EXPECT_EQ(Checked(Window->miTitles), QStringList { "Title 2" });
    EXPECT_EQ(Checked(Item(Window->miTitles, 2)->menu()), QStringList { "Chapter 2" });
    // Leaving title 1 must also clear the mark on its chapter 3.
    EXPECT_TRUE(Checked(Item(Window->miTitles, 1)->menu()).isEmpty());

    // The chapter events keep the marks in step.
    Trigger("acDVDPlayNextCapter");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Checked(Item(Window->miTitles, 2)->menu()) == QStringList { "Chapter 3" }; },
        Timeout));
}

TEST_F(DVDMenuTest, AClickOnAMenuButtonStartsItsTitleAtAnyWindowSize)
{
    OpenDisc();
    struct TCase {
        QSize WindowSize;
        int Button; // 0: the upper one (title 1), 1: the lower one (title 2)
        int Title;
    };
    // A wide and a tall window scale and place the picture differently, and between them both
    // buttons are tried. A click that ignored the scaling would miss.
    for (const TCase& c : { TCase { { 900, 560 }, 1, 2 }, TCase { { 480, 720 }, 0, 1 } }) {
        Window->resize(c.WindowSize);
        QWindow* video = nullptr;
        QList<QRect> buttons;
        // Where the title menu's two buttons are drawn, as the screen shows them.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Both are captured by reference, so after the wait they hold the window and boxes
                // of the look that succeeded, and the click uses just those.
                video = VideoWindow();
                buttons = video ? DrawnButtons(video) : QList<QRect>();
                // The size is checked too, because the buttons drawn for the former size would
                // otherwise end the wait early.
                return Window->size() == c.WindowSize && buttons.size() == 2;
            },
            Timeout))
            << c.WindowSize.width() << "x" << c.WindowSize.height();
        const QPoint middle = buttons[c.Button].center();
        QTest::mouseMove(video, middle);
        QTest::mouseClick(video, Qt::LeftButton, {}, middle);
        ASSERT_TRUE(WaitForTitle(c.Title)) << c.WindowSize.width() << "x" << c.WindowSize.height();
        // Back to the menu, so that the next case finds its buttons again.
        Trigger("acDVDPlayTitleMenu");
        ASSERT_TRUE(WaitForTitle(0));
    }
}

TEST_F(DVDMenuTest, TheMenuAnswersTheArrowKeysAndEnter)
{
    OpenDisc();
    // The menu is drawn: its buttons take commands.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QWindow* video = VideoWindow();
            return video && DrawnButtons(video).size() == 2;
        },
        Timeout));
    // A further line in the focused list gives an arrow key somewhere to go, so a key that leaked
    // to the list would show as a changed row.
    Window->LBPlayList->addItem(QStringLiteral("/other.avi"));
    Window->LBPlayList->setFocus();
    const int row = Window->LBPlayList->currentRow();
    // From the upper button, Down, Up, Down ends on the lower one, which starts title 2. Losing
    // the Up or one Down would not all go unnoticed together with the Enter that follows.
    QTest::keyClick(Window, Qt::Key_Down);
    QTest::keyClick(Window, Qt::Key_Up);
    QTest::keyClick(Window, Qt::Key_Down);
    // Key_Enter is the key of the number pad; the main one is Key_Return.
    QTest::keyClick(Window, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(WaitForTitle(2));
    // The list kept its line: the keys went to the menu alone.
    EXPECT_EQ(Window->LBPlayList->currentRow(), row);
}

// Judges the choice by the sound itself: French is a tone of 440 Hz and English one of 880 Hz, far
// enough apart for a tolerance of 30.
TEST_P(DVDMenuModeTest, TheAudioChoiceChangesTheToneAndHoldsAcrossChapters)
{
    Window->SystemLanguageName = QStringLiteral("French");
    OpenDisc();
    GstPad* pad = RendererPad("Audio Renderer");
    ASSERT_TRUE(pad);
    TQmToneMeter meter(pad);
    // Drops the reference RendererPad returned; the renderer keeps its own pad alive.
    gst_object_unref(pad);
    Trigger(ChapterItem(1, 1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Checked(Window->miAudioLang) == QStringList { "French" }; }, Timeout));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(meter.Frequency() - 440) < 30; }, Timeout));

    Item(Window->miAudioLang, 1)->trigger();
    // The mark must change at once, while the tone may take until the new stream reaches the
    // renderer.
    EXPECT_EQ(Checked(Window->miAudioLang), QStringList { "English" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(meter.Frequency() - 880) < 30; }, Timeout));
    Trigger("acDVDPlayNextCapter");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dvd()->GetCurrentChapter() == 2; }, Timeout));
    // Lets chapter 2 play on for a while, so that the single measurement below hears its sound and
    // not the end of chapter 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->Player->GetPosition() >= 6; }, Timeout));
    EXPECT_NEAR(meter.Frequency(), 880, 30);
    EXPECT_EQ(Checked(Window->miAudioLang), QStringList { "English" });
}

TEST_P(DVDMenuModeTest, TheSystemLanguagePicksItsStreamsAndSubtitlesSwitchOffAndOn)
{
    // In lower case on purpose: the match with the disc's "English" must ignore case.
    Window->SystemLanguageName = QStringLiteral("english");
    OpenDisc();
    GstPad* pad = RendererPad("Video Renderer");
    ASSERT_TRUE(pad);
    TQmFrameGrabber grabber(pad);
    gst_object_unref(pad);
    Trigger(ChapterItem(1, 1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Checked(Window->miAudioLang) == QStringList { "English" }
            && Checked(Window->miSubtitleLang) == QStringList { "English" };
        },
        Timeout));
    EXPECT_EQ(Dvd()->GetCurrentAudioStream(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Both shares are needed: cyan in its own box shows that English is drawn, and the
            // lack of yellow shows that French is not.
            return grabber.ShareOf(EnglishBox, Cyan) > 0.9
                && grabber.ShareOf(FrenchBox, Yellow) < 0.1;
        },
        Timeout));

    // Off: the box goes at once, the languages are greyed, the switch-off item checked.
    QAction* off = Item(Window->miSubtitleLang, -2);
    // The item is a switch: this trigger turns subtitles off, and the second one below turns them
    // on again.
    off->trigger();
    EXPECT_TRUE(off->isChecked());
    EXPECT_FALSE(Item(Window->miSubtitleLang, 1)->isEnabled());
    // Only 3 s instead of the usual limit, since the box must go at once and not merely run out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grabber.ShareOf(EnglishBox, Cyan) < 0.1; }, 3000));
    // A greyed language is not chosen.
    Item(Window->miSubtitleLang, 0)->trigger();
    // Still 1 while nothing is shown: the stream is remembered, which is how English returns when
    // the subtitles are switched on.
    EXPECT_EQ(Dvd()->GetCurrentSubpictureStream(), 1);
    off->trigger();
    EXPECT_FALSE(off->isChecked());
    EXPECT_TRUE(Item(Window->miSubtitleLang, 1)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return grabber.ShareOf(EnglishBox, Cyan) > 0.9; }, 8000));
}

// Chapter 4 is the last of title 1, so starting there is the shortest way to a title change that
// nobody asked for.
TEST_P(DVDMenuModeTest, ATitleChangeRebuildsTheLanguageMenus)
{
    OpenDisc();
    Trigger(ChapterItem(1, 4));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Captions(Window->miSubtitleLang).size() == 4; }, Timeout));
    // Title 1 goes on to title 2 by itself, which carries no subtitles.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Checked(Window->miTitles) == QStringList { "Title 2" }; }, Timeout));
    // Only the two fixed entries remain; a French or English here would be left over from title 1.
    EXPECT_EQ(Captions(Window->miSubtitleLang), QStringList({ "Disabled", "-" }));
    EXPECT_EQ(Captions(Window->miAudioLang), QStringList({ "French", "English" }));
}

// Seeks and a title choice are sent to a menu that no longer moves, where waiting for a new frame
// could block for ever.
TEST_F(DVDMenuTest, ASeekWhileTheTitleMenuIsAStillDoesNotHang)
{
    OpenDisc();
    // The menu has played its second and stands still.
    ASSERT_TRUE(QTest::qWaitFor([&] { return PipelinePosition() > 1500 * GST_MSECOND; }, Timeout));
    const auto start = std::chrono::steady_clock::now();
    Trigger("acSeekFW");
    Trigger("acSeekBW");
    Trigger(ChapterItem(2, 1));
    // Measures the three calls alone, before any waiting: they must return quickly even though the
    // picture stands still.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_TRUE(WaitForTitle(2));
    // A moving position proves that the title plays and did not merely become the current one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->Player->GetPosition() >= 1; }, Timeout));
}

TEST_F(DVDMenuTest, AFilePlayerAfterADiscLeavesTheSubmenusEmpty)
{
    OpenDisc();
    Trigger(ChapterItem(1, 1));
    // The title menu has no languages, so the lists must be seen filled first; otherwise their
    // being empty below would prove nothing.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !Window->miAudioLang->actions().isEmpty(); }, Timeout));
    Open({ QmMediaFixtures::VideoWithAudio() });
    // Checked without a wait: the entries must be gone by the time Open has returned.
    EXPECT_TRUE(Window->miTitles->actions().isEmpty());
    EXPECT_TRUE(Window->miAudioLang->actions().isEmpty());
    EXPECT_TRUE(Window->miSubtitleLang->actions().isEmpty());
    EXPECT_TRUE(Window->miVideoAngles->actions().isEmpty());
}

TEST_F(DVDMenuTest, AFolderWithoutAPlayableVolumeReportsTheErrorAndKeepsTheItem)
{
    QTemporaryDir root;
    QDir().mkpath(root.path() + QStringLiteral("/VIDEO_TS"));
    const QString ifo = root.path() + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO");
    QFile file(ifo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The names are those of a disc but the content is 2048 letters x, so the failure comes from
    // reading the volume and not from a missing file.
    file.write(QByteArray(2048, 'x'));
    file.close();

    // Must exist before the drop, so that it is there when the error box appears.
    QmMessageBoxCatcher boxes;
    QmGuard([&] { Window->WMDropFiles({ ifo }); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Texts.isEmpty(); }, Timeout));
    // Comparing the whole list also proves that the error is reported once only.
    EXPECT_EQ(boxes.Texts, QStringList { QStringLiteral("Failed to render Graph!") });
    EXPECT_EQ(Lines(), QStringList { ifo });
    EXPECT_EQ(Window->Player->GetState(), psClosed);
    EXPECT_TRUE(Window->miTitles->actions().isEmpty());
    // The disc plays next.
    OpenDisc();
}

TEST_F(DVDMenuTest, ADiscFolderDroppedOrHandedOverPlaysAsADisc)
{
    const QString item = TestDVDItem();
    if (item.isEmpty())
        GTEST_SKIP() << "the test DVD cannot be made here";
    // The item is a file in the disc's video folder. The drop below uses the folder above that
    // one, the handover the video folder itself; both must end as the same item.
    const QString videoTs = QFileInfo(item).path();
    QmGuard([&] { Window->WMDropFiles({ QFileInfo(videoTs).path() }); });
    EXPECT_EQ(Lines(), QStringList { item });
    ASSERT_TRUE(WaitForState(psPlaying));
    EXPECT_TRUE(Dvd());

    EXPECT_TRUE(Window->WMCopyData(HandoverTag, BuildHandoverBlock({ videoTs })));
    // Still a single line: the handover does not add the disc a second time.
    EXPECT_EQ(Lines(), QStringList { item });
    ASSERT_TRUE(WaitForState(psPlaying));
    EXPECT_TRUE(Dvd());
}

TEST_F(DVDMenuTest, AnOpenLanguageListKeepsItsItemsAcrossATitleChange)
{
    OpenDisc();
    // The pointer is moved by the X server, as a user moves it, over the menus it opens.
    const auto pointTo = [](QWidget* widget, QPoint at) {
        // xdotool counts in screen coordinates, so the point inside the widget is converted first.
        const QPoint global = widget->mapToGlobal(at);
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
            { QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                QStringLiteral("click"), QStringLiteral("1") });
        // This wait runs no event loop, so the program reacts to the pointer only afterwards;
        // hence the qWaitFor after the calls. False when xdotool is missing, fails or takes over 5
        // s.
        return xdotool.waitForFinished(5000) && xdotool.exitCode() == 0;
    };
    const auto hover = [](QWidget* widget, QPoint at) {
        const QPoint global = widget->mapToGlobal(at);
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
            { QStringLiteral("mousemove"), QString::number(global.x()),
                QString::number(global.y()) });
        return xdotool.waitForFinished(5000) && xdotool.exitCode() == 0;
    };
    QMenu* audio = Window->miAudioLang;
    QMenu* subtitles = Window->miSubtitleLang;
    QMenu* dvd = Window->miDVD;
    // Chapter 4 of title 1 goes on to title 2 by itself.
    Trigger(ChapterItem(1, 4));
    // Four entries mean that the lists of title 1 are in place; the menus must then be opened
    // before its last chapter ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Captions(subtitles).size() == 4; }, Timeout));
    QMenuBar* bar = Window->menuBar();
    ASSERT_TRUE(pointTo(bar, bar->actionGeometry(dvd->menuAction()).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dvd->isVisible(); }, 3000));
    ASSERT_TRUE(hover(dvd, dvd->actionGeometry(audio->menuAction()).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return audio->isVisible(); }, 3000));
    // QPointer turns null if the action is deleted, so the check after the title change can tell a
    // kept item from a rebuilt one without touching a dead object.
    const QPointer<QAction> english = Item(audio, 1);
    ASSERT_TRUE(hover(audio, audio->actionGeometry(english).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return audio->activeAction() == english; }, 3000));

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Checked(Window->miTitles) == QStringList { "Title 2" }; }, Timeout));
    // Runs what the title change may still have queued, so that a late rebuild would show in the
    // checks.
    QCoreApplication::processEvents();
    // The list under the pointer is the same list: the item there stays highlighted.
    EXPECT_TRUE(audio->isVisible());
    EXPECT_EQ(Captions(audio), QStringList({ "French", "English" }));
    // The captions are the same in both titles and cannot reveal a rebuilt list; the identity of
    // the item can.
    EXPECT_TRUE(english && audio->activeAction() == english);
    // The lists open on hovering, the other one with the new title's items.
    ASSERT_TRUE(hover(dvd, dvd->actionGeometry(subtitles->menuAction()).center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return subtitles->isVisible(); }, 3000));
    EXPECT_EQ(Captions(subtitles), QStringList({ "Disabled", "-" }));
    ASSERT_TRUE(hover(dvd, dvd->actionGeometry(audio->menuAction()).center()));
    // Moving back must also close the subtitle list, so that one list at a time is open.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return audio->isVisible() && !subtitles->isVisible(); }, 3000));
    dvd->hide();
}
