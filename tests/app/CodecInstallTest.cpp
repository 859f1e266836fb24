// Items whose decoder is not installed (GStreamer without its Theora plugin), as a user meets
// them: the question to install it, the desktop's codec installer (a script that installs the
// plugin, or fails), the item played again after a success; sound without picture with a note.

#include "controls/QmGuard.h"
#include "controls/QmOSD.h"
#include "engine/QmBaseMedia.h"
#include "engine/QmCodecInstaller.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/HiddenPlugins.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

constexpr int Timeout = 15000;

QmHiddenPlugins& Plugins()
{
    static QmHiddenPlugins plugins({ QStringLiteral("libgsttheora.so") });
    return plugins;
}

const QString Question
    = QStringLiteral("\n\nDo you want to search for the missing codec and install it?");

class CodecInstallTest : public WindowFixture {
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
        WindowFixture::SetUp();
    }

    // The error an item without its decoder is reported with.
    QString OpenError(const QString& file) const
    {
        return QStringLiteral("Failed to render Graph!\n\n") + file
            + QStringLiteral("\nNo decoder for this file's format is installed.\nMissing: Theora "
                             "decoder");
    }

    bool Playing(const QString& file, bool video) const
    {
        return WaitForState(psPlaying, Timeout) && Window->PlayIndex >= 0
            && Lines().value(Window->PlayIndex) == file && Window->Player->HasVideo() == video;
    }

    // Runs the event loop until the installer has ended and what its end set off has run.
    static bool WaitForInstallerEnd()
    {
        TQmCodecInstaller observer;
        if (!QTest::qWaitFor([&] { return !observer.IsRunning(); }, Timeout))
            return false;
        // Its result is posted, and the work it leads to posted again by that: a post that
        // posts once more comes after both.
        bool done = false;
        QTimer::singleShot(0, [&] { QTimer::singleShot(0, [&] { done = true; }); });
        return QTest::qWaitFor([&] { return done; }, Timeout);
    }

    QString Clip;
    QString VideoOnly;
};

TEST_F(CodecInstallTest, AnItemWithoutItsDecoderIsOfferedTheInstallerAndPlaysAfterItsSuccess)
{
    const struct {
        const char* Name;
        bool Installer;
        QMessageBox::StandardButton Answer;
        int ExitCode;
        // The boxes after the first: the installer's failure.
        QStringList Then;
        bool Plays;
    } cases[] = {
        { "no installer", false, QMessageBox::Yes, 0, {}, false },
        { "declined", true, QMessageBox::No, 0, {}, false },
        { "not found", true, QMessageBox::Yes, 1,
            { QStringLiteral("No package with the missing codec was found.\nMissing: Theora "
                             "decoder") },
            false },
        { "failed", true, QMessageBox::Yes, 2,
            { QStringLiteral("The missing codec could not be installed.\nMissing: Theora "
                             "decoder") },
            false },
        { "aborted by the user", true, QMessageBox::Yes, 4, {}, false },
        // Last: what it installs stays installed.
        { "installed", true, QMessageBox::Yes, 0, {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Installer)
            Plugins().UseInstaller(c.ExitCode);
        else
            Plugins().UseNoInstaller();
        QmMessageBoxCatcher boxes;
        boxes.Answer = c.Answer;
        QmGuard([&] { Window->WMDropFiles({ VideoOnly }); });
        ASSERT_FALSE(boxes.Texts.isEmpty());
        EXPECT_EQ(boxes.Texts.front(), OpenError(VideoOnly) + (c.Installer ? Question : QString()));
        const bool started = c.Installer && c.Answer == QMessageBox::Yes;
        if (started) {
            ASSERT_TRUE(WaitForInstallerEnd());
            const QStringList arguments = Plugins().InstallerArguments();
            EXPECT_TRUE(
                arguments.contains(QStringLiteral("--transient-for=%1").arg(Window->winId())));
            EXPECT_TRUE(
                arguments.value(arguments.size() - 1).startsWith(QStringLiteral("gstreamer|1.0|")));
        } else {
            EXPECT_TRUE(Plugins().InstallerArguments().isEmpty());
        }
        if (c.Plays) {
            EXPECT_TRUE(Playing(VideoOnly, true));
            EXPECT_FALSE(Window->ImgLogo->isVisible());
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Texts.size() == 1 + c.Then.size(); }));
            EXPECT_EQ(boxes.Texts.mid(1), c.Then);
            EXPECT_FALSE(Window->Player && Window->Player->GetState() != psClosed);
        }
        EXPECT_EQ(boxes.Texts.size(), 1 + c.Then.size());
    }
}

