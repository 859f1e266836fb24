// The file player on real clips under Xvfb and PulseAudio: states and callbacks, transport,
// time units, the video window in its owner, user filters, bad input and the volume.

#include "engine/QmColorMixer.h"
#include "engine/QmFilterClass.h"
#include "engine/QmGstPtr.h"
#include "engine/QmMedia.h"
#include "engine/QmOverlayMedia.h"
#include "engine/QmPlayerCommon.h"
#include "engine/QmVMRMedia.h"
#include "engine/QmVideoOutput.h"
#include "i18n/QmError.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/MediaFixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gst/audio/audio.h>
#include <gst/video/gstvideosink.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Milliseconds, as a limit for the waits: each returns as soon as its condition holds.
constexpr int Timeout = 15000;

// Skips the test unless H.264 and AAC can be decoded and the clip can be made. It has to stand in
// the test body, since the skip returns from the function it is in.
#define QM_REQUIRE_VIDEO_CLIP(variable)                                                            \
    QM_REQUIRE_DECODER("video/x-h264, stream-format=avc, alignment=au");                           \
    QM_REQUIRE_DECODER("audio/mpeg, mpegversion=4, stream-format=raw");                            \
    QM_REQUIRE_CLIP(variable, QmMediaFixtures::VideoWithAudio())

// Makes EventWindow reachable, so that a test can post a notification to it directly.
class TTestPlayer : public TQmMDAPlayer {
public:
    using TQmCustomPlayer::EventWindow;
    using TQmMDAPlayer::TQmMDAPlayer;
};

// A video panel that notes where it was pressed.
class TPanel : public QWidget {
public:
    QList<QPoint> Presses;

protected:
    void mousePressEvent(QMouseEvent* event) override { Presses << event->position().toPoint(); }
};

// Each test gets a player whose callbacks are written down in States, Events and Errors. Players
// made later with MakePlayer write to the same lists, so a test that uses several clears the lists
// between them. Callbacks also note their thread, and TearDown fails the test if one ran off the
// GUI thread.
class PlayerTest : public testing::Test {
protected:
    void SetUp() override { Player = MakePlayer(); }

    // Plays the clip fitted into panel, a black frameless window of the size given that owns
    // the video.
    void PlayInPanel(QWidget& panel, const QSize& size, const QString& clip)
    {
        // Black, so that a part of the panel the video does not cover shows up dark in a screen
        // grab.
        panel.setStyleSheet(QStringLiteral("background: black"));
        panel.setGeometry(QRect(QPoint(0, 0), size));
        // winId creates the native window if need be, so the owner can be set before the panel is
        // shown.
        Player->SetOwnerWindow(panel.winId());
        panel.show();
        // The video needs a mapped window to appear in. A failed ASSERT ends just this helper, so
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        Player->Open(clip, nullptr);
        // Fitting needs the picture's size, which is known after Open, and is done before Play so
        // that playback starts at the right place.
        Player->FitVideo();
        Player->Play();
    }

    void TearDown() override
    {
        // A test may have deleted the player itself. Closing here lets the last callbacks run
        // while the lists they write to still exist.
        if (Player && Player->GetState() != psClosed)
            Player->Close();
        EXPECT_FALSE(OffGuiThread) << "a callback ran off the GUI thread";
    }

    // The callbacks capture the fixture, so a player made here must not be used after it.
    std::unique_ptr<TTestPlayer> MakePlayer()
    {
        auto player = std::make_unique<TTestPlayer>(nullptr);
        player->OnStateChange = [this](TQmCustomPlayer* sender) {
            NoteThread();
            States.push_back(sender->GetState());
        };
        player->OnGraphEvent = [this](int code, int, int) {
            NoteThread();
            Events.push_back(code);
        };
        player->OnError = [this](TQmCustomPlayer*, const QString& text) {
            NoteThread();
            Errors << text;
        };
        return player;
    }

    void NoteThread()
    {
        OffGuiThread
            = OffGuiThread || QThread::currentThread() != QCoreApplication::instance()->thread();
    }

    // Finds the code anywhere in Events, so one left over from an earlier item satisfies it at
    // once; clear the list before waiting for a second. The wait turns the event loop, which
    // delivers the events.
    bool WaitForEvent(int code)
    {
        return QTest::qWaitFor(
            [&] { return std::find(Events.begin(), Events.end(), code) != Events.end(); }, Timeout);
    }

    std::unique_ptr<TTestPlayer> Player;
    std::vector<TQmPlayerState> States;
    std::vector<int> Events;
    QStringList Errors;
    bool OffGuiThread = false;
};

// Fills the list from pairs of a filter's name and its factory. It does no check for duplicate
// names itself, so a test can also build a list that the player has to refuse.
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

// Runs a scope as the user nobody when the test runs as the superuser and asked is true.
class TQmRunAsNobody {
public:
    // The conditions are tried in order: the switch is attempted only when asked for and when
    // running as the superuser. FSwitched ends up true only if it succeeded, so otherwise the
    // destructor has nothing to undo.
    explicit TQmRunAsNobody(bool asked)
        : FSwitched(asked && ::geteuid() == 0 && ::seteuid(65534) == 0)
    {
    }
    ~TQmRunAsNobody()
    {
        // If the rights cannot be taken back, the tests that follow would run as the wrong user
        // and fail for no visible reason, so the process stops here.
        if (FSwitched && ::seteuid(0) != 0)
            std::abort();
    }
    // Not copyable: a copy would end the switch when it is destroyed, while the original scope
    // still relies on it.
    TQmRunAsNobody(const TQmRunAsNobody&) = delete;
    TQmRunAsNobody& operator=(const TQmRunAsNobody&) = delete;

private:
    bool FSwitched;
};

// Matches both the object name and the parent, so the video window of a different owner is not
// taken for this one. Gives nullptr when the owner has none.
QWindow* VideoWindowOf(WId owner)
{
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->objectName() == QLatin1String("VideoWindow") && window->parent()
            && window->parent()->winId() == owner)
            return window;
    }
    return nullptr;
}

} // namespace

TEST_F(PlayerTest, OpenFiresOneStateChangeAndReadsTheItem)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    // Before a file is open the duration is -1 for unknown, and the divisor is 1 so that dividing
    // by it changes nothing.
    EXPECT_EQ(Player->GetDuration(), -1);
    EXPECT_EQ(Player->GetTimeDivisor(), 1.0);
    Player->Open(clip, nullptr);
    // The whole list is compared, so a second or an intermediate state change would fail here.
    EXPECT_EQ(States, std::vector<TQmPlayerState> { psOpened });
    // The divisor turns the graph's units into seconds. For this clip the unit is the frame: 75
    // frames divided by 25 give the duration of 3.
    EXPECT_EQ(Player->GetTimeDivisor(), 25.0);
    EXPECT_EQ(Player->GetDuration(), 3);
    EXPECT_EQ(Player->GetVideoWidth(), 640);
    EXPECT_EQ(Player->GetVideoHeight(), 480);
    EXPECT_DOUBLE_EQ(Player->GetAspectRatio(), 4.0 / 3.0);
    EXPECT_TRUE(Player->HasVideo());
    EXPECT_EQ(Player->GetPosition(), 0);
    EXPECT_EQ(Player->GetVolume(), 100);
    EXPECT_TRUE(Player->GetGraph());
}

