// Files whose decoder is not installed (GStreamer run without its Theora plugin): what the
// player plays of them, what it reports missing, and the desktop's codec installer.

#include "engine/QmCodecInstaller.h"
#include "engine/QmFilterClass.h"
#include "engine/QmMedia.h"
#include "i18n/QmError.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/HiddenPlugins.h"
#include "tests/support/MediaFixtures.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <optional>

namespace {

// In milliseconds. A wait returns as soon as its condition holds, so only a failing test spends
// the whole of it.
constexpr int Timeout = 15000;

// Built at the first call and not at program start, which lets SetUp make the clips beforehand.
// The one object serves the whole process.
QmHiddenPlugins& Plugins()
{
    static QmHiddenPlugins plugins({ QStringLiteral("libgsttheora.so") });
    return plugins;
}

// A user graph with the demuxer of that factory, or none.
void AddDemuxer(TQmGraphFilterList& filters, const char* factory)
{
    // An empty name leaves the list empty, and the player then picks its elements by autoplugging.
    if (!*factory)
        return;
    auto filter = std::make_unique<TQmGraphFilter>();
    filter->Name = QStringLiteral("Demuxer");
    filter->CLSID = ClsidOfFactory(QString::fromLatin1(factory));
    filters.Add(std::move(filter));
}

// Clip holds Theora video with sound, VideoOnly the video alone. Each test gets a new fixture, but
// the installed decoders belong to the process: after a test that installs Theora, a later one in
// the same process no longer meets the conditions SetUp asks for.
class MissingCodecTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The clips are made before GStreamer starts, by ffmpeg.
        Clip = QmMediaFixtures::TheoraClip(true);
        VideoOnly = QmMediaFixtures::TheoraClip(false);
        if (Clip.isEmpty() || VideoOnly.isEmpty())
            GTEST_SKIP() << "ffmpeg cannot make Theora clips";
        if (!Plugins().Hidden())
            GTEST_SKIP() << "needs a process of its own in which Theora is not installed";
        // The premise of the tests: the video cannot be decoded while the sound can. Without
        // Vorbis, Clip would have nothing to play either.
        ASSERT_FALSE(HasDecoderFor("video/x-theora"));
        ASSERT_TRUE(HasDecoderFor("audio/x-vorbis"));
    }

    std::unique_ptr<TQmMDAPlayer> MakePlayer()
    {
        auto player = std::make_unique<TQmMDAPlayer>(nullptr);
        // The callbacks write into the fixture, so a player must not outlive it. The tests keep
        // theirs in local variables.
        player->OnGraphEvent = [this](int code, int, int) { Events.push_back(code); };
        player->OnError = [this](TQmCustomPlayer*, const QString& text) { Errors << text; };
        return player;
    }

    QString Clip;
    QString VideoOnly;
    std::vector<int> Events;
    QStringList Errors;
};

TEST_F(MissingCodecTest, TheSoundOfAVideoNothingDecodesPlaysAndTheVideoIsReportedMissing)
{
    // Through GStreamer's autoplugging, and through a demuxer of the user's, whose streams each
    // get a decoder of their own.
    for (const char* demuxer : { "", "matroskademux" }) {
        SCOPED_TRACE(demuxer);
        TQmGraphFilterList filters;
        AddDemuxer(filters, demuxer);
        // An EC_COMPLETE left from the first round would end the second round's wait at once.
        Events.clear();
        auto player = MakePlayer();
        ASSERT_NO_THROW(player->Open(Clip, &filters)) << Errors.join(u'\n').toStdString();
        EXPECT_FALSE(player->HasVideo());
        const auto missing = player->GetMissingPlugins();
        // The Vorbis stream has its decoder, so the video is the one entry.
        ASSERT_EQ(missing.size(), 1U);
        EXPECT_EQ(missing[0].Description, QStringLiteral("Theora decoder"));
        EXPECT_TRUE(missing[0].Video);
        // The detail is a row of fields parted by bars. Its start and its last field are compared,
        // and the text between them is left open.
        EXPECT_TRUE(missing[0].InstallerDetail.startsWith(QStringLiteral("gstreamer|1.0|")));
        EXPECT_TRUE(missing[0].InstallerDetail.contains(QStringLiteral("decoder-video/x-theora")))
            << missing[0].InstallerDetail.toStdString();
        ASSERT_TRUE(player->GetGraph()->FindFilterByName(QStringLiteral("Audio Renderer")));
        player->Play();
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->GetPosition() > 0; }, Timeout));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return std::find(Events.begin(), Events.end(), EC_COMPLETE) != Events.end(); },
            Timeout));
        player->Close();
    }
}

