// A file's tracks in the window: the start choice by the user's language, the Tracks menu and
// its commands, subtitle files beside the clip or dropped on the picture, seen on the screen.
#include "app/MainFM.h"
#include "app/QmHandover.h"
#include "app/TrackChoice.h"
#include "controls/QmGuard.h"
#include "controls/QmOSD.h"
#include "engine/QmBaseMedia.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TQmTrack Track(const char* language, const char* file = "")
{
    return { QLatin1String(language), {}, QLatin1String(file) };
}

TEST(TrackChoiceTest, TheUserLanguageComesFirst)
{
    const struct {
        std::vector<TQmTrack> Audio, Subtitles;
        int ExpectedAudio, ExpectedSubtitle;
    } cases[] = {
        // Audio in the user's language; its subtitles stay off.
        { { Track("en"), Track("ger") }, { Track("en"), Track("de") }, 1, -1 },
        // Foreign audio: the subtitles in the user's language.
        { { Track("en"), Track("fr") }, { Track("en"), Track("deu") }, 0, 1 },
        { { Track("") }, { Track("en") }, 0, -1 },
        // A subtitle file beside the video wins, the one in the user's language first.
        { { Track("de") }, { Track("de"), Track("en", "a.en.srt"), Track("de", "a.de.srt") }, 0,
            2 },
        { { Track("de") }, { Track("de"), Track("", "a.srt") }, 0, 1 },
        { {}, {}, -1, -1 },
    };
    for (const auto& c : cases) {
        const TQmTrackChoice choice = ChooseTracks(c.Audio, c.Subtitles, QStringLiteral("german"));
        EXPECT_EQ(choice.Audio, c.ExpectedAudio);
        EXPECT_EQ(choice.Subtitle, c.ExpectedSubtitle);
    }
    EXPECT_EQ(TrackCaption({ QStringLiteral("ger"), QStringLiteral("Director"), {} }, 1),
        QStringLiteral("German - Director"));
    EXPECT_EQ(TrackCaption(Track("xx"), 3), QStringLiteral("Track 3"));
}

class TracksMenuTest : public WindowFixture {
protected:
    TQmCustomMDAPlayer* Player() const
    {
        return dynamic_cast<TQmCustomMDAPlayer*>(Window->Player.get());
    }
    QAction* Item(const char* name) const
    {
        return Window->miTracks->findChild<QAction*>(QLatin1String(name));
    }
    // The tracks clip as name in a folder of the test's own.
    QString CopyClip(const QString& name)
    {
        const QString clip = QmMediaFixtures::TracksClip();
        const QString copy = Folder.filePath(name);
        return !clip.isEmpty() && QFile::copy(clip, copy) ? copy : QString();
    }
    void WriteSubRip(const QString& name, const QByteArray& text)
    {
        QFile file(Folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:00,000 --> 00:00:10,000\n" + text + "\n");
    }
    // Light pixels of the lower half of the picture on the screen, where subtitles go.
    int BrightPixels() const
    {
        Window->OSD->HideText();
        QCoreApplication::processEvents();
        const QPoint at = Window->PnlVideo->mapToGlobal(QPoint(0, 0));
        const QSize size = Window->PnlVideo->size();
        const QImage shot = Window->screen()
                                ->grabWindow(0, at.x(), at.y() + size.height() / 2, size.width(),
                                    size.height() / 2)
                                .toImage();
        int bright = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                bright += c.red() > 150 && c.green() > 150 && c.blue() > 150;
            }
        }
        return bright;
    }
    static void Drop(QWidget* target, const QString& file)
    {
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(file) });
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }

    QTemporaryDir Folder;
};