TEST_F(PlayerTest, PlaysSeeksAndReportsTheEndAsEventOne)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    Player->Open(clip, nullptr);
    Player->Play();
    EXPECT_EQ(Player->GetState(), psPlaying);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Player->GetPosition() >= 1; }, Timeout));
    Player->Pause();
    // The player's positions are whole seconds. Position 2 must read back at once, while the seek
    // may still be prerolling, and again once the renderer is paused on the new frame.
    Player->SetPosition(2);
    EXPECT_EQ(Player->GetPosition(), 2);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return StateOf(Player->GetGraph()->FindFilterByName(QStringLiteral("Video Renderer")))
                == GST_STATE_PAUSED;
        },
        Timeout));
    EXPECT_EQ(Player->GetPosition(), 2);

    // Plays the remaining second, from 2 to 3, so the completion comes quickly.
    Player->Play();
    ASSERT_TRUE(WaitForEvent(EC_COMPLETE));
    EXPECT_EQ(Events, std::vector<int> { EC_COMPLETE });
    // The end changes no state.
    EXPECT_EQ(Player->GetState(), psPlaying);
}

TEST_F(PlayerTest, StopFromOpenedEndsStoppedAtTheStartWithOneStateChange)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    Player->Open(clip, nullptr);
    Player->SetPosition(2);
    // Drops the psOpened from Open, which leaves just what Stop reports.
    States.clear();
    Player->Stop();
    EXPECT_EQ(States, std::vector<TQmPlayerState> { psStopped });
    EXPECT_EQ(Player->GetPosition(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return StateOf(Player->GetGraph()->FindFilterByName(QStringLiteral("Video Renderer")))
                == GST_STATE_PAUSED;
        },
        Timeout));
    EXPECT_EQ(Player->GetPosition(), 0);
    // Stopping a stopped player is no change, so the count stays at one.
    Player->Stop();
    EXPECT_EQ(States.size(), 1u);
}

TEST_F(PlayerTest, TransportChangesTheStateWhereTheTableSays)
{
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    Player->Open(tone, nullptr);
    States.clear();
    // Repeated calls change nothing: the second Pause, the second Play and SetState(psPlaying)
    // while playing add no entry. The eleven calls from here to the last Play therefore give the
    // eight states listed below.
    Player->Pause();
    Player->Pause();
    Player->Play();
    Player->Play();
    Player->TogglePlayPause();
    Player->TogglePlayPause();
    Player->Stop();
    Player->TogglePlayPause();
    Player->SetState(psPlaying);
    Player->Stop();
    Player->Play();
    EXPECT_EQ(States,
        (std::vector<TQmPlayerState> { psPaused, psPlaying, psPaused, psPlaying, psStopped,
            psPlaying, psStopped, psPlaying }));
    // Play after Stop plays from the start.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Player->GetPosition() >= 1; }, Timeout));

    // Close reports no state change and leaves the state as it was, psPlaying. The Pause and Stop
    // after it find no graph and do nothing, so the count stays at eight.
    Player->Close();
    EXPECT_EQ(Player->GetState(), psPlaying);
    Player->Pause();
    Player->Stop();
    EXPECT_EQ(States.size(), 8u);
    EXPECT_FALSE(Player->GetGraph());
    // Without a graph, position and volume read -1, which no open item gives.
    EXPECT_EQ(Player->GetPosition(), -1);
    EXPECT_EQ(Player->GetVolume(), -1);
}

TEST_F(PlayerTest, AnAudioFileCountsInMediaTimeAndHasNoPicture)
{
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    Player->Open(tone, nullptr);
    // Sound has no frames to count, so the unit is the media time of 100 ns, and 10000000 of them
    // make a second.
    EXPECT_EQ(Player->GetTimeDivisor(), 10000000.0);
    EXPECT_EQ(Player->GetDuration(), 10);
    EXPECT_FALSE(Player->HasVideo());
    EXPECT_EQ(Player->GetVideoWidth(), 0);
    EXPECT_EQ(Player->GetVideoHeight(), 0);
    // Without a picture the aspect falls back to 4:3 instead of dividing zero by zero.
    EXPECT_DOUBLE_EQ(Player->GetAspectRatio(), 4.0 / 3.0);
    Player->SetPosition(7);
    EXPECT_EQ(Player->GetPosition(), 7);

    Player->FitVideo();
    // -5 is a marker: with no picture to place, GetVideoRect must leave its arguments as they
    // were.
    int rect[4] = { -5, -5, -5, -5 };
    Player->GetVideoRect(rect[0], rect[1], rect[2], rect[3]);
    EXPECT_EQ(rect[0], -5);

    Player->SetVolume(75);
    // One below what was set. The volume does not survive the way to the graph and back exactly,
    // and the test pins the value that comes out.
    EXPECT_EQ(Player->GetVolume(), 74);

    int colors[5] = {};
    EXPECT_FALSE(Player->HasColorControls());
    // Setting the colours without a mixer in the graph has no effect: the getter still answers
    // with the defaults, the same five values an untouched mixer gives.
    Player->SetColorControls(1, 2, 3, 4, 5);
    Player->GetColorControls(colors[0], colors[1], colors[2], colors[3], colors[4]);
    EXPECT_EQ(std::vector<int>(colors, colors + 5), (std::vector<int> { 750, 10000, 0, 10000, 1 }));
}

