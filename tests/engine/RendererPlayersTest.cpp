// The overlay and windowless (VMR) players on real clips and the test disc under Xvfb: what
// their graphs hold, that files and discs play, what the colour controls do to the picture on
// screen, and the windowless renderer's own rules.

#include "engine/QmFilterClass.h"
#include "engine/QmOverlayMedia.h"
#include "engine/QmVMRMedia.h"
#include "tests/engine/DVDTestSupport.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/MediaFixtures.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr int Timeout = 15000;

// The parameter of the fixture. It decides in Make which family of players a test runs with.
enum TMode { mOverlay, mVMR };

// The bars stand still, so the brightness on screen changes through the colour controls and not
// through the clip.
QString ClipOfColourBars()
{
    return QmMediaFixtures::Clip(QStringLiteral("bars-320x240-3s.mpg"),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("smptebars=size=320x240:rate=25:duration=3"), QStringLiteral("-c:v"),
            QStringLiteral("mpeg2video"), QStringLiteral("-q:v"), QStringLiteral("4"),
            QStringLiteral("-f"), QStringLiteral("mpeg") });
}

// A black picture that turns white from 0.5 s to 2 s.
QString ClipTurningWhite()
{
    // The picture has the panel's 4:3 shape and fills it. No black margin lowers the mean, which
    // therefore gets well above 200 while the last second is white.
    return QmMediaFixtures::Clip(QStringLiteral("black-to-white-320x240-3s.mpg"),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("color=c=white:size=320x240:rate=25:duration=3,"
                           "fade=t=in:st=0.5:d=1.5"),
            QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-q:v"),
            QStringLiteral("4"), QStringLiteral("-f"), QStringLiteral("mpeg") });
}

// The factory an element of the graph was made by.
QString FactoryOf(const TQmFilter& filter)
{
    // An empty filter gives an empty string, so a test can compare with QString() to state that a
    // filter is not in the graph.
    GstElementFactory* factory = filter ? gst_element_get_factory(filter.Element()) : nullptr;
    return factory ? QString::fromUtf8(GST_OBJECT_NAME(factory)) : QString();
}

// The panel is shown first. A test then calls Open, which makes the player for the mode, opens the
// item and fits the picture to the panel, and afterwards looks at the graph, the gathered events
// or the pixels on screen.
class RendererPlayersTest : public testing::TestWithParam<TMode> {
protected:
    void SetUp() override
    {
        Panel.setGeometry(0, 0, 480, 360);
        // A panel without a picture measures about zero, so a brightness above 20 means that a
        // picture has arrived.
        Panel.setStyleSheet(QStringLiteral("background: black"));
        Panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel));
    }

    void TearDown() override
    {
        // Closed here, while Events and Errors still exist. Members are destroyed in reverse
        // order, so the lists that the callbacks write to go before the player does.
        if (Player && Player->GetState() != psClosed)
            Player->Close();
    }

    void Make(bool disc)
    {
        if (disc) {
            // The two branches have different types, and the conversion of the first gives the
            // conditional a common one.
            Player = GetParam() == mOverlay
                ? std::unique_ptr<TQmCustomPlayer>(std::make_unique<TQmOverlayDVDPlayer>(nullptr))
                : std::make_unique<TQmVMRDVDPlayer>(nullptr);
        } else {
            Player = GetParam() == mOverlay
                ? std::unique_ptr<TQmCustomPlayer>(std::make_unique<TQmOverlayMDAPlayer>(nullptr))
                : std::make_unique<TQmVMRMDAPlayer>(nullptr);
        }
        Player->OnGraphEvent = [this](int code, int, int) { Events.push_back(code); };
        Player->OnError = [this](TQmCustomPlayer*, const QString& text) { Errors << text; };
        // Given before Open, so the player knows its window when the graph is built. Asking for
        // winId makes the panel a native window.
        Player->SetOwnerWindow(Panel.winId());
    }

    void Open(const QString& item, const TQmGraphFilterList* filters = nullptr, bool disc = false)
    {
        Make(disc);
        Player->Open(item, filters);
        // The area is set first, and FitVideo then places the picture within it.
        Player->SetVideoRect(0, 0, Panel.width(), Panel.height());
        Player->FitVideo();
    }

    TQmFilter Filter(const char* name) const
    {
        // Needs an open player. A name that is not in the graph gives an empty filter.
        return Player->GetGraph()->FindFilterByName(QString::fromUtf8(name));
    }

    bool Saw(int code) const
    {
        return std::find(Events.begin(), Events.end(), code) != Events.end();
    }

    // The mean grey of what the panel shows on screen.
    double Brightness() const
    {
        // Reads the screen and not the widget, so what counts is the picture that really got
        // there.
        const QImage shot = Panel.screen()->grabWindow(Panel.winId()).toImage();
        double sum = 0;
        for (int y = 0; y < shot.height(); y += 4) {
            for (int x = 0; x < shot.width(); x += 4)
                sum += qGray(shot.pixel(x, y));
        }
        // Every fourth pixel of every fourth row is summed, and the divisors round up to match:
        // 480 × 360 gives 120 columns and 90 rows.
        return sum / ((shot.height() + 3) / 4) / ((shot.width() + 3) / 4);
    }

    QWidget Panel { nullptr, Qt::FramelessWindowHint };
    std::unique_ptr<TQmCustomPlayer> Player;
    std::vector<int> Events;
    QStringList Errors;
};

