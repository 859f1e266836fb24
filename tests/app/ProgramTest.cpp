// The program as a user starts it: real processes on the test's X server, sharing one private
// settings store.
#include "app/QmHandover.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <gtest/gtest.h>

namespace {

// The handover server's name is derived from this text and the window search matches it in full,
// so it has to equal the program's own title exactly.
const QString Title = QStringLiteral("QmPlayer v0.7.2");

// Starts real copies of the program and judges them from outside: by their process state, their
// windows and the settings file they leave. A test usually prepares the file, starts one or two
// copies, ends them and only then reads what was saved.
class ProgramTest : public testing::Test {
protected:
    // Ends whatever a failed ASSERT left running. A surviving copy would still listen, and could
    // take over the files of the next test's start.
    void TearDown() override
    {
        for (QProcess* p : Started) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
    }

    // The process is recorded before it is started, so TearDown frees it even if the start fails.
    // An empty folder leaves the child in the test's own working directory. EXPECT is used because
    // a fatal ASSERT cannot return from a function that has a result.
    QProcess* Start(const QStringList& arguments, const QString& folder = QString(),
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        auto* process = new QProcess;
        Started << process;
        process->setWorkingDirectory(folder);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QmTestEnvironment::ProgramDir() + QStringLiteral("/QmPlayer"), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    // Starts the first copy and waits until it listens for later starts.
    QProcess* StartFirst(const QStringList& arguments = {})
    {
        QProcess* process = Start(arguments);
        // The server shows up as a file, and its existence is the sign that a second start will
        // find someone to hand its files to.
        EXPECT_TRUE(
            QTest::qWaitFor([] { return QFile::exists(HandoverServerName(Title)); }, 15000));
        return process;
    }

    // Ends a copy the way a session logout does, and waits for its shutdown.
    static void Quit(QProcess* process)
    {
        // A process that has ended has no id: kill(0) would end the test's whole group.
        ASSERT_EQ(process->state(), QProcess::Running);
        ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
        // NormalExit shows that the program handled SIGTERM and left by itself. A process killed
        // by the signal would be reported as CrashExit.
        ASSERT_TRUE(process->waitForFinished(15000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    }

    // Whether process shows a player window on the X server (other tests' windows share it).
    static bool ShowsMainWindow(const QProcess* process)
    {
        // With --all a window has to match both the process id and the title; otherwise either one
        // would do. xdotool prints the ids of the matches, so empty output means no window, and it
        // also makes this return false if the tool could not run.
        QProcess search;
        search.start(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--pid"), QString::number(process->processId()),
                QStringLiteral("--name"), QStringLiteral("^") + Title + QStringLiteral("$") });
        search.waitForFinished(5000);
        return !search.readAllStandardOutput().trimmed().isEmpty();
    }

    // Changes are sure to be in the file once the returned object is destroyed. That is why the
    // tests write inside a block of their own, which ends before the next copy starts.
    static QSettings Stored()
    {
        return QSettings(QmTestEnvironment::SettingsFile(), QSettings::IniFormat);
    }

    // Every process made by Start, owned here until TearDown deletes it.
    QList<QProcess*> Started;
};

TEST_F(ProgramTest, FirstRunSavesEverySectionWithDefaultsAndTheNextRunKeepsThem)
{
    // This run has nothing to do but start and end, so the values read below are the defaults it
    // wrote itself.
    Quit(StartFirst());
    {
        QSettings stored = Stored();
        const QStringList sections = stored.childGroups();
        for (const char* section :
            { "PLAYER", "PLAYBACK", "SHORTCUTS", "COLOR_CTRL", "OTHER", "PLAYLIST", "FILTERS" })
            EXPECT_TRUE(sections.contains(QLatin1String(section))) << section;
        EXPECT_EQ(stored.value("PLAYER/ExitFullScreenAtTheEndOfPlayBack").toString(), "1");
        EXPECT_EQ(stored.value("PLAYER/DisplayFileName").toString(), "1");
        EXPECT_EQ(stored.value("PLAYBACK/VideoIncStep").toString(), "30");
        EXPECT_EQ(stored.value("PLAYBACK/AudioIncStep").toString(), "5");
        EXPECT_EQ(stored.value("COLOR_CTRL/Brightness").toString(), "750");
        EXPECT_EQ(stored.value("OTHER/Volume").toString(), "50");
        // An empty list has no current item, which is stored as -1.
        EXPECT_EQ(stored.value("PLAYLIST/CurrListIndex").toString(), "-1");
        EXPECT_EQ(stored.value("FILTERS/VMRType").toString(), "1");

        // Each value differs from its default, such as 73 against a volume of 50, so a second run
        // that wrote defaults again would be noticed. The two list entries need not exist as
        // files.
        stored.setValue("OTHER/Volume", "73");
        stored.setValue("PLAYBACK/AutoZoom", "150");
        stored.setValue("PLAYER/RememberPlayList", "1");
        stored.setValue("PLAYLIST/0", "/media/one.avi");
        stored.setValue("PLAYLIST/1", "/media/two.avi");
        stored.setValue("PLAYLIST/CurrListIndex", "1");
    }

    Quit(StartFirst());
    QSettings stored = Stored();
    EXPECT_EQ(stored.value("OTHER/Volume").toString(), "73");
    EXPECT_EQ(stored.value("PLAYBACK/AutoZoom").toString(), "150");
    EXPECT_EQ(stored.value("PLAYLIST/0").toString(), "/media/one.avi");
    EXPECT_EQ(stored.value("PLAYLIST/1").toString(), "/media/two.avi");
    EXPECT_EQ(stored.value("PLAYLIST/CurrListIndex").toString(), "1");
}

TEST_F(ProgramTest, SecondStartHandsItsFilesOverAndEnds)
{
    {
        QSettings stored = Stored();
        // Without this option the list would not be kept, and the saved list is the test's only
        // view of what the first copy received.
        stored.setValue("PLAYER/RememberPlayList", "1");
    }
    QProcess* first = StartFirst();

    const QStringList files { QmMediaFixtures::VideoWithAudio(), QmMediaFixtures::AudioTone(),
        QmMediaFixtures::Clip(QStringLiteral("tone-2s.ogg"),
            { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=660:duration=2"), QStringLiteral("-c:a"),
                QStringLiteral("libvorbis"), QStringLiteral("-f"), QStringLiteral("ogg") }) };
    // A clip that could not be made is an empty string, and handing that over would test something
    // else.
    if (files.contains(QString()))
        GTEST_SKIP() << "clips cannot be made here";
    QProcess* second = Start(files);
    ASSERT_TRUE(second->waitForFinished(15000));
    // The second start must end by itself and with success, while the first copy goes on running.
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    // The first copy has to end before the file is read, as its list is taken from what it saves
    // on leaving.
    Quit(first);
    // Every handed-over file replaced the list in turn: the last one is left.
    QSettings stored = Stored();
    EXPECT_EQ(stored.value("PLAYLIST/0").toString(), files.last());
    EXPECT_FALSE(stored.contains("PLAYLIST/1"));
    EXPECT_EQ(stored.value("PLAYLIST/CurrListIndex").toString(), "0");
}

TEST_F(ProgramTest, ARelativeNameIsHandedOverAsTheSecondStartMeantIt)
{
    const QString clip = QmMediaFixtures::AudioTone();
    if (clip.isEmpty())
        GTEST_SKIP() << "clip cannot be made here";
    {
        QSettings stored = Stored();
        stored.setValue("PLAYER/RememberPlayList", "1");
    }
    QProcess* first = StartFirst();
    const QFileInfo info(clip);
    // The second copy gets a bare file name and runs in the clip's folder, while the first runs in
    // the test's. The name means the right file only to the second copy, so it has to be made
    // absolute before it is handed over.
    QProcess* second = Start({ info.fileName() }, info.path());
    ASSERT_TRUE(second->waitForFinished(15000));
    Quit(first);
    EXPECT_EQ(Stored().value("PLAYLIST/0").toString(), info.absoluteFilePath());
}

TEST_F(ProgramTest, AFileManagersUrisOpenAsPathsAndQtsOptionsAreNoFiles)
{
    const QString tone = QmMediaFixtures::AudioTone();
    if (tone.isEmpty())
        GTEST_SKIP() << "clip cannot be made here";
    QTemporaryDir folder;
    // Spaces and umlauts have to be percent-encoded in a URI: "Köln" becomes "K%C3%B6ln". A
    // program that took the argument for a plain path would store that form instead of the real
    // name.
    const QString first = folder.filePath(QStringLiteral("Grüße aus Köln.wav"));
    const QString second = folder.filePath(QStringLiteral("Zweite Datei.wav"));
    ASSERT_TRUE(QFile::copy(tone, first) && QFile::copy(tone, second));
    const auto uri = [](const QString& file) {
        return QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded());
    };
    {
        QSettings stored = Stored();
        stored.setValue("PLAYER/RememberPlayList", "1");
    }

    // As a desktop entry's %U starts the program.
    QProcess* running = StartFirst({ uri(first) });
    // The server's file alone does not show that the window is up, so the test waits for the
    // window before ending the copy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsMainWindow(running); }, 15000));
    Quit(running);
    EXPECT_EQ(Stored().value("PLAYLIST/0").toString(), first);

    running = StartFirst();
    // Qt takes out -style together with its value. If "fusion" were passed on as a file, it would
    // come last and replace the second clip in the list.
    QProcess* later = Start({ uri(second), QStringLiteral("-style"), QStringLiteral("fusion") });
    ASSERT_TRUE(later->waitForFinished(15000));
    Quit(running);
    EXPECT_EQ(Stored().value("PLAYLIST/0").toString(), second);
    EXPECT_FALSE(Stored().contains("PLAYLIST/1"));
}

TEST_F(ProgramTest, WithMultipleInstancesAllowedEachCopyRunsOnItsOwn)
{
    {
        QSettings stored = Stored();
        stored.setValue("PLAYER/AllowMultipleInstances", "1");
    }
    QProcess* first = StartFirst();
    QProcess* second = Start({ QmMediaFixtures::AudioTone() });
    // Windows are looked up by process id, so two windows with the same title are still told
    // apart, and each copy has to show its own.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return ShowsMainWindow(first) && ShowsMainWindow(second); }, 15000));
    EXPECT_EQ(second->state(), QProcess::Running);
    Quit(second);
    Quit(first);
}

TEST_F(ProgramTest, AStartTheRunningCopyDeclinesOpensItsOwnWindow)
{
    const QString clip = QmMediaFixtures::AudioTone();
    if (clip.isEmpty())
        GTEST_SKIP() << "clip cannot be made here";
    {
        QSettings stored = Stored();
        stored.setValue("PLAYER/AllowMultipleInstances", "1");
    }
    QProcess* first = StartFirst();
    // The window shows that this copy is past its start with the option at 1. Changing the file
    // earlier could let it read the 0 written below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsMainWindow(first); }, 15000));
    // The stored option no longer says what the running copy holds (another copy saved it
    // since): the later start asks, and is declined.
    {
        QSettings stored = Stored();
        stored.setValue("PLAYER/AllowMultipleInstances", "0");
    }
    QProcess* second = Start({ clip });
    // A start that is declined must not be lost: the second copy shows a window of its own instead
    // of ending.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsMainWindow(second); }, 15000));
    Quit(second);
    Quit(first);
}

TEST_F(ProgramTest, CloseAtTheEndOfPlayBackEndsTheProgramWithItsSettingsSaved)
{
    const QString clip = QmMediaFixtures::VideoWithAudio();
    if (clip.isEmpty())
        GTEST_SKIP() << "clip cannot be made here";
    {
        QSettings stored = Stored();
        stored.setValue("PLAYER/CloseAtTheEndOfPlayBack", "1");
        stored.setValue("PLAYER/RememberPlayList", "1");
        // 64 is not the default volume, so finding it afterwards shows that the program loaded the
        // value and saved it again.
        stored.setValue("OTHER/Volume", "64");
    }
    QProcess* player = Start({ clip });
    // No signal is sent here: the program has to end by itself when the clip does, and the long
    // limit leaves time to play it.
    ASSERT_TRUE(player->waitForFinished(30000));
    EXPECT_EQ(player->exitStatus(), QProcess::NormalExit);
    QSettings stored = Stored();
    EXPECT_EQ(stored.value("PLAYLIST/0").toString(), clip);
    EXPECT_EQ(stored.value("OTHER/Volume").toString(), "64");
}

TEST_F(ProgramTest, ATerminationUnderAnOpenBoxEndsTheProgramWithItsSettingsSaved)
{
    const QString broken = QmMediaFixtures::RandomBytes();
    if (broken.isEmpty())
        GTEST_SKIP() << "clip cannot be made here";
    // Each case is a full run from a fresh settings file, with the name added to failures to tell
    // which one went wrong.
    struct Case {
        const char* Name;
        // The settings file as the copy finds it, and its command line.
        QByteArray Settings;
        QStringList Arguments;
    };
    const Case cases[] = {
        // A box about the settings, open while the window is still being made.
        { "settings", "[PLAYER]\nAlwaysOnTop=1\nOpenFilesInFullScreen=a, b\n", {} },
        // The failed open's box, from the running window.
        { "open", "[PLAYER]\nAlwaysOnTop=1\nRememberPlayList=1\n", { broken } },
    };
    for (const Case& c : cases) {
        QFile settings(QmTestEnvironment::SettingsFile());
        QDir().mkpath(QFileInfo(settings).absolutePath());
        // The text is written as raw bytes because QSettings would put quotes around a value with
        // a comma. Unquoted, "a, b" is read back as a list of two instead of a single value.
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(c.Settings);
        settings.close();
        QProcess* player = Start(c.Arguments);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsMainWindow(player); }, 15000)) << c.Name;
        // The window can be visible before its box is, so half a second is allowed for the box to
        // open before the signal is sent.
        QTest::qWait(500);
        // A fatal failure inside Quit returns only from Quit, so the lines below still run and
        // clean up.
        Quit(player);
        // A copy left running would take the next case's start over.
        player->kill();
        player->waitForFinished(5000);
        EXPECT_EQ(player->exitCode(), 0) << c.Name;
        QSettings stored = Stored();
        // Saved: a section the file lacked is there.
        EXPECT_EQ(stored.value("OTHER/Volume").toString(), "50") << c.Name;
        // Only the second case passes a file. The broken one stays in the list although it could
        // not be opened.
        if (!c.Arguments.isEmpty()) {
            EXPECT_EQ(stored.value("PLAYLIST/0").toString(), broken) << c.Name;
        }
    }
}