TEST_F(PlayerTest, TheTagsAreTheItemsOwnAndASongsStreamSpeaksForTheSong)
{
    QM_REQUIRE_CLIP(song, QmMediaFixtures::TaggedSong());
    // Its audio stream has a title of its own, which names the track, not the film.
    QM_REQUIRE_CLIP(film,
        QmMediaFixtures::Clip(QStringLiteral("titled-film.mkv"),
            { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("color=c=black:size=160x120:rate=5:duration=2"),
                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-c:v"),
                QStringLiteral("ffv1"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"),
                QStringLiteral("-metadata"), QStringLiteral("title=The Film"),
                QStringLiteral("-metadata"), QStringLiteral("artist=Director"),
                QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=Main"),
                QStringLiteral("-f"), QStringLiteral("matroska") }));
    QM_REQUIRE_CLIP(tracks, QmMediaFixtures::TracksClip());
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    QFile cover(QmMediaFixtures::CoverPicture());
    ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
    // The values the fixture's song carries. The cover is compared with the bytes of the picture
    // file itself.
    const TQmMediaTags songTags { QStringLiteral("Grüße aus Köln"), { QStringLiteral("Die Band") },
        QStringLiteral("Live"), 7, cover.readAll(), QStringLiteral("image/jpeg") };
    TQmMediaTags filmTags;
    filmTags.Title = QStringLiteral("The Film");
    filmTags.Artists = QStringList { QStringLiteral("Director") };
    // A file and the tags it must give. The last two expect none, and for them no tag event may
    // come either.
    const struct {
        QString Clip;
        TQmMediaTags Tags;
    } rows[] = { { song, songTags }, { film, filmTags }, { tracks, {} }, { tone, {} } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Clip.toStdString());
        // A player of its own for each row, so that no tags can carry over. Events is cleared
        // because the players share it.
        Player = MakePlayer();
        Events.clear();
        Player->Open(row.Clip, nullptr);
        const TQmMediaTags tags = Player->GetTags();
        EXPECT_EQ(tags.Title, row.Tags.Title);
        EXPECT_EQ(tags.Artists, row.Tags.Artists);
        EXPECT_EQ(tags.Album, row.Tags.Album);
        EXPECT_EQ(tags.TrackNumber, row.Tags.TrackNumber);
        EXPECT_EQ(tags.CoverType, row.Tags.CoverType);
        // Compared inside EXPECT_TRUE so that a failure prints the cover's size and not its bytes.
        EXPECT_TRUE(tags.Cover == row.Tags.Cover) << tags.Cover.size();
        // What the graph found while it prerolled is told once playback can begin.
        QCoreApplication::processEvents();
        const bool told = std::find(Events.begin(), Events.end(), EC_TAGS_CHANGED) != Events.end();
        // The event is expected exactly when there is something to tell, that is, when the row's
        // tags differ from empty ones.
        EXPECT_EQ(told, row.Tags != TQmMediaTags());
        Player->Close();
        EXPECT_TRUE(Player->GetTags() == TQmMediaTags());
    }
}

TEST_F(PlayerTest, FitVideoLetterboxesAcrossTheOwnersWidth)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    QWidget window;
    window.resize(1000, 1000);
    // A child of the window, as in a real main window; the parent deletes it. The rectangles below
    // are relative to the panel.
    TPanel* panel = new TPanel;
    panel->setParent(&window);
    panel->setGeometry(0, 0, 800, 800);
    Player->SetOwnerWindow(panel->winId());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Player->Open(clip, nullptr);

    struct TCase {
        QSize Panel;
        QRect Video;
    };
    // The clip is 4:3. At 800×800 the full width gives a height of 800 × 3 / 4 = 600 and a top of
    // (800 − 600) / 2 = 100. At 800×400 those 600 do not fit, so the height is held to the panel's
    // 400 while the width stays 800. At 400×600 the height is 300 and the top 150.
    for (const TCase& c :
        { TCase { { 800, 800 }, { 0, 100, 800, 600 } }, TCase { { 800, 400 }, { 0, 0, 800, 400 } },
            TCase { { 400, 600 }, { 0, 150, 400, 300 } } }) {
        panel->resize(c.Panel);
        // Called after each resize, since the test expects the new rectangle from this call.
        Player->FitVideo();
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        Player->GetVideoRect(left, top, width, height);
        EXPECT_EQ(QRect(left, top, width, height), c.Video)
            << c.Panel.width() << "x" << c.Panel.height();
    }
}

// A clip of that size, 4 seconds at 25 frames per second, MPEG-2 in a program stream as DVDs carry
// it, its pixels aspect sar ("1" for square).
QString Mpeg2Clip(const QString& name, const QString& size, const QString& sar)
{
    // The filter text sets the size and the pixel aspect of a generated test picture; no sound
    // stream is added.
    return QmMediaFixtures::Clip(name,
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=%1:rate=25:duration=4,setsar=%2").arg(size, sar),
            QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-q:v"),
            QStringLiteral("4"), QStringLiteral("-f"), QStringLiteral("mpeg") });
}

TEST_F(PlayerTest, AnAnamorphicPictureIsSizedAndLetterboxedByItsDisplayAspect)
{
    QM_REQUIRE_DECODER("video/mpeg, mpegversion=2, systemstream=false");
    QM_REQUIRE_CLIP(clip,
        Mpeg2Clip(QStringLiteral("anamorphic-720x576-16x9-4s.mpg"), QStringLiteral("720x576"),
            QStringLiteral("64/45")));
    QWidget panel;
    panel.resize(1024, 1024);
    Player->SetOwnerWindow(panel.winId());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    Player->Open(clip, nullptr);
    // The stored width of 720 times the pixel aspect of 64/45 is 1024, the width at which the
    // picture is meant to be seen. The height stays 576.
    EXPECT_EQ(Player->GetVideoWidth(), 1024);
    EXPECT_EQ(Player->GetVideoHeight(), 576);
    EXPECT_DOUBLE_EQ(Player->GetAspectRatio(), 1024.0 / 576);
    Player->FitVideo();
    int rect[4] = {};
    Player->GetVideoRect(rect[0], rect[1], rect[2], rect[3]);
    // The picture fills the width of 1024; the rest of the height is halved above and below it:
    // (1024 − 576) / 2 = 224.
    EXPECT_EQ(QRect(rect[0], rect[1], rect[2], rect[3]), QRect(0, 224, 1024, 576));
    Player->Play();
    ASSERT_TRUE(WaitForEvent(EC_COMPLETE));
    // The completion is the sole event, so the stream played through without an error on the way.
    EXPECT_EQ(Events, std::vector<int> { EC_COMPLETE });
}

TEST_F(PlayerTest, ThePictureFillsTheVideoWindowWhateverItsSize)
{
    QM_REQUIRE_DECODER("video/mpeg, mpegversion=2, systemstream=false");
    QM_REQUIRE_CLIP(clip,
        Mpeg2Clip(QStringLiteral("small-320x180-4s.mpg"), QStringLiteral("320x180"),
            QStringLiteral("1")));
    // Without a frame the panel's geometry is exactly its client area, so the points probed below
    // lie where the numbers say.
    QWidget panel(nullptr, Qt::FramelessWindowHint);
    ASSERT_NO_FATAL_FAILURE(PlayInPanel(panel, QSize(960, 540), clip));
    // Three times the clip's size: unscaled, the picture would sit in the middle third, and
    // the window's edges would stay black.
    const auto edgesShowThePicture = [&] {
        // The grab is read from the screen, so it shows what a viewer sees, the video's child
        // window included.
        const QImage shot = panel.screen()->grabWindow(panel.winId()).toImage();
        // Points 8 to 10 pixels inside the 960×540 panel. An unscaled 320×180 picture in the
        // middle would cover x from 320 to 640 and y from 180 to 360, and so miss them.
        for (const QPoint& p :
            { QPoint(480, 8), QPoint(950, 8), QPoint(480, 530), QPoint(950, 530) }) {
            // Grey below 24 counts as the black of the panel, so one such point means the picture
            // does not reach that far.
            if (qGray(shot.pixel(p)) < 24)
                return false;
        }
        return true;
    };
    // Polled, because the picture reaches the screen some time after Play returns.
    EXPECT_TRUE(QTest::qWaitFor(edgesShowThePicture, Timeout));
}

