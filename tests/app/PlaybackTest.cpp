// The playback controller with real clips: commands by name, what the window shows, what the
// player does at the end of each item.
#include "app/MainFM.h"
#include "controls/QmGuard.h"
#include "controls/QmOSD.h"
#include "controls/Slider.h"
#include "controls/VolumeBar.h"
#include "engine/QmBaseMedia.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/DBusStandIns.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// One-second clips that tell themselves apart by their tone.
QString ShortClip(int number)
{
    // The number goes into both the file name and the tone: clip 1 sounds at 300 + 100 * 1 = 400
    // Hz, clip 2 at 500 Hz. Callers that need the clips check the result for an empty string,
    // which stands for a clip that could not be made.
    return QmMediaFixtures::Clip(QStringLiteral("short-%1.mp4").arg(number),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=320x240:rate=25:duration=1"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=%1:duration=1").arg(300 + 100 * number),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-f"), QStringLiteral("mp4") });
}

using PlaybackTest = WindowFixture;

// Three items use indexes 0 to 2, so the loop waits for two changes of item and the last end is
// checked separately.
TEST_F(PlaybackTest, EachItemsEndStartsTheNextAndTheLastStaysStopped)
{
    Open({ ShortClip(1), ShortClip(2), ShortClip(3) });
    for (int next : { 1, 2 }) {
        // qWaitFor runs the event loop between polls, which lets the window react to the end of a
        // clip. Each clip lasts about a second, and that is the time in which its index can be
        // seen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PlayIndex == next; }, 10000));
        ASSERT_TRUE(WaitForState(psPlaying));
    }
    // Stopping must not move the index: it stays at 2 rather than running on to 3 or falling back
    // to -1. The file name also stays, because the last item is stopped and not closed.
    ASSERT_TRUE(WaitForState(psStopped));
    EXPECT_EQ(Window->PlayIndex, 2);
    EXPECT_EQ(Window->LblStatus->text(), QStringLiteral("Stopped"));
    EXPECT_FALSE(Window->LblFileName->text().isEmpty());
}

TEST_F(PlaybackTest, RepeatStartsTheFirstAgainAndMinusOneStartsItemZero)
{
    PlayBackSettingsObj->RepeatPlayList = true;
    Open({ ShortClip(1), ShortClip(2) });
    // In a list of two, 1 is the last index, so the only way on from here is round to 0. Setting
    // it by hand saves playing the whole list.
    Window->PlayIndex = 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PlayIndex == 0; }, 10000));
    ASSERT_TRUE(WaitForState(psPlaying));

    // With repeat off, going round the end can no longer explain a return to 0. The start of item
    // 0 then has to follow from -1, the index just before it.
    PlayBackSettingsObj->RepeatPlayList = false;
    Window->PlayIndex = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PlayIndex == 0; }, 10000));
    EXPECT_TRUE(WaitForState(psPlaying));
}

TEST_F(PlaybackTest, EnablingRulesFollowWhatIsOpen)
{
    // One row holds an action, as a pointer to a member of the window, and whether it is enabled
    // in each of the four phases the test goes through.
    struct Row {
        QAction* TFMMain::*Action;
        bool Nothing, Playing, Muted, FullScreen;
    };
    // The Playing and Muted columns are equal in every row: muting disables none of these actions,
    // and only the volume bar tells the two phases apart. Full screen differs from them in
    // acClose, acProperties and acShowPlayList, which it turns off. The two DVD rows stay false
    // throughout, as the test only opens a clip.
    const Row rows[] = {
        { &TFMMain::acOpenFile, true, false, false, false },
        { &TFMMain::acOpenDVD, true, false, false, false },
        { &TFMMain::acPlay, false, true, true, true },
        { &TFMMain::acPause, false, true, true, true },
        { &TFMMain::acStop, false, true, true, true },
        { &TFMMain::acMute, false, true, true, true },
        { &TFMMain::acPlayPause, false, true, true, true },
        { &TFMMain::acFullScreen, false, true, true, true },
        { &TFMMain::acClose, false, true, true, false },
        { &TFMMain::acVBUp, false, true, true, true },
        { &TFMMain::acSeekFW, false, true, true, true },
        { &TFMMain::acTakeSnapshot, false, true, true, true },
        { &TFMMain::acOptions, true, false, false, false },
        { &TFMMain::acProperties, false, true, true, false },
        { &TFMMain::acColorControl, false, true, true, true },
        { &TFMMain::acAbout, true, true, true, true },
        { &TFMMain::acShowPlayList, true, true, true, false },
        { &TFMMain::acDVD, false, false, false, false },
        { &TFMMain::acDVDPlayTitleMenu, false, false, false, false },
    };
    // The column is passed as a pointer to member, so one table and one loop serve all four
    // phases. EXPECT rather than ASSERT lets every wrong row be reported in one run, with its
    // phase and action name.
    const auto check = [&](bool Row::*column, const char* when) {
        // The rules are run explicitly, so the states read below belong to the current phase and
        // not to the last time the rules happened to run.
        Window->UpdateActions();
        for (const Row& row : rows)
            EXPECT_EQ((Window->*row.Action)->isEnabled(), row.*column)
                << when << " " << (Window->*row.Action)->objectName().toStdString();
    };
    check(&Row::Nothing, "nothing open");
    EXPECT_FALSE(Window->VolumeBar->isEnabled());

    const QString clip = QmMediaFixtures::VideoWithAudio();
    Open({ clip });
    check(&Row::Playing, "playing");
    EXPECT_TRUE(Window->VolumeBar->isEnabled());

    Trigger(Window->acMute);
    check(&Row::Muted, "muted");
    EXPECT_FALSE(Window->VolumeBar->isEnabled());

    // Mute is still on here, so the last column describes full screen with the sound off.
    Trigger(Window->acFullScreen);
    // If the switch failed, the next check would compare the wrong phase and report misleading
    // rows, so the test ends here instead.
    ASSERT_TRUE(Window->acFullScreen->isChecked());
    check(&Row::FullScreen, "full screen");
}

