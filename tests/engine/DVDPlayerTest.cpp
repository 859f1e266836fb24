// The DVD player on the test disc under Xvfb and PulseAudio: opening, the error of a folder
// without a playable volume, titles and chapters, the operations that need playing, the stop
// sequence back to the disc's beginning, and a click mapped through the letter-boxed picture.

#include "engine/QmDVDMedia.h"
#include "i18n/QmError.h"
#include "tests/engine/DVDTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

constexpr int Timeout = 15000;

class DVDPlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        Player = std::make_unique<TQmDVDPlayer>(nullptr);
        Player->OnStateChange
            = [this](TQmCustomPlayer* sender) { States.push_back(sender->GetState()); };
        Player->OnGraphEvent = [this](int code, int param1, int) {
            Events.push_back({ code, param1 });
        };
        Player->OnError = [this](TQmCustomPlayer*, const QString& text) { Errors << text; };
        Panel.resize(640, 480);
    }

    void TearDown() override
    {
        if (Player && Player->GetState() != psClosed)
            Player->Close();
    }

    void Open()
    {
        const QString item = TestDVDItem();
        ASSERT_FALSE(item.isEmpty());
        Panel.show();
        Player->SetOwnerWindow(Panel.winId());
        Player->Open(item, nullptr);
    }

    void Play()
    {
        Open();
        Player->Play();
        Player->FitVideo();
        // The disc's first-play program takes it to its title menu.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Seen(0x11A); }, Timeout));
    }

    bool Seen(int code) const
    {
        return std::any_of(
            Events.begin(), Events.end(), [code](auto e) { return e.first == code; });
    }

    bool WaitForTitle(int title)
    {
        return QTest::qWaitFor([&] { return Player->GetCurrentTitle() == title; }, Timeout);
    }

    QWidget Panel { nullptr, Qt::FramelessWindowHint };
    std::unique_ptr<TQmDVDPlayer> Player;
    std::vector<TQmPlayerState> States;
    std::vector<std::pair<int, int>> Events;
    QStringList Errors;
};

} // namespace

TEST_F(DVDPlayerTest, OpensTheVolumeOfTheItemsFolder)
{
    QM_REQUIRE_TEST_DVD(folder);
    Open();
    EXPECT_EQ(States, std::vector<TQmPlayerState>({ psOpened }));
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_TRUE(Player->HasVideo());
    // 720 × 480 stored, shown at 4:3.
    EXPECT_EQ(Player->GetVideoWidth(), 640);
    EXPECT_EQ(Player->GetVideoHeight(), 480);
    EXPECT_EQ(Player->GetTitleCount(), 2);
    EXPECT_EQ(Player->GetChapterCount(1), 4);
    EXPECT_EQ(Player->GetChapterCount(2), 3);
    EXPECT_EQ(Player->GetChapterCount(3), 0);
    // In the title menu: no title, no time, no streams.
    EXPECT_EQ(Player->GetCurrentTitle(), 0);
    EXPECT_EQ(Player->GetPosition(), 0);
    EXPECT_EQ(Player->GetDuration(), 0);
    EXPECT_EQ(Player->GetAudioStreamCount(), 0);

    // The angle events of the start were queued before the player took notifications: each
    // still gets one, and none is left for a later notification to take in its place.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Seen(EC_DVD_ANGLES_AVAILABLE));
    EXPECT_TRUE(Seen(EC_DVD_ANGLE_CHANGE));
    int code = 0;
    int param1 = 0;
    int param2 = 0;
    EXPECT_FALSE(
        Player->GetGraph()->QueryInterface<IMediaEventEx>()->GetEvent(code, param1, param2));
}

TEST_F(DVDPlayerTest, AFolderWithoutAPlayableVolumeReportsTheRenderError)
{
    QM_REQUIRE_TEST_DVD(folder);
    QTemporaryDir root;
    const QString broken = root.path() + QStringLiteral("/broken/VIDEO_TS");
    QDir().mkpath(broken);
    QFile ifo(broken + QStringLiteral("/VIDEO_TS.IFO"));
    ASSERT_TRUE(ifo.open(QIODevice::WriteOnly));
    ifo.write(QByteArray(2048, '\x7f'));
    ifo.close();
    const QString empty = root.path() + QStringLiteral("/empty/movie.ifo");
    QDir().mkpath(root.path() + QStringLiteral("/empty"));
    // A disc whose IFO files read but whose video cannot be.
    const QString unreadable = root.path() + QStringLiteral("/unreadable/VIDEO_TS");
    QDir().mkpath(unreadable);
    const QString disc = folder + QStringLiteral("/VIDEO_TS/");
    for (const QString& name : QDir(disc).entryList({ QStringLiteral("*.IFO") }))
        QFile::copy(disc + name, unreadable + QLatin1Char('/') + name);
    // An information file that never answers.
    const QString pipe = root.path() + QStringLiteral("/pipe/VIDEO_TS");
    QDir().mkpath(pipe);
    ASSERT_EQ(
        mkfifo(QFile::encodeName(pipe + QStringLiteral("/VIDEO_TS.IFO")).constData(), 0600), 0);

    for (const QString& item :
        { ifo.fileName(), empty, unreadable + QStringLiteral("/VIDEO_TS.IFO"),
            pipe + QStringLiteral("/VIDEO_TS.IFO") }) {
        Errors.clear();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(Player->Open(item, nullptr), EQmAbort) << item.toStdString();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(Errors, QStringList { QStringLiteral("Failed to render Graph!") });
        EXPECT_EQ(Player->GetState(), psClosed);
        EXPECT_EQ(Player->GetTitleCount(), 0);
        EXPECT_TRUE(States.empty());
    }
    // Nothing is left behind: the disc opens next.
    Open();
    EXPECT_EQ(Player->GetState(), psOpened);
}