TEST_F(PlayerTest, APausedPictureFollowsTheWindowsSize)
{
    QM_REQUIRE_DECODER("video/mpeg, mpegversion=2, systemstream=false");
    QM_REQUIRE_CLIP(clip,
        Mpeg2Clip(QStringLiteral("small-320x180-4s.mpg"), QStringLiteral("320x180"),
            QStringLiteral("1")));
    QWidget panel(nullptr, Qt::FramelessWindowHint);
    ASSERT_NO_FATAL_FAILURE(PlayInPanel(panel, QSize(480, 270), clip));
    // Plays for a second first, so that a picture is on the screen and the clip is well away from
    // its start when it is paused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Player->GetPosition() >= 1; }, Timeout));
    Player->Pause();
    ASSERT_EQ(Player->GetState(), psPaused);
    // Kept to show at the end that resizing did not move the clip on.
    const qint64 position = Player->GetPosition();
    // The paused frame at its first size, made small: every later size must show the same
    // picture made small, not a part of it.
    const auto thumbnail = [&] {
        // Scaling down to 96×54 makes grabs of different sizes comparable pixel by pixel and
        // smooths out the small differences that scaling leaves at edges.
        return panel.screen()
            ->grabWindow(panel.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .scaled(96, 54, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage paused = thumbnail();
    // The mean difference in grey per pixel, from 0 for equal pictures up to 255.
    const auto difference = [&paused](const QImage& other) {
        qint64 sum = 0;
        for (int y = 0; y < paused.height(); ++y) {
            for (int x = 0; x < paused.width(); ++x)
                sum += std::abs(qGray(paused.pixel(x, y)) - qGray(other.pixel(x, y)));
        }
        return sum / (paused.width() * paused.height());
    };
    // Larger, as full screen makes it, then smaller again: a sink that cannot scale would keep
    // the old picture small in the middle, or show a part of it, until the next frame.
    for (const QSize size : { QSize(960, 540), QSize(640, 360) }) {
        panel.resize(size);
        Player->FitVideo();
        qint64 off = 0;
        // The condition stores the last difference in off, which the message prints if the limit
        // of 12 is not reached.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (off = difference(thumbnail())) < 12; }, Timeout))
            << "at " << size.width() << "x" << size.height() << " the picture is off by " << off;
        const QImage shot = panel.screen()->grabWindow(panel.winId()).toImage();
        // Makes sure the comparison was made at the new size: a grab of the old size would match
        // the paused picture trivially.
        EXPECT_EQ(shot.size(), size);
    }
    EXPECT_EQ(Player->GetState(), psPaused);
    EXPECT_EQ(Player->GetPosition(), position);
    // Resizing a paused picture must raise neither an error nor a completion.
    EXPECT_TRUE(Events.empty());
}

TEST_F(PlayerTest, APausedSeekToTheEndShowsTheLastFrame)
{
    QM_REQUIRE_DECODER("video/x-h264, stream-format=avc, alignment=au");
    // 30 frames, each a grey 7 luma steps lighter than the one before; a key frame each second,
    // so the key frame before the end shows another grey than the last frame.
    QM_REQUIRE_CLIP(clip,
        QmMediaFixtures::Clip(QStringLiteral("grey-ramp-3s.mp4"),
            { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("color=c=black:size=160x120:rate=10:duration=3,"
                               "geq=lum='16+N*7':cb=128:cr=128"),
                QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                QStringLiteral("yuv420p"), QStringLiteral("-g"), QStringLiteral("10"),
                QStringLiteral("-f"), QStringLiteral("mp4") }));
    QWidget panel(nullptr, Qt::FramelessWindowHint);
    ASSERT_NO_FATAL_FAILURE(PlayInPanel(panel, QSize(320, 240), clip));
    Player->Pause();
    ASSERT_EQ(Player->GetDuration(), 3);
    const auto grey = [&] {
        // The middle of the 320×240 panel. The frames are one even grey, so a single pixel tells
        // which of them is shown.
        return qGray(panel.screen()->grabWindow(panel.winId()).toImage().pixel(160, 120));
    };
    // Starts from the black first frame, so that the light grey expected below can only come from
    // the seek that follows.
    Player->SetPosition(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grey() < 40; }, Timeout)) << grey();

    // The duration of 3 s lies past the start of the last frame, at 2.9 s, so the seek has to
    // settle on that frame and not run into the end of the stream.
    Player->SetPosition(Player->GetDuration());
    // The last frame's luma is 16 + 29 × 7 = 219, grey 236 on the screen; the frame before it
    // shows 228, the last key frame 163.
    int shown = 0;
    // The tolerance of 3 allows for rounding in the colour conversion and is well below the step
    // of 8 to the frame before. The condition keeps the last grey for the message.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs((shown = grey()) - 236) <= 3; }, Timeout))
        << shown;
    EXPECT_EQ(Player->GetPosition(), 3);
    EXPECT_EQ(Player->GetState(), psPaused);
    // Reaching the end by a seek while paused is not the end of playback, so no completion may
    // come.
    EXPECT_TRUE(Events.empty());
}

TEST_F(PlayerTest, TheVideoWindowLivesInTheOwnerAndPassesThePointerOn)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    TPanel panel;
    ASSERT_NO_FATAL_FAILURE(PlayInPanel(panel, QSize(640, 480), clip));

    QWindow* video = VideoWindowOf(panel.winId());
    ASSERT_TRUE(video);
    EXPECT_TRUE(QTest::qWaitFor([&] { return video->isExposed(); }, Timeout));
    QTest::mouseClick(video, Qt::LeftButton, {}, QPoint(10, 20));
    // The video covers the 640×480 panel exactly, so the click reaches the panel at the same
    // coordinates, and it does so once.
    EXPECT_EQ(panel.Presses, QList<QPoint> { QPoint(10, 20) });

    Player->HideCursor(true);
    EXPECT_TRUE(Player->IsCursorHidden());
    // The video window covers the panel, so the cursor has to be hidden on that window; hiding it
    // on the panel alone would not show.
    EXPECT_EQ(video->cursor().shape(), Qt::BlankCursor);
    Player->HideCursor(false);
    EXPECT_FALSE(Player->IsCursorHidden());
    Player->SetVideoVisible(false);
    EXPECT_FALSE(video->isVisible());

    // Zero takes the video out of its owner, which is how a panel lets go of the video while the
    // file stays open.
    Player->SetOwnerWindow(0);
    auto window = Player->GetGraph()->QueryInterface<IVideoWindow>();
    // Start at 1, so that the zeros expected below must have been written by the getters.
    WId owner = 1;
    WId drain = 1;
    int style = 1;
    EXPECT_TRUE(window->get_Owner(owner) && window->get_MessageDrain(drain)
        && window->get_WindowStyle(style));
    EXPECT_EQ(owner, 0u);
    EXPECT_EQ(drain, 0u);
    EXPECT_EQ(style, 0);
    // No video window may stay behind as a child of the former owner.
    EXPECT_FALSE(VideoWindowOf(panel.winId()));
}