TEST_F(ProgramTest, WhenTheXServerGoesTheProgramEndsWithItsStateSaved)
{
    const QString clip = QmMediaFixtures::VideoWithAudio();
    if (clip.isEmpty())
        GTEST_SKIP() << "clip cannot be made here";
    {
        QSettings stored = Stored();
        stored.setValue("PLAYER/RememberPlayList", "1");
    }
    // An X server of the test's own, as the other tests share theirs.
    int display = 150;
    // A number is taken only if neither its socket nor its lock file exists, starting at 150 and
    // counting up. A lock without a socket can belong to a server that is just starting.
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))
        || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
        ++display;
    QProcess server;
    server.start(QStringLiteral("Xvfb"),
        { QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("800x600x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    ASSERT_TRUE(server.waitForStarted(5000));
    // The player must not start before the socket is there, or it would find no display to connect
    // to.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)); }, 10000));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the child's environment is changed; the test itself stays on the shared server.
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    // StartFirst takes no environment, so its wait for the handover server is repeated below.
    QProcess* player = Start({ clip }, QString(), environment);
    ASSERT_TRUE(QTest::qWaitFor([] { return QFile::exists(HandoverServerName(Title)); }, 15000));
    // Playing, its picture on that server.
    QTest::qWait(2000);

    server.terminate();
    ASSERT_TRUE(server.waitForFinished(5000));
    // Nothing is sent to the player: losing its display has to be enough to make it end.
    ASSERT_TRUE(player->waitForFinished(15000));
    QSettings stored = Stored();
    EXPECT_EQ(stored.value("PLAYLIST/0").toString(), clip);
    // The test stored nothing but RememberPlayList, so this value can only come from the player's
    // own saving.
    EXPECT_EQ(stored.value("PLAYBACK/VideoIncStep").toString(), "30");
}

} // namespace