TEST_F(DVDPlayerTest, PlaysChaptersAndTitlesWhereAsked)
{
    QM_REQUIRE_TEST_DVD(folder);
    Play();
    Player->PlayChapterInTitle(1, 3);
    ASSERT_TRUE(WaitForTitle(1));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Player->GetPosition() >= 11; }, Timeout));
    EXPECT_EQ(Player->GetCurrentChapter(), 3);
    EXPECT_EQ(Player->QueryDuration(), 20);
    // The events reach OnGraphEvent.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Seen(0x102) && Seen(0x103); }, Timeout));

    // A position lands on the disc's time map, at most a second early.
    Player->SetPosition(15);
    EXPECT_GE(Player->GetPosition(), 14);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Player->GetCurrentChapter() == 4; }, Timeout));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Player->GetPosition() >= 15; }, Timeout));

    // A time right after a title waits for the title to begin.
    Player->PlayTitle(2);
    Player->SetPosition(5);
    ASSERT_TRUE(WaitForTitle(2));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Player->GetCurrentChapter() == 2; }, Timeout));
    EXPECT_GE(Player->GetPosition(), 4);
    EXPECT_EQ(Player->QueryDuration(), 12);
    Player->PlayNextChapter();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Player->GetCurrentChapter() == 3; }, Timeout));
}

TEST_F(DVDPlayerTest, MenusAndButtonsWaitForPlaying)
{
    QM_REQUIRE_TEST_DVD(folder);
    Play();
    Player->PlayTitle(1);
    ASSERT_TRUE(WaitForTitle(1));
    Player->Pause();
    Player->ShowTitleMenu();
    Player->PlayNextChapter();
    EXPECT_EQ(Player->GetCurrentTitle(), 1);
    EXPECT_EQ(Player->GetCurrentChapter(), 1);
    // Title and chapter choices act in any state.
    Player->PlayChapterInTitle(2, 2);
    ASSERT_TRUE(WaitForTitle(2));
    Player->Play();
    Player->ShowTitleMenu();
    ASSERT_TRUE(WaitForTitle(0));
}

TEST_F(DVDPlayerTest, StopSendsTheDiscBackToItsBeginningWithOneStateChange)
{
    QM_REQUIRE_TEST_DVD(folder);
    Play();
    Player->PlayTitle(2);
    ASSERT_TRUE(WaitForTitle(2));
    States.clear();
    Player->Stop();
    EXPECT_EQ(States, std::vector<TQmPlayerState>({ psStopped }));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return Player->GetCurrentTitle() == 0 && Player->GetPosition() == 0; }, Timeout));
    Player->Stop();
    EXPECT_EQ(States.size(), 1u);
    Player->Play();
    Player->PlayTitle(1);
    ASSERT_TRUE(WaitForTitle(1));
}

TEST_F(DVDPlayerTest, AClickHitsTheButtonDrawnUnderItInALetterBoxedPicture)
{
    QM_REQUIRE_TEST_DVD(folder);
    Panel.resize(800, 400);
    Play();
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Player->GetVideoRect(left, top, width, height);
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 400);
    // The 4:3 picture is 533 pixels wide in the middle of the window. Button 2 is at
    // (100,220)-(300,280) of the disc's 720 × 480 pixels; its middle, (200,250), is drawn at
    // (133 + 200 × 533 / 720, 250 × 400 / 480).
    const QPoint middle(133 + 200 * 533 / 720, 250 * 400 / 480);
    // Off the picture nothing is chosen.
    Player->ActivateAtPosition({ 60, middle.y() });
    Player->SelectAtPosition(middle);
    Player->ActivateAtPosition(middle);
    ASSERT_TRUE(WaitForTitle(2));
}