// Name and factory are independent, so a test can put a renderer's name on a harmless sink and
// later tell by the factory whose filter is in the graph.
void FillList(
    TQmGraphFilterList& list, std::initializer_list<std::pair<const char*, const char*>> entries)
{
    for (const auto& [name, factory] : entries) {
        auto filter = std::make_unique<TQmGraphFilter>();
        filter->Name = QString::fromUtf8(name);
        filter->CLSID = ClsidOfFactory(QString::fromUtf8(factory));
        list.Add(std::move(filter));
    }
}

} // namespace

TEST_P(RendererPlayersTest, AFilePlaysToItsEndThroughTheModesRenderer)
{
    QM_REQUIRE_DECODER("video/mpeg, mpegversion=2, systemstream=false");
    QM_REQUIRE_CLIP(clip, ClipOfColourBars());
    Open(clip);
    ASSERT_EQ(Player->GetState(), psOpened);
    EXPECT_TRUE(Player->HasVideo());
    EXPECT_EQ(Player->GetVideoWidth(), 320);
    EXPECT_EQ(Player->GetVideoHeight(), 240);
    if (GetParam() == mOverlay) {
        // The mixer sits right before a renderer of the display's choosing.
        EXPECT_EQ(PeerFilterName(PinNamed(Filter("Overlay Mixer"), "src")),
            QStringLiteral("Video Renderer"));
    } else {
        EXPECT_EQ(FactoryOf(Filter("Video Renderer")), QLatin1String(VideoSinkFactoryName));
        // The windowless mode does without the mixer, which is why the colour controls have no
        // effect there.
        EXPECT_FALSE(Filter("Overlay Mixer"));
        int rect[4] = {};
        Player->GetVideoRect(rect[0], rect[1], rect[2], rect[3]);
        EXPECT_EQ(QRect(rect[0], rect[1], rect[2], rect[3]), QRect(0, 0, 480, 360));
    }
    Player->Play();
    EXPECT_TRUE(QTest::qWaitFor([this] { return Saw(EC_COMPLETE); }, Timeout));
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_P(RendererPlayersTest, ADiscPlaysThroughTheModesRenderer)
{
    QM_REQUIRE_TEST_DVD(folder);
    Open(TestDVDItem(), nullptr, true);
    ASSERT_EQ(Player->GetState(), psOpened);
    if (GetParam() == mOverlay)
        EXPECT_TRUE(Filter("Overlay Mixer"));
    else
        EXPECT_EQ(FactoryOf(Filter("Video Renderer")), QLatin1String(VideoSinkFactoryName));
    Player->Play();
    // Holds because Open was called with disc set, for which Make creates a DVD player in both
    // modes.
    auto* disc = static_cast<TQmCustomDVDPlayer*>(Player.get());
    disc->PlayTitle(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return disc->GetPosition() >= 1; }, Timeout));
    // The disc's picture reaches the panel.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Brightness() > 20; }, Timeout));
    EXPECT_TRUE(Errors.isEmpty());
}