TEST_F(TracksMenuTest, TheUserLanguageIsChosenAndTheMenuListsEveryTrack)
{
    Window->SystemLanguageName = QStringLiteral("German");
    Open({ CopyClip(QStringLiteral("film.mkv")) });
    ASSERT_TRUE(Player());
    EXPECT_EQ(Player()->GetCurrentTrack(tkAudio), 1);
    EXPECT_EQ(Player()->GetCurrentTrack(tkSubtitle), -1);

    ASSERT_TRUE(Item("miAudioTrack0") && Item("miAudioTrack1") && Item("miSubtitleTrack1"));
    EXPECT_EQ(Item("miAudioTrack0")->text(), QStringLiteral("English - Main"));
    EXPECT_EQ(Item("miAudioTrack1")->text(), QStringLiteral("German"));
    EXPECT_TRUE(Item("miAudioTrack1")->isChecked());
    EXPECT_EQ(Item("miSubtitleTrack0")->text(), QStringLiteral("English"));
    EXPECT_TRUE(Item("miSubtitlesOff")->isChecked());

    // The commands step through the tracks, subtitles through off.
    Trigger(Window->acNextAudioTrack);
    EXPECT_EQ(Player()->GetCurrentTrack(tkAudio), 0);
    EXPECT_TRUE(Item("miAudioTrack0")->isChecked());
    for (int expected : { 0, 1, -1 }) {
        Trigger(Window->acNextSubtitle);
        EXPECT_EQ(Player()->GetCurrentTrack(tkSubtitle), expected);
    }
    Item("miSubtitleTrack1")->trigger();
    EXPECT_EQ(Player()->GetCurrentTrack(tkSubtitle), 1);

    // A file that holds no subtitles is reported and changes nothing.
    QFile noise(Folder.filePath(QStringLiteral("noise.srt")));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    noise.write(QByteArray(4000, '\x01'));
    noise.close();
    QmMessageBoxCatcher boxes;
    Drop(Window->PnlVideo, noise.fileName());
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts.first().startsWith(QStringLiteral("Can't read subtitles from")));
    EXPECT_EQ(Player()->GetTracks(tkSubtitle).size(), 2u);
    EXPECT_EQ(Player()->GetState(), psPlaying);

    Window->ClosePlayer(true);
    EXPECT_FALSE(Item("miAudioTrack0"));
    Window->UpdateActions();
    EXPECT_FALSE(Window->miTracks->menuAction()->isEnabled());
    EXPECT_FALSE(Window->acOpenSubtitleFile->isEnabled());
}

TEST_F(TracksMenuTest, ASubtitleFileIsShownOnThePictureAndOffTakesItAway)
{
    const QString clip = CopyClip(QStringLiteral("movie.mkv"));
    WriteSubRip(QStringLiteral("movie.srt"), "WWWWWWWW WWWWWWWW");
    Open({ clip });
    ASSERT_TRUE(Player());
    // The file beside the clip is shown from the start.
    ASSERT_EQ(Player()->GetTracks(tkSubtitle).size(), 3u);
    EXPECT_EQ(Player()->GetCurrentTrack(tkSubtitle), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return BrightPixels() > 40; }, 5000)) << BrightPixels();

    Item("miSubtitlesOff")->trigger();
    EXPECT_EQ(Player()->GetCurrentTrack(tkSubtitle), -1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return BrightPixels() < 20; }, 5000)) << BrightPixels();

    // Dropped on the picture, a subtitle file joins the tracks and shows; the list stays.
    WriteSubRip(QStringLiteral("other.srt"), "MMMMMMMM MMMMMMMM");
    Drop(Window->PnlVideo, Folder.filePath(QStringLiteral("other.srt")));
    EXPECT_EQ(Player()->GetTracks(tkSubtitle).size(), 4u);
    EXPECT_EQ(Player()->GetCurrentTrack(tkSubtitle), 3);
    EXPECT_EQ(Lines(), QStringList { clip });
    EXPECT_TRUE(QTest::qWaitFor([&] { return BrightPixels() > 40; }, 5000)) << BrightPixels();

    // And in full screen.
    Trigger(Window->acFullScreen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->isFullScreen(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return BrightPixels() > 40; }, 5000)) << BrightPixels();
    Trigger(Window->acFullScreen);
}

TEST_F(TracksMenuTest, AHandOverWhileASubtitleFileIsAddedWaitsForIt)
{
    const QString clip = CopyClip(QStringLiteral("movie.mkv"));
    const QString other = CopyClip(QStringLiteral("other.mkv"));
    WriteSubRip(QStringLiteral("added.srt"), "WWWWWWWW WWWWWWWW");
    Open({ clip });
    ASSERT_TRUE(Player());
    const TQmCustomPlayer* player = Window->Player.get();
    const size_t tracks = Player()->GetTracks(tkSubtitle).size();

    // Adding the file waits for the picture with the window running: a second start hands its
    // file over meanwhile. Opening it there would free the player under its own call.
    bool adding = false;
    bool handedOver = false;
    QTimer handOver;
    handOver.setInterval(0);
    QObject::connect(&handOver, &QTimer::timeout, [&] {
        if (!adding || std::exchange(handedOver, true))
            return;
        QmGuard([&] { Window->WMCopyData(HandoverTag, BuildHandoverBlock({ other })); });
    });
    handOver.start();
    adding = true;
    Drop(Window->PnlVideo, Folder.filePath(QStringLiteral("added.srt")));
    adding = false;
    handOver.stop();

    ASSERT_TRUE(handedOver);
    EXPECT_EQ(Window->Player.get(), player);
    EXPECT_EQ(Lines(), QStringList { clip });
    EXPECT_EQ(Player()->GetTracks(tkSubtitle).size(), tracks + 1);
    // Then the handed-over file gets its turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Lines() == QStringList { other }; }, 5000));
    EXPECT_TRUE(WaitForState(psPlaying));
}

} // namespace