TEST_F(PlaybackTest, VolumeUpWhileMutedBringsTheSoundBackButTheButtonStaysMuted)
{
    Open({ QmMediaFixtures::VideoWithAudio() });
    // The action is checked while there is sound, so one trigger from the start state unchecks it,
    // and unchecked means muted.
    Trigger(Window->acMute);
    EXPECT_FALSE(Window->acMute->isChecked());
    // Silence reads back as the lowest volume.
    EXPECT_LE(Window->Player->GetVolume(), 1);

    // The bar kept its position of 50 through the mute, and one step of 5 takes it to 55. The
    // player has to follow to the same level, with a tolerance of 1 for its own reading of the
    // volume.
    QTest::keyClick(Window->PnlVideo, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(Window->VolumeBar->Position(), 55);
    EXPECT_NEAR(Window->Player->GetVolume(), 55, 1);
    // Only the sound comes back. Code that takes this action's check mark for the audible state
    // would be wrong after a volume key.
    EXPECT_FALSE(Window->acMute->isChecked());
}

TEST_F(PlaybackTest, TheTimeLabelShowsPositionAndDuration)
{
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5, so hours, minutes and seconds each show a different
    // number and a mix-up of fields would be seen. Mono silence at a low bit rate keeps an hour of
    // sound small.
    const QString hour = QmMediaFixtures::Clip(QStringLiteral("silence-1h2m5s.mp3"),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("anullsrc=r=8000:cl=mono"), QStringLiteral("-t"), QStringLiteral("3725"),
            QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
            QStringLiteral("8k"), QStringLiteral("-f"), QStringLiteral("mp3") });
    Open({ hour });
    // Pausing comes before the seek: a running clip would leave 00:00:00 again, and the exact text
    // might never be seen by a poll.
    Trigger(Window->acPause);
    Window->Player->SetPosition(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Window->LblTime->text() == QStringLiteral("00:00:00 / 01:02:05"); }, 5000))
        << Window->LblTime->text().toStdString();
    // Sound alone has no picture, so the logo stays although an item is open.
    EXPECT_TRUE(Window->ImgLogo->isVisible());
}

TEST_F(PlaybackTest, SeekingPastTheEndStopsAtTheDuration)
{
    // At 5 frames a second, -g 5 puts a key frame at least every second, which gives a seek a near
    // place to start decoding from.
    const QString clip = QmMediaFixtures::Clip(QStringLiteral("video-40s.mp4"),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=160x120:rate=5:duration=40"), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            QStringLiteral("-g"), QStringLiteral("5"), QStringLiteral("-f"),
            QStringLiteral("mp4") });
    Open({ clip });
    Trigger(Window->acPause);
    // Bar and player are both put at 20 while paused, so the key press starts from a known place.
    // A default step of 30 would lead to 50, beyond the 40 seconds of the clip, and has to be cut
    // to 40.
    Window->SeekBar->SetPosition(20);
    Window->Player->SetPosition(20);
    QTest::keyClick(Window->PnlVideo, Qt::Key_Right);
    EXPECT_EQ(Window->SeekBar->Position(), Window->SeekBar->MaxPosition());
    EXPECT_EQ(Window->SeekBar->MaxPosition(), 40);
    // The bar shows 40 at once, but the player needs time to seek. The last of the 200 frames
    // begins at 39.8 seconds, so anything from 39 on counts as the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->Player->GetPosition() >= 39; }, 5000))
        << Window->Player->GetPosition() << " " << Window->Player->GetState();
}