// The clip starts black, so the opening frame cannot satisfy the wait.
TEST_P(RendererPlayersTest, ThePictureOnScreenMovesOnWithTheClip)
{
    QM_REQUIRE_DECODER("video/mpeg, mpegversion=2, systemstream=false");
    QM_REQUIRE_CLIP(clip, ClipTurningWhite());
    Open(clip);
    Player->Play();
    // A renderer that kept showing its first frame would stay black.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Brightness() > 200; }, Timeout));
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_P(RendererPlayersTest, BrightnessBrightensThePictureOnlyThroughTheMixer)
{
    QM_REQUIRE_DECODER("video/mpeg, mpegversion=2, systemstream=false");
    QM_REQUIRE_CLIP(clip, ClipOfColourBars());
    Open(clip);
    Player->Play();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Brightness() > 20; }, Timeout));
    // Measured on the running picture, since both modes are judged by the change against it.
    const double neutral = Brightness();
    // Brightness alone leaves its default of 750. The other four values are the neutral ones.
    Player->SetColorControls(6000, 10000, 0, 10000, 1);
    // Filled with values that no call here has set, so an untouched array can be told from one
    // that was read.
    int colors[5] = { 1, 2, 3, 4, 5 };
    Player->GetColorControls(colors[0], colors[1], colors[2], colors[3], colors[4]);
    if (GetParam() == mOverlay) {
        EXPECT_EQ(colors[0], 6000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Brightness() > neutral + 40; }, Timeout));
    } else {
        // Nothing is done, nothing is read.
        EXPECT_EQ(std::vector<int>(colors, colors + 5), (std::vector<int> { 1, 2, 3, 4, 5 }));
        // Frames keep coming meanwhile.
        const qint64 at = Player->GetPosition();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Player->GetPosition() > at; }, Timeout));
        EXPECT_NEAR(Brightness(), neutral, 10);
    }
}