TEST_F(CodecInstallTest, TheSoundOfAVideoWithoutItsDecoderPlaysWithANoteAndThePictureJoinsIt)
{
    Plugins().UseInstaller(0);
    Open({ Clip });
    EXPECT_TRUE(Playing(Clip, false));
    EXPECT_TRUE(Window->ImgLogo->isVisible());
    EXPECT_TRUE(Window->OSD->Showing());
    EXPECT_EQ(Window->OSD->Text(), QStringLiteral("No video: Missing: Theora decoder"));
    // The sound runs on: the audio sink's clock moves the position.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->Player->GetPosition() >= 1; }, Timeout));

    // The offer waits beside the playing item; accepted, the item plays on with its picture.
    QMessageBox* offer = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        offer = Window->findChild<QMessageBox*>(QStringLiteral("CodecInstallOffer"));
        return offer && offer->isVisible();
    }));
    EXPECT_FALSE(offer->isModal());
    EXPECT_EQ(offer->text(), QStringLiteral("No video: Missing: Theora decoder") + Question);
    offer->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(WaitForInstallerEnd());
    EXPECT_TRUE(Playing(Clip, true));
    EXPECT_FALSE(Window->ImgLogo->isVisible());
    EXPECT_GE(Window->Player->GetPosition(), 1);
}

// Each of the two below installs: a test of its own.

TEST_F(CodecInstallTest, AnInstallThatEndsAfterAnotherItemWasOpenedLeavesThatItemPlaying)
{
    const QString tone = QmMediaFixtures::AudioTone();
    if (tone.isEmpty())
        GTEST_SKIP() << "ffmpeg cannot make a tone";
    QTemporaryDir folder;
    const QString gate = folder.filePath(QStringLiteral("gate"));
    Plugins().UseInstaller(0, gate);
    Trigger("acShowPlayList");
    QmMessageBoxCatcher boxes;
    boxes.Answer = QMessageBox::Yes;
    QmGuard([&] { Window->WMDropFiles({ VideoOnly, tone }); });
    ASSERT_EQ(boxes.Texts.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Plugins().InstallerArguments().isEmpty(); }));
    // While the installer runs, the user plays the list's other item.
    Window->LBPlayList->setCurrentRow(1);
    QTest::mouseDClick(Window->LBPlayList->viewport(), Qt::LeftButton, {},
        Window->LBPlayList->visualItemRect(Window->LBPlayList->item(1)).center());
    ASSERT_TRUE(Playing(tone, false));
    QFile(gate).open(QIODevice::WriteOnly);
    ASSERT_TRUE(WaitForInstallerEnd());
    EXPECT_EQ(Lines(), (QStringList { VideoOnly, tone }));
    EXPECT_TRUE(Playing(tone, false));
    EXPECT_EQ(boxes.Texts.size(), 1);
}

TEST_F(CodecInstallTest, AnInstallThatEndsAfterTheWindowClosedDoesNothing)
{
    QTemporaryDir folder;
    const QString gate = folder.filePath(QStringLiteral("gate"));
    Plugins().UseInstaller(0, gate);
    QmMessageBoxCatcher boxes;
    boxes.Answer = QMessageBox::Yes;
    QmGuard([&] { Window->WMDropFiles({ VideoOnly }); });
    ASSERT_EQ(boxes.Texts.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Plugins().InstallerArguments().isEmpty(); }));
    Window->FormDestroy();
    QFile(gate).open(QIODevice::WriteOnly);
    ASSERT_TRUE(WaitForInstallerEnd());
    EXPECT_FALSE(Window->Player);
    EXPECT_EQ(boxes.Texts.size(), 1);
}

} // namespace