TEST_F(PlaybackTest, AFailedOpenIsReportedAndTheNextOpenWorks)
{
    const QString good = QmMediaFixtures::VideoWithAudio();
    if (good.isEmpty())
        GTEST_SKIP();
    // The catcher has to exist before the drop, as the text of the box is read from it afterwards.
    QmMessageBoxCatcher boxes;
    const QString random = QmMediaFixtures::RandomBytes();
    QmGuard([&] { Window->WMDropFiles({ random }); });
    // Comparing the whole list also proves that there was exactly one box: a second report of the
    // same failure would fail here.
    EXPECT_EQ(boxes.Texts,
        QStringList { QStringLiteral("Failed to render Graph!\n\n") + random
            + QStringLiteral("\nThis is not a media file.") });
    EXPECT_TRUE(Window->LblFileName->text().isEmpty());
    EXPECT_TRUE(Window->ImgLogo->isVisible());

    // The same window is used again without any reset, so leftovers of the failed open would show
    // up in the state, the logo or the label.
    QmGuard([&] { Window->WMDropFiles({ good }); });
    EXPECT_TRUE(WaitForState(psPlaying));
    EXPECT_FALSE(Window->ImgLogo->isVisible());
    EXPECT_EQ(Window->LblStatus->text(), QStringLiteral("Playing"));
}

TEST_F(PlaybackTest, StopEndsOnTheFirstFrameAndTheButtonsFollow)
{
    Open({ QmMediaFixtures::VideoWithAudio() });
    // The play/pause button carries the action a click would run: Pause while playing, Play once
    // stopped.
    EXPECT_EQ(Window->TBBPlayPause->defaultAction(), Window->acPause);
    Trigger(Window->acStop);
    // Stop keeps the player and rewinds it to 0. Only the close further down removes the player
    // and empties the file name.
    EXPECT_EQ(Window->Player->GetState(), psStopped);
    EXPECT_EQ(Window->Player->GetPosition(), 0);
    EXPECT_TRUE(Window->TBBStop->isDown());
    EXPECT_EQ(Window->TBBPlayPause->defaultAction(), Window->acPlay);
    Trigger(Window->acClose);
    EXPECT_FALSE(Window->Player);
    EXPECT_TRUE(Window->LblFileName->text().isEmpty());
}

TEST_F(PlaybackTest, ClosingDuringPlaybackReturnsToTheIdleLook)
{
    Open({ QmMediaFixtures::VideoWithAudio() });
    ASSERT_EQ(Window->TBBPlayPause->defaultAction(), Window->acPause);
    // The display has to be up before the close, or finding it hidden afterwards would prove
    // nothing.
    ASSERT_TRUE(Window->OSD->Showing());
    Trigger(Window->acClose);
    // Events already queued are handled before the look is read, so an update posted by the close
    // counts too.
    QCoreApplication::processEvents();
    EXPECT_EQ(Window->TBBPlayPause->defaultAction(), Window->acPlay);
    EXPECT_FALSE(Window->TBBPlayPause->isDown());
    EXPECT_FALSE(Window->OSD->Showing());
    EXPECT_TRUE(Window->ImgLogo->isVisible());
}

TEST_F(PlaybackTest, ShutDownAtTheEndAsksLogindOnceAndTheScreenSaverStaysAwayWhileOpen)
{
    QmDBusStandIns& services = *Services;
    ASSERT_TRUE(services.Ready());
    // The option is set before the open, so it is in force well before the one-second clip ends.
    PlayerSettingsObj->ShutDownAtTheEndOfPlayBack = true;
    Open({ ShortClip(1) });
    EXPECT_TRUE(QTest::qWaitFor([&] { return services.Login.PowerOffs == 1; }, 10000));
    // The item stays open, stopped: the screen saver is still held off.
    EXPECT_TRUE(QTest::qWaitFor([&] { return services.ScreenSaver.Inhibited == 1; }, 5000));
    Trigger(Window->acClose);
    EXPECT_TRUE(QTest::qWaitFor([&] { return services.ScreenSaver.Inhibited == 0; }, 5000));
    // The count is read again after the close: neither the stopped item nor closing it may ask for
    // a second power-off.
    EXPECT_EQ(services.Login.PowerOffs, 1);
}