TEST_F(PlayerTest, UserFiltersReachThePipelineUnderTheirNames)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    TQmGraphFilterList filters;
    // The name is the user's and differs from the factory's, so finding the filter by it shows
    // that the entry's name was used.
    FillList(filters, { { "Mirror", "videoflip" } });
    Player->Open(clip, &filters);
    const TQmFilter mirror = Player->GetGraph()->FindFilterByName(QStringLiteral("Mirror"));
    ASSERT_TRUE(mirror);
    EXPECT_EQ(PeerPastSubtitleOverlay(PinNamed(mirror, "src")), QStringLiteral("Video Renderer"));
    EXPECT_EQ(StateOf(mirror), GST_STATE_PAUSED);
}

TEST_F(PlayerTest, ColourControlsWorkThroughAColourMixerInTheGraph)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    TQmGraphFilterList filters;
    // Given as a user filter, the mixer goes in during the render and stands ahead of the subtitle
    // overlay, not directly before the renderer as with InsertOverlayMixer.
    FillList(filters, { { "Overlay Mixer", ColorMixerFactoryName } });
    Player->Open(clip, &filters);
    EXPECT_EQ(PeerPastSubtitleOverlay(PinNamed(
                  Player->GetGraph()->FindFilterByName(QStringLiteral("Overlay Mixer")), "src")),
        QStringLiteral("Video Renderer"));
    EXPECT_TRUE(Player->HasColorControls());
    int colors[5] = {};
    Player->GetColorControls(colors[0], colors[1], colors[2], colors[3], colors[4]);
    // The values of a mixer nobody has touched, equal to those the player gives without a mixer.
    EXPECT_EQ(std::vector<int>(colors, colors + 5), (std::vector<int> { 750, 10000, 0, 10000, 1 }));
    // Five different values, so that a getter or setter which mixed up two of them would be
    // noticed.
    Player->SetColorControls(5000, 12000, -90, 0, 100);
    Player->GetColorControls(colors[0], colors[1], colors[2], colors[3], colors[4]);
    EXPECT_EQ(
        std::vector<int>(colors, colors + 5), (std::vector<int> { 5000, 12000, -90, 0, 100 }));
    Player->Play();
    // Playing to the end shows that frames still pass through the mixer with these settings.
    EXPECT_TRUE(WaitForEvent(EC_COMPLETE));
}

TEST_F(PlayerTest, ADuplicateFilterNameIsAnErrorOfItsOwn)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    TQmGraphFilterList filters;
    // The names differ in case alone and the factories differ altogether: it is the name, compared
    // without regard to case, that makes the duplicate.
    FillList(filters, { { "Mirror", "videoflip" }, { "MIRROR", "gamma" } });
    // Nothing can be begun, and Open finds the error again.
    EXPECT_FALSE(Player->Begin(clip, &filters));
    EXPECT_FALSE(Player->GetGraph());
    try {
        Player->Open(clip, &filters);
        FAIL() << "no error";
    } catch (const EQmError& error) {
        EXPECT_EQ(error.Message, QStringLiteral("Filter \"MIRROR\" already exists!"));
    }
    // This error reaches the caller as an exception with its own text, unlike a failed render,
    // which goes through OnError and then aborts.
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_EQ(Player->GetState(), psClosed);
    EXPECT_FALSE(Player->GetGraph());
}

TEST_F(PlayerTest, BadInputIsReportedWithItsCauseAndLeavesNothingBehind)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    QM_REQUIRE_CLIP(random, QmMediaFixtures::RandomBytes());
    QM_REQUIRE_CLIP(truncated, QmMediaFixtures::TruncatedMp4());
    QM_REQUIRE_CLIP(undecodable, QmMediaFixtures::Undecodable());
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("pipe.mp4"));
    // No process opens the other end, so a plain open for reading would block here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString empty = folder.filePath(QStringLiteral("empty.mp4"));
    // Opening for writing creates the file, and the temporary object closes it again at once, with
    // nothing in it.
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    const QString locked = folder.filePath(QStringLiteral("locked.mp4"));
    ASSERT_TRUE(QFile::copy(clip, locked));
    // Takes away the rights of the owner as well. The superuser could still read the file, hence
    // the switch of user in the loop.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    // A picture cut before its pixels: no frame comes, only the end.
    QM_REQUIRE_CLIP(picture,
        QmMediaFixtures::Clip(QStringLiteral("testsrc-320x240.png"),
            { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc=size=320x240"), QStringLiteral("-frames:v"),
                QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("image2") }));
    const QString cutPicture = folder.filePath(QStringLiteral("cut.png"));
    QFile cut(cutPicture);
    QFile whole(picture);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
    // A PNG's signature and header take 33 bytes, so these 100 still identify the picture and its
    // size.
    cut.write(whole.read(100));
    cut.close();

    // The cause is the beginning of what follows the file's name in the message. For the
    // undecodable file, the name of what is missing comes after it and is left open.
    const struct {
        QString File;
        const char* Cause;
    } cases[] = {
        { clip + QStringLiteral(".missing"), "The file does not exist." },
        { locked, "You have no permission to read the file." },
        { random, "This is not a media file." },
        // A pipe without a writer would keep an open waiting for ever.
        { fifo, "This is not a media file." },
        { folder.path(), "This is not a media file." },
        { QStringLiteral("/dev/zero"), "This is not a media file." },
        { empty, "The file is empty." },
        { truncated, "The file is damaged or incomplete." },
        { cutPicture, "The file is damaged or incomplete." },
        { undecodable, "No decoder for this file's format is installed.\nMissing: " },
    };
    for (const auto& c : cases) {
        // Begun first, the open reports nothing until Open, which reports as ever.
        for (const bool begun : { false, true }) {
            // Names the file and the way it was opened in the message of whatever check fails
            // inside the loop.
            SCOPED_TRACE(c.File.toStdString() + (begun ? " begun" : ""));
            auto player = MakePlayer();
            Errors.clear();
            {
                // The superuser reads every file: the check runs as a user without rights.
                TQmRunAsNobody nobody(c.File == locked);
                if (begun) {
                    // Begin succeeds even for a bad file: the failure belongs to the open, which
                    // has to keep it until Open is called.
                    EXPECT_TRUE(player->Begin(c.File, nullptr));
                    EXPECT_TRUE(Errors.isEmpty());
                }
                EXPECT_THROW(player->Open(c.File, nullptr), EQmAbort);
            }
            // An ASSERT, as the next check reads the first entry. One entry also means that the
            // begun open did not report a second time.
            ASSERT_EQ(Errors.size(), 1);
            EXPECT_TRUE(Errors.front().startsWith(QStringLiteral("Failed to render Graph!\n\n")
                + c.File + QLatin1Char('\n') + QString::fromUtf8(c.Cause)))
                << Errors.front().toStdString();
            EXPECT_EQ(player->GetState(), psClosed);
            EXPECT_FALSE(player->GetGraph());
        }
    }
    // None of the failed opens above may have reported a state, not even a passing one.
    EXPECT_TRUE(States.empty());

    // After all those failures a good file must still open as usual.
    Player->Open(clip, nullptr);
    EXPECT_EQ(States, std::vector<TQmPlayerState> { psOpened });
}