TEST_P(RendererPlayersTest, UserEntriesNamedAsTheRendererAreLeftOutInVMRModeOnly)
{
    QM_REQUIRE_DECODER("video/mpeg, mpegversion=2, systemstream=false");
    QM_REQUIRE_CLIP(clip, ClipOfColourBars());
    // The first two entries bear names of the renderer, one of them in lower case, and the third
    // is an ordinary filter that has to stay in both modes.
    TQmGraphFilterList filters;
    FillList(filters,
        { { "video renderer", "fakevideosink" }, { "Video Mixing Renderer 9", "fakevideosink" },
            { "Mirror", "videoflip" } });
    Open(clip, &filters);
    EXPECT_TRUE(Filter("Mirror"));
    const bool kept = GetParam() == mOverlay;
    // The graph's lookup respects case, so "video renderer" finds the user's entry and never the
    // player's own "Video Renderer".
    EXPECT_EQ(FactoryOf(Filter("video renderer")), kept ? "fakevideosink" : QString());
    EXPECT_EQ(FactoryOf(Filter("Video Mixing Renderer 9")), kept ? "fakevideosink" : QString());
    if (!kept) {
        EXPECT_EQ(FactoryOf(Filter("Video Renderer")), QLatin1String(VideoSinkFactoryName));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RendererPlayersTest, testing::Values(mOverlay, mVMR),
    [](const testing::TestParamInfo<TMode>& info) {
        // Becomes the end of the test's name. GoogleTest accepts letters, digits and underscores
        // here, and the names must differ.
        return std::string(info.param == mOverlay ? "Overlay" : "VMR");
    });

TEST(OverlayPlayer, TheMixerSitsRightBeforeTheRendererAfterTheSubtitlesAndOnlyWhereThereIsVideo)
{
    QM_REQUIRE_DECODER("video/mpeg, mpegversion=2, systemstream=false");
    QM_REQUIRE_CLIP(bars, ClipOfColourBars());
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    QWidget panel;
    panel.resize(320, 240);
    panel.show();
    // The same steps run on a clip with a picture and on one with sound alone, so the missing
    // mixer in the second case comes from the file.
    for (const QString& item : { bars, tone }) {
        SCOPED_TRACE(item.toStdString());
        TQmOverlayMDAPlayer player(nullptr);
        player.SetOwnerWindow(panel.winId());
        player.Open(item, nullptr);
        const TQmFilter mixer
            = player.GetGraph()->FindFilterByName(QStringLiteral("Overlay Mixer"));
        if (item == tone) {
            EXPECT_FALSE(mixer);
            // Searched by class as well, so a mixer under another name would be noticed.
            EXPECT_FALSE(FindFilterByClsid(player.GetGraph().get(), CLSID_OverlayMixer));
        } else {
            ASSERT_TRUE(mixer);
            EXPECT_EQ(PeerFilterName(PinNamed(mixer, "src")), QStringLiteral("Video Renderer"));
            // Through the converter in front of it.
            const TQmFilter converter = PinNamed(mixer, "sink").ConnectedTo().Filter();
            ASSERT_TRUE(converter);
            EXPECT_EQ(
                PeerFilterName(PinNamed(converter, "sink")), QStringLiteral("Subtitle Overlay"));
        }
        // Closed while the panel, which is declared outside the loop, still exists.
        player.Close();
    }
}

TEST(VMRPlayer, AnAudioFileHasVideoButNothingToFit)
{
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    QWidget panel;
    panel.resize(320, 240);
    panel.show();
    TQmVMRMDAPlayer player(nullptr);
    player.SetOwnerWindow(panel.winId());
    player.Open(tone, nullptr);
    // The renderer is counted as video even when nothing feeds it, so callers cannot take HasVideo
    // as a sign of a picture. The width of 0 tells the difference.
    EXPECT_TRUE(player.HasVideo());
    EXPECT_EQ(player.GetVideoWidth(), 0);
    // An odd little area, easy to recognise. With no picture size to fit, FitVideo has to leave it
    // as it was set.
    player.SetVideoRect(1, 2, 3, 4);
    player.FitVideo();
    int rect[4] = {};
    player.GetVideoRect(rect[0], rect[1], rect[2], rect[3]);
    EXPECT_EQ(QRect(rect[0], rect[1], rect[2], rect[3]), QRect(1, 2, 3, 4));

    player.HideCursor(true);
    EXPECT_TRUE(player.IsCursorHidden());
    player.HideCursor(false);
    EXPECT_FALSE(player.IsCursorHidden());
    // Showing the cursor again also gives the panel back its ordinary arrow.
    EXPECT_EQ(panel.cursor().shape(), Qt::ArrowCursor);
    player.SetVideoVisible(false);
    // Hiding the video hides the owner window itself.
    EXPECT_FALSE(panel.isVisible());
    player.Close();
}

TEST(VMRPlayer, TheFrameIsLetterBoxedWhereverThePanelIsPaintedAndFollowsAResizeWhilePaused)
{
    QM_REQUIRE_DECODER("video/mpeg, mpegversion=2, systemstream=false");
    QM_REQUIRE_CLIP(clip, ClipOfColourBars());
    // A native panel inside a window, as the player's own: its pixels lie at an offset in the
    // window's backing store.
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(0, 0, 640, 400);
    QWidget panel(&window);
    panel.setGeometry(20, 30, 600, 300);
    // Creates the native window before the parent is shown.
    panel.winId();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TQmVMRMDAPlayer player(nullptr);
    player.SetOwnerWindow(panel.winId());
    player.Open(clip, nullptr);
    ASSERT_EQ(player.GetState(), psOpened);

    const auto onScreen = [&] { return panel.screen()->grabWindow(panel.winId()).toImage(); };
    // Leaves some room above pure black for colour conversion.
    const auto isBlack = [](const QImage& image, QPoint at) { return qGray(image.pixel(at)) < 16; };
    // 320 × 240 bars in 600 × 300: 400 × 300 in the middle, first bar grey, last bar blue.
    const auto showsBarsIn600x300 = [&](const QImage& image) {
        // The picture covers x from 100 to 500, and its seven bars are about 57 pixels wide. So
        // 110 lies in the first and 490 in the last, while 50 and 550 lie in the black margins.
        // Row 20 is near the top, where the tall bars are.
        const QColor first = image.pixelColor(110, 20);
        const QColor last = image.pixelColor(490, 20);
        return image.size() == QSize(600, 300) && isBlack(image, { 50, 150 })
            && isBlack(image, { 550, 150 }) && first.red() > 150 && first.blue() > 150
            && last.red() < 60 && last.blue() > 150;
    };
    // The prerolled frame, straight into the window's pixels and through a picture of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsBarsIn600x300(onScreen()); }, Timeout));
    // Needs no wait: the frame has been seen on screen already, and grab paints the panel at once.
    EXPECT_TRUE(showsBarsIn600x300(panel.grab().toImage()));

    // Paused, a new size shows the same frame letter-boxed anew: bars above and below.
    panel.resize(300, 300);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // At 300 × 300 the picture is 300 × 225, from about row 37 to row 262. Rows 20 and 280
            // are therefore black, and the point at 10, 60 lies in the first bar. The size is
            // checked first, because the points mean nothing in a grab of the old size.
            const QImage image = onScreen();
            return image.size() == QSize(300, 300) && isBlack(image, { 150, 20 })
                && !isBlack(image, { 10, 60 }) && isBlack(image, { 150, 280 });
        },
        Timeout));
    // Closed before the panel and the window, which the player still refers to, are destroyed.
    player.Close();
}