TEST_F(PlaybackTest, ShortcutsWorkWhileTheListOrTheVideoHasTheFocus)
{
    Open({ QmMediaFixtures::VideoWithAudio() });
    // A hidden widget cannot take the keyboard focus, so the list is shown first.
    Trigger(Window->acShowPlayList);
    Window->LBPlayList->setFocus();
    // The keys go alternately to the list and to the video, and the states build on each other:
    // playing, paused by the first Space, playing again by the second, stopped by Ctrl+V.
    QTest::keyClick(Window->LBPlayList, Qt::Key_Space);
    EXPECT_EQ(Window->Player->GetState(), psPaused);
    QTest::keyClick(Window->PnlVideo, Qt::Key_Space);
    EXPECT_EQ(Window->Player->GetState(), psPlaying);
    QTest::keyClick(Window->LBPlayList, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Window->Player->GetState(), psStopped);
}

TEST_F(PlaybackTest, CommandsInOneBurstAfterCloseFindNoPlayerAndDoNothing)
{
    Open({ QmMediaFixtures::VideoWithAudio() });
    // Ctrl+C and Space in one burst: the enabling rules have not run in between.
    QTest::keyClick(Window->PnlVideo, Qt::Key_C, Qt::ControlModifier);
    // keyClick delivers the key before it returns, so the player is gone already, with no event
    // loop run in between.
    ASSERT_FALSE(Window->Player);
    QTest::keyClick(Window->PnlVideo, Qt::Key_Space);
    for (QAction* action :
        { Window->acPlay, Window->acPause, Window->acStop, Window->acPlayPause, Window->acMute,
            Window->acVBUp, Window->acVBDown, Window->acSeekFW, Window->acSeekBW }) {
        // Triggering a disabled action does nothing in Qt. Only while the actions are still
        // enabled does the loop reach their handlers, which have to cope with the missing player
        // themselves.
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
    }
    EXPECT_FALSE(Window->Player);
    EXPECT_TRUE(Window->LblFileName->text().isEmpty());
    EXPECT_EQ(Window->VolumeBar->Position(), 50);
}

TEST_F(PlaybackTest, AnItemThatFailsWhileTheListAdvancesIsNotedAndSkipped)
{
    const QString first = ShortClip(1);
    const QString last = ShortClip(2);
    if (first.isEmpty() || last.isEmpty())
        GTEST_SKIP() << "clips cannot be made here";
    QmMessageBoxCatcher boxes;
    // Indexes 1 and 2 fail for different reasons, one for its content and one for a missing file.
    // The list has to go from 0 to 3 by itself.
    Open({ first, QmMediaFixtures::RandomBytes(), QStringLiteral("/nonexistent/clip.mp4"), last });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->PlayIndex == 3; }, 15000));
    EXPECT_TRUE(WaitForState(psPlaying));
    // No box held the list up; one note that does not block tells of both failures.
    EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'|').toStdString();
    // A single note must carry both failures, so its text holds the message twice instead of a
    // second note being opened.
    const QList<QMessageBox*> notes = Window->findChildren<QMessageBox*>();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0]->isVisible());
    EXPECT_EQ(notes[0]->windowModality(), Qt::NonModal);
    EXPECT_EQ(notes[0]->text().count(QStringLiteral("Failed to render Graph!")), 2)
        << notes[0]->text().toStdString();
}

TEST_F(PlaybackTest, WhenNoItemLeftCanBeOpenedTheListStopsOutOfFullScreen)
{
    PlayBackSettingsObj->RepeatPlayList = true;
    // Item 1 can never be opened, so once item 0 is spoiled below, no entry is left that could
    // play.
    Open({ QmMediaFixtures::VideoWithAudio(), QmMediaFixtures::RandomBytes() });
    Trigger(Window->acFullScreen);
    // The playing file goes away: at its end the list goes round once, finds nothing it can
    // open and stops, out of full screen.
    Window->LBPlayList->item(0)->setText(QStringLiteral("/nonexistent/clip.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->acFullScreen->isChecked(); }, 15000));
    // Either outcome is accepted: no player at all, or one that is closed.
    EXPECT_FALSE(Window->Player && Window->Player->GetState() != psClosed);
    EXPECT_TRUE(Window->menuBar()->isVisible());
}

} // namespace