TEST_F(PlayerTest, ABegunOpenPrerollsMeanwhileAndPlaysInEveryRendererMode)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    TQmGraphFilterList mirror;
    FillList(mirror, { { "Mirror", "videoflip" } });
    // One row for each kind of player: how to make it, whether it brings a colour mixer into the
    // graph, and whether its video has a window of its own.
    const struct {
        const char* Mode;
        std::function<std::unique_ptr<TQmMDAPlayer>()> Make;
        bool Mixer;
        // Where the video goes: a window in the panel, or the panel paints it.
        bool OwnWindow;
    } modes[] = {
        { "default", [] { return std::make_unique<TQmMDAPlayer>(nullptr); }, false, true },
        { "overlay", [] { return std::make_unique<TQmOverlayMDAPlayer>(nullptr); }, true, true },
        { "windowless", [] { return std::make_unique<TQmVMRMDAPlayer>(nullptr); }, false, false },
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.Mode);
        Errors.clear();
        std::unique_ptr<TQmMDAPlayer> player = mode.Make();
        player->OnError = [this](TQmCustomPlayer*, const QString& text) { Errors << text; };
        // Begun with no owner window set: the preroll must not depend on one.
        ASSERT_TRUE(player->Begin(clip, &mirror));

        // Nobody calls the player: GStreamer's threads bring the first picture and sound, and
        // nothing is shown before there is a window for it.
        const std::shared_ptr<IFilterGraph> graph = player->GetGraph();
        const auto prerolled = [&](const char* name) {
            // The renderer appears at some point during the begun open, so it is looked up anew at
            // each poll and may be missing at first.
            const TQmFilter renderer = graph->FindFilterByName(QString::fromLatin1(name));
            return renderer && StateOf(renderer) == GST_STATE_PAUSED;
        };
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return prerolled("Video Renderer") && prerolled("Audio Renderer"); }, Timeout));
        // The picture is ready but has nowhere to go yet; a visible video window now would pop up
        // as a stray window on the desktop.
        for (const QWindow* window : QGuiApplication::allWindows())
            EXPECT_FALSE(
                window->objectName() == QLatin1String("VideoWindow") && window->isVisible());

        TPanel panel;
        panel.setStyleSheet(QStringLiteral("background: black"));
        panel.setGeometry(0, 0, 640, 480);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        // The owner is given between Begin and Open, so that Open can put the prepared picture
        // into it.
        player->SetOwnerWindow(panel.winId());
        player->Open(clip, &mirror);
        // The same graph, not an equal one: building it again would throw away the work done since
        // Begin.
        EXPECT_EQ(player->GetGraph(), graph);
        EXPECT_EQ(player->GetState(), psOpened);
        EXPECT_EQ(player->GetDuration(), 3);
        EXPECT_EQ(static_cast<bool>(graph->FindFilterByName(QStringLiteral("Overlay Mixer"))),
            mode.Mixer);
        EXPECT_EQ(StateOf(graph->FindFilterByName(QStringLiteral("Mirror"))), GST_STATE_PAUSED);
        player->FitVideo();
        player->Play();
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->GetPosition() >= 1; }, Timeout));
        // In the windowless mode the panel paints the video itself, so no child window may be
        // found in it.
        EXPECT_EQ(VideoWindowOf(panel.winId()) != nullptr, mode.OwnWindow);
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
        // Closed here, while the panel still exists: it was declared after the player and is
        // destroyed before it.
        player->Close();
    }
}

TEST_F(PlayerTest, ABegunFileOfSoundAloneStartsPlayingOnceCued)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    // The ffmpeg arguments for one generated input; several can be joined for a file with several
    // streams.
    const auto lavfi = [](const char* source) {
        return QStringList { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QString::fromLatin1(source) };
    };
    // Mapping both inputs puts two sound streams into the file. Without the maps ffmpeg would
    // choose a single one.
    QM_REQUIRE_CLIP(twoTones,
        QmMediaFixtures::Clip(QStringLiteral("two-tones.mka"),
            lavfi("sine=frequency=440:duration=3") + lavfi("sine=frequency=880:duration=3")
                + QStringList { QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
                    QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"),
                    QStringLiteral("-f"), QStringLiteral("matroska") }));
    QM_REQUIRE_CLIP(blip,
        QmMediaFixtures::Clip(QStringLiteral("blip.wav"),
            lavfi("sine=frequency=440:duration=0.2")
                << QStringLiteral("-f") << QStringLiteral("wav")));

    // Sound alone needs no window: it plays at the volume given with nobody calling. A picture,
    // or a choice among sound streams, waits for the caller.
    const struct {
        QString File;
        bool Plays;
    } cases[] = { { tone, true }, { clip, false }, { twoTones, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        auto player = MakePlayer();
        // 30 is the volume to begin at. It has to be in force before the first sound, since such a
        // file starts before anyone could set it.
        ASSERT_TRUE(player->Begin(c.File, nullptr, 30));
        const std::shared_ptr<IFilterGraph> graph = player->GetGraph();
        TQmFilter renderer;
        // The renderer is made during the begun open, so it may not exist yet when Begin returns.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                renderer = graph->FindFilterByName(QStringLiteral("Audio Renderer"));
                return static_cast<bool>(renderer);
            },
            Timeout));
        const GstState cued = c.Plays ? GST_STATE_PLAYING : GST_STATE_PAUSED;
        ASSERT_TRUE(QTest::qWaitFor([&] { return StateOf(renderer) == cued; }, Timeout));
        // A moment more, to catch a renderer that passes through PAUSED on its way to PLAYING or
        // falls back from it.
        QTest::qWait(300);
        EXPECT_EQ(StateOf(renderer), cued);
        if (c.Plays) {
            TQmGstPtr<GstElement> volume(
                gst_bin_get_by_name(GST_BIN(renderer.Element()), "volume"));
            ASSERT_TRUE(volume);
            double linear = 0;
            g_object_get(volume.get(), "volume", &linear, nullptr);
            // VolumeToDecibels gives hundredths of a decibel. Divided by 100 and then by 20 for an
            // amplitude, hence by 2000, they are the exponent of the linear factor: -2000, for
            // example, would give 0.1.
            EXPECT_NEAR(linear, std::pow(10.0, VolumeToDecibels(30) / 2000.0), 1e-6);
        }

        player->Open(c.File, nullptr);
        EXPECT_EQ(player->GetState(), psOpened);
        // The volume given to Begin applies to the file that started by itself; the others open at
        // the full 100.
        EXPECT_EQ(player->GetVolume(), c.Plays ? 30 : 100);
        // Open must not disturb a file that already plays, nor start one that waits.
        EXPECT_EQ(StateOf(renderer), cued);
        player->Play();
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->GetPosition() >= 1; }, Timeout));
        player->Close();
    }

    // One that ends before it is opened still tells its end.
    Events.clear();
    ASSERT_TRUE(Player->Begin(blip, nullptr, 30));
    // The blip lasts 0.2 s, so it has long ended when Open is called. The wait handles events
    // meanwhile, which gives the player the chance to lose the completion.
    QTest::qWait(1000);
    Player->Open(blip, nullptr);
    Player->Play();
    // The end that came before Open still has to be told after it, or a playlist would wait on
    // this item for ever.
    EXPECT_TRUE(WaitForEvent(EC_COMPLETE));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
}