TEST_F(MissingCodecTest, AFileWithNothingToDecodeNamesWhatIsMissing)
{
    for (const char* demuxer : { "", "matroskademux" }) {
        SCOPED_TRACE(demuxer);
        TQmGraphFilterList filters;
        AddDemuxer(filters, demuxer);
        // Both rounds append to the same list, and the count below is for one failed Open.
        Errors.clear();
        auto player = MakePlayer();
        // A failed Open does two things: it hands the text to OnError and it throws.
        EXPECT_THROW(player->Open(VideoOnly, &filters), EQmAbort);
        ASSERT_EQ(Errors.size(), 1);
        EXPECT_TRUE(Errors[0].endsWith(QStringLiteral(
            "No decoder for this file's format is installed.\nMissing: Theora decoder")))
            << Errors[0].toStdString();
        // The list of missing plugins outlasts the failed Open, while the graph does not.
        const auto missing = player->GetMissingPlugins();
        ASSERT_EQ(missing.size(), 1U);
        EXPECT_TRUE(missing[0].InstallerDetail.contains(QStringLiteral("decoder-video/x-theora")));
        EXPECT_FALSE(player->GetGraph());
    }
}

TEST_F(MissingCodecTest, TheInstallerIsGivenWhatIsMissingAndItsResultIsReported)
{
    auto player = MakePlayer();
    EXPECT_THROW(player->Open(VideoOnly, nullptr), EQmAbort);
    const QString detail = player->GetMissingPlugins().at(0).InstallerDetail;

    EXPECT_FALSE(TQmCodecInstaller::IsSupported());
    TQmCodecInstaller installer;
    // With no installer on the system, Start returns false and must not call back. A call would
    // reach FAIL.
    EXPECT_FALSE(installer.Start({ detail }, 0, [](TQmInstallResult) { FAIL(); }));

    QGuiApplication::setDesktopFileName(QStringLiteral("qmplayer"));
    // The installing ones last: what they install stays installed.
    const struct {
        int ExitCode;
        TQmInstallResult Result;
    } cases[] = {
        { 1, irNotFound },
        { 2, irFailed },
        { 4, irAborted },
        { 77, irFailed },
        { 3, irInstalled },
        { 0, irInstalled },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ExitCode);
        Plugins().UseInstaller(c.ExitCode);
        EXPECT_TRUE(TQmCodecInstaller::IsSupported());
        std::optional<TQmInstallResult> result;
        // Start returns before the installer has ended. The result comes through the event loop,
        // which qWaitFor runs, so IsRunning still holds on the next line.
        ASSERT_TRUE(installer.Start({ detail }, 4242, [&](TQmInstallResult r) { result = r; }));
        EXPECT_TRUE(installer.IsRunning());
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, Timeout));
        EXPECT_EQ(*result, c.Result);
        EXPECT_FALSE(installer.IsRunning());
        // The desktop file name gets its suffix, the window number is passed in decimal, and the
        // detail string goes through unchanged.
        EXPECT_EQ(Plugins().InstallerArguments(),
            (QStringList { QStringLiteral("--desktop-id=qmplayer.desktop"),
                QStringLiteral("--transient-for=4242"), detail }));
        // GStreamer knows of what was installed by the time the result comes.
        EXPECT_EQ(HasDecoderFor("video/x-theora"), c.ExitCode == 3 || c.ExitCode == 0);
    }

    Errors.clear();
    // A new player has to find the decoder in the same process, without a restart.
    player = MakePlayer();
    ASSERT_NO_THROW(player->Open(VideoOnly, nullptr)) << Errors.join(u'\n').toStdString();
    EXPECT_TRUE(player->HasVideo());
    EXPECT_TRUE(player->GetMissingPlugins().empty());
}

TEST_F(MissingCodecTest, AnInstallerThatOutlivesItsOwnerReportsToNoOne)
{
    QTemporaryDir folder;
    const QString gate = folder.filePath(QStringLiteral("gate"));
    // The installer is held back by the gate file, so it is still running when its owner goes out
    // of scope.
    Plugins().UseInstaller(0, gate);
    bool called = false;
    {
        TQmCodecInstaller installer;
        ASSERT_TRUE(installer.Start(
            { QStringLiteral("gstreamer|1.0|test|Theora decoder|decoder-video/x-theora") }, 0,
            [&](TQmInstallResult) { called = true; }));
        // The arguments show that the installer has really started. Leaving the block earlier
        // could destroy the owner before there is anything to outlive it.
        ASSERT_TRUE(QTest::qWaitFor([] { return !Plugins().InstallerArguments().isEmpty(); }));
    }
    QFile(gate).open(QIODevice::WriteOnly);
    // This object started nothing, yet it sees the run of the destroyed one: the running state is
    // shared between installers.
    TQmCodecInstaller observer;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !observer.IsRunning(); }, Timeout));
    // Its result, posted once it ended, has found no one.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    // What it installed is known all the same.
    EXPECT_TRUE(HasDecoderFor("video/x-theora"));
}

} // namespace