TEST_F(PlayerTest, EachNotificationTakesOneEventAndExceptionsStayInside)
{
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    // A notification without a player does nothing.
    QCoreApplication::postEvent(
        Player->EventWindow.get(), new TQmGraphNotifyEvent(WM_GRAPHNOTIFY, 0));
    // Delivers the posted notification, whose parameter of 0 stands for no player. The test passes
    // this point if nothing happens.
    QCoreApplication::processEvents();

    Player->Open(tone, nullptr);
    // Replaces the fixture's callback, so it has to note the event itself, and does so before it
    // throws.
    Player->OnGraphEvent = [this](int code, int, int) {
        Events.push_back(code);
        throw std::runtime_error("the receiver fails");
    };
    // 9 s of 10, which leaves one second to play.
    Player->SetPosition(9);
    Player->Play();
    ASSERT_TRUE(WaitForEvent(EC_COMPLETE));
    // Exactly one entry: the exception neither escaped through the event loop nor caused the event
    // to be delivered again.
    EXPECT_EQ(Events, std::vector<int> { EC_COMPLETE });
}

TEST_F(PlayerTest, TheReceiverMayCloseAndDeleteThePlayerOnAnEvent)
{
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    Player->Open(tone, nullptr);
    // As the main window does at the end of an item, before it opens the next one.
    Player->OnGraphEvent = [this](int code, int, int) {
        // This runs inside the player's own handling of the notification. After the callback
        // returns, that handling must not touch the player any more, because the next line deletes
        // it.
        Player->Close();
        Player.reset();
        Events.push_back(code);
    };
    Player->SetPosition(9);
    Player->Play();
    ASSERT_TRUE(WaitForEvent(EC_COMPLETE));
    // Empty as the callback left it; TearDown checks for this before it closes the player.
    EXPECT_FALSE(Player);
}

namespace {

// Reads the level of what the null sink plays from its monitor.
class TLevelMeter {
public:
    // Records from the given monitor source and has the level element post a message every
    // 50000000 ns, that is 50 ms. Ten measurements thus take about half a second.
    explicit TLevelMeter(const QString& monitor)
    {
        const QByteArray description = "pulsesrc device=" + monitor.toUtf8()
            + " ! audioconvert ! level interval=50000000 ! fakesink sync=false";
        Pipeline = gst_parse_launch(description.constData(), nullptr);
        gst_element_set_state(Pipeline, GST_STATE_PLAYING);
        Bus = gst_element_get_bus(Pipeline);
    }
    ~TLevelMeter()
    {
        // An element must be in the NULL state before its last reference goes, so this comes
        // before the two releases.
        gst_element_set_state(Pipeline, GST_STATE_NULL);
        gst_object_unref(Bus);
        gst_object_unref(Pipeline);
    }

    // The mean RMS level in dB over count measurements from now on.
    double Measure(int count)
    {
        std::vector<double> levels;
        // Throws away what piled up on the bus before the call, so that the mean covers the time
        // from now on and not an earlier volume.
        while (GstMessage* old = gst_bus_pop_filtered(Bus, GST_MESSAGE_ELEMENT))
            gst_message_unref(old);
        const bool measured = QTest::qWaitFor(
            [&] {
                while (GstMessage* message = gst_bus_pop_filtered(Bus, GST_MESSAGE_ELEMENT)) {
                    const GstStructure* s = gst_message_get_structure(message);
                    if (gst_structure_has_name(s, "level")) {
                        // The message carries one RMS value per channel, in dB; the first channel
                        // is enough for this tone.
                        const auto* channels = static_cast<const GValueArray*>(
                            g_value_get_boxed(gst_structure_get_value(s, "rms")));
                        if (channels && channels->n_values > 0)
                            levels.push_back(g_value_get_double(&channels->values[0]));
                    }
                    gst_message_unref(message);
                }
                return static_cast<int>(levels.size()) >= count;
            },
            Timeout);
        // 0 dB is full scale, so a measurement that timed out cannot pass for silence.
        if (!measured || levels.empty())
            return 0;
        double sum = 0;
        // Levels are held to at least -200 dB. Digital silence has no finite level, and a single
        // such value would otherwise make the mean useless.
        for (double level : levels)
            sum += std::max(level, -200.0);
        return sum / levels.size();
    }

private:
    GstElement* Pipeline;
    GstBus* Bus;
};

// Runs pactl and gives its output without the surrounding white space. A failed command gives an
// empty string, so the caller can tell a missing server by that alone.
QString Pactl(const QStringList& args)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), args);
    pactl.waitForFinished(10000);
    return pactl.exitCode() == 0 ? QString::fromUtf8(pactl.readAllStandardOutput()).trimmed()
                                 : QString();
}

} // namespace

TEST_F(PlayerTest, TheVolumeChangesTheLevelThatReachesTheSink)
{
    QM_REQUIRE_CLIP(tone, QmMediaFixtures::AudioTone());
    if (!HasElement("pulsesrc") || !HasElement("level"))
        GTEST_SKIP() << "pulsesrc or level missing";
    // A sink of this test's own, so that no other test's sound mixes in.
    const QString sink = QStringLiteral("qm_volume_%1").arg(QCoreApplication::applicationPid());
    // pactl prints the index of the module it loaded, and the same index is needed to unload it at
    // the end.
    const QString module = Pactl({ QStringLiteral("load-module"),
        QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + sink });
    if (module.isEmpty())
        GTEST_SKIP() << "no PulseAudio server";
    // PulseAudio's client library reads this variable when it connects, so it has to be set before
    // Open creates the audio output.
    qputenv("PULSE_SINK", sink.toUtf8());
    {
        TLevelMeter meter(sink + QStringLiteral(".monitor"));
        Player->Open(tone, nullptr);
        // Set explicitly, so that the first measurement does not depend on the default volume.
        Player->SetVolume(100);
        Player->Play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Player->GetPosition() >= 1; }, Timeout));
        meter.Measure(10); // what was buffered before
        const double full = meter.Measure(10);
        Player->SetVolume(50);
        // Discarded like the one before: sound buffered at the old volume still comes out for a
        // while after the change.
        meter.Measure(10);
        const double half = meter.Measure(10);
        Player->SetVolume(0);
        meter.Measure(10);
        const double silent = meter.Measure(10);
        Player->Close();

        // -0.22 dB and -15.27 dB: 15.05 dB apart.
        EXPECT_GT(full, -40.0);
        EXPECT_NEAR(full - half, 15.05, 1.0) << full << " " << half;
        EXPECT_LT(silent, -90.0);
    }
    // Taken back after the meter is gone, so that later tests play to the default sink again and
    // the module can be unloaded with nothing recording from it.
    qunsetenv("PULSE_SINK");
    Pactl({ QStringLiteral("unload-module"), module });
}

namespace {

// The sound device's clock as PulseAudio gives it just after a corked stream starts again:
// once it reads two hours ahead, and it never reads less after that.
struct TWildDeviceClock {
    // Static, because the function in the clock has no room for an object of ours, and atomic,
    // because the clock is read on GStreamer's threads while the test arms it and looks at it. One
    // clock at a time can be armed.
    static inline std::atomic<GstAudioClockGetTimeFunc> Original = nullptr;
    static inline std::atomic<bool> Armed = false;
    static inline std::atomic<GstClockTime> Floor = GST_CLOCK_TIME_NONE;

    // Takes the place of the clock's own function. If the first reading after arming is 10 s, the
    // floor becomes 7210 s; a true reading of 10.04 s then also gives 7210 s, until the real time
    // passes the floor.
    static GstClockTime Read(GstClock* clock, gpointer data)
    {
        const GstClockTime time = Original.load()(clock, data);
        if (time == GST_CLOCK_TIME_NONE)
            return time;
        // The exchange lets one reading alone set the floor, even if two threads read at the same
        // moment.
        if (Armed.exchange(false))
            Floor = time + 2 * 3600 * GST_SECOND;
        const GstClockTime floor = Floor;
        // GST_CLOCK_TIME_NONE is the largest value of its type, so without the first check an
        // unset floor would count as later than the real time and be returned.
        return floor != GST_CLOCK_TIME_NONE && floor > time ? floor : time;
    }

    // The next reading of the audio sink's device clock jumps two hours ahead and stays there.
    static void ArmOn(GstElement* audioSink)
    {
        // The clock the sink derives from its own device, whichever clock the pipeline has chosen
        // to run by.
        auto* clock = GST_AUDIO_CLOCK(GST_AUDIO_BASE_SINK(audioSink)->provided_clock);
        // Stored before the function is exchanged, as Read may be called the moment it is in
        // place. Call ArmOn once per clock: a second time it would store Read itself, which would
        // then call itself without end.
        Original = clock->func;
        Floor = GST_CLOCK_TIME_NONE;
        Armed = true;
        // Exchanged in one step, because another thread may be about to read the clock.
        g_atomic_pointer_set(&clock->func, &Read);
    }
};

// The first element inside the filter named name that is of type.
GstElement* InnerElement(IFilterGraph& graph, const char* name, GType type)
{
    GstElement* bin = graph.FindFilterByName(QString::fromUtf8(name)).Element();
    // Covers both a filter that is not in the graph and one that is a single element with nothing
    // inside.
    if (!bin || !GST_IS_BIN(bin))
        return nullptr;
    GValue found = G_VALUE_INIT;
    GstIterator* children = gst_bin_iterate_recurse(GST_BIN(bin));
    // The search stops at the first child for which the function gives 0, as with a comparison
    // that finds equality.
    const bool any = gst_iterator_find_custom(
        children,
        [](gconstpointer child, gconstpointer wanted) {
            return G_TYPE_CHECK_INSTANCE_TYPE(g_value_get_object(static_cast<const GValue*>(child)),
                       *static_cast<const GType*>(wanted))
                ? 0
                : 1;
        },
        &found, &type);
    gst_iterator_free(children);
    GstElement* element = any ? GST_ELEMENT(g_value_get_object(&found)) : nullptr;
    // Gives back the reference the value held, so the pointer returned is a borrowed one and valid
    // as long as the graph keeps the element.
    g_value_unset(&found);
    return element; // the graph holds it
}

} // namespace

TEST_F(PlayerTest, AWildReadingOfTheSoundDevicesClockStopsNoPicture)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    Player->Open(clip, nullptr);
    Player->Play();
    // Waits until sound has been playing for a while, so that the device's clock is in use when it
    // is tampered with.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Player->GetPosition() >= 1; }, Timeout));
    auto graph = Player->GetGraph();
    // The named filters are bins; the clock and the counters belong to the actual sinks inside
    // them.
    GstElement* audio = InnerElement(*graph, "Audio Renderer", GST_TYPE_AUDIO_BASE_SINK);
    GstElement* video = InnerElement(*graph, "Video Renderer", GST_TYPE_VIDEO_SINK);
    ASSERT_TRUE(audio && video);
    TWildDeviceClock::ArmOn(audio);

    // The rest of the clip plays at its pace to its end, every picture shown.
    EXPECT_TRUE(WaitForEvent(EC_COMPLETE));
    // Read clears the flag with its first call. If it were still set, the jump would not have
    // happened and the test would have shown nothing.
    EXPECT_FALSE(TWildDeviceClock::Armed) << "the device clock was not read";
    GstStructure* stats = nullptr;
    g_object_get(video, "stats", &stats, nullptr);
    ASSERT_TRUE(stats);
    // Zero to begin with, so a missing count of rendered frames fails the check below.
    guint64 rendered = 0;
    guint64 dropped = 0;
    gst_structure_get_uint64(stats, "rendered", &rendered);
    gst_structure_get_uint64(stats, "dropped", &dropped);
    gst_structure_free(stats);
    // The clip has 75 frames. A few may be lost on a busy machine, but pictures held up or thrown
    // away for a clock two hours ahead would miss these limits by far.
    EXPECT_GE(rendered, 70u);
    EXPECT_LE(dropped, 3u);
}

TEST_F(PlayerTest, AWildReadingOfTheSoundDevicesClockHoldsUpNoSeekAfterIt)
{
    QM_REQUIRE_VIDEO_CLIP(clip);
    Player->Open(clip, nullptr);
    Player->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Player->GetPosition() >= 1; }, Timeout));
    auto graph = Player->GetGraph();
    GstElement* audio = InnerElement(*graph, "Audio Renderer", GST_TYPE_AUDIO_BASE_SINK);
    ASSERT_TRUE(audio);
    TWildDeviceClock::ArmOn(audio);
    // The seek has to come after the wild reading, so this waits until the clock has been read
    // once since it was armed.
    ASSERT_TRUE(QTest::qWaitFor([] { return !TWildDeviceClock::Armed; }, Timeout));

    // The sink starts again after the seek at the time of that reading, hours ahead: its
    // samples must not go there.
    Player->SetPosition(1);
    // About two seconds are left to play from position 1. Samples placed two hours ahead would
    // keep the end from coming within the 15 s allowed.
    EXPECT_TRUE(WaitForEvent(EC_COMPLETE));
}
