// The desktop's media controls, as a client on the session bus meets them with real clips.
#include "app/MainFM.h"
#include "controls/Slider.h"
#include "controls/VolumeBar.h"
#include "engine/QmBaseMedia.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/HttpFileServer.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/MprisClient.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <gst/gst.h>

#include <gtest/gtest.h>
#include <utility>

namespace {

// A tone of its own for each line, long enough that no item ends during a test.
QString Tone(int hertz)
{
    // The frequency goes into the file name as well as the sound, so 500 gives tone-500hz-10s.wav.
    // The ten seconds matter to the tests: the length check expects them, and the seek tests place
    // their targets inside or outside them.
    return QmMediaFixtures::Clip(QStringLiteral("tone-%1hz-10s.wav").arg(hertz),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=%1:duration=10").arg(hertz), QStringLiteral("-f"),
            QStringLiteral("wav") });
}

// The encoded form is compared as text with the URL in the metadata. Encoding leaves only ASCII,
// so the Latin-1 conversion loses nothing.
QString Url(const QString& file)
{
    return QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded());
}

// The id travels as a D-Bus object path, not as a string, so it has to be unwrapped before it can
// be compared. Without the key the result is an empty string.
QString TrackId(const QVariantMap& metadata)
{
    return metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
}

class MprisTest : public WindowFixture {
protected:
    // The client is made after the base fixture has set up and is dropped before the base tears
    // down, so it never outlives what the base provides.
    void SetUp() override
    {
        WindowFixture::SetUp();
        Client = std::make_unique<QmMprisClient>();
    }
    void TearDown() override
    {
        Client.reset();
        WindowFixture::TearDown();
    }
    // Each call asks the client again, so a test that checks several fields of one state keeps the
    // map in a local variable.
    QVariantMap Metadata() { return Client->Property(QStringLiteral("Metadata")).toMap(); }
    // The index may change before the item really plays, so both are awaited in turn. If the index
    // is already right, only the state is waited for; if it never arrives, the state is not looked
    // at.
    bool WaitForIndex(int index)
    {
        return Client->WaitFor([&] { return Window->PlayIndex == index; }, 10000)
            && WaitForState(psPlaying);
    }

    std::unique_ptr<QmMprisClient> Client;
};

TEST_F(MprisTest, PlayPauseTogglesTheStatusAndMetadataNamesTheItem)
{
    ASSERT_TRUE(Client->Sees());
    EXPECT_EQ(Client->Property(QStringLiteral("PlaybackStatus")), QStringLiteral("Stopped"));
    // This is the path MPRIS reserves for having no track, so clients still get a valid object
    // path while nothing is open.
    EXPECT_EQ(TrackId(Metadata()), QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));

    const QString clip = Tone(500);
    Open({ clip });
    EXPECT_TRUE(Client->WaitForChange(QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")));
    const QVariantMap metadata = Metadata();
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:url")), Url(clip));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")), QFileInfo(clip).fileName());
    // MPRIS counts in microseconds: 10 seconds * 1000000 = 10000000.
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:length")), qlonglong(10000000));
    // The signalled map must equal the one just read as a whole, so a client that only listens
    // knows as much as one that asks.
    EXPECT_TRUE(Client->WaitForChange(QStringLiteral("Metadata"), metadata));
    EXPECT_EQ(Client->Property(QStringLiteral("CanPause")), true);

    // Playback starts out as Playing, so three toggles give Paused, Playing, Paused. The odd count
    // leaves the item paused, which the checks on the player and the label after the loop depend
    // on.
    for (const char* status : { "Paused", "Playing", "Paused" }) {
        Client->Call(QStringLiteral("PlayPause"));
        ASSERT_TRUE(Client->WaitFor(
            [&] {
                return Client->Property(QStringLiteral("PlaybackStatus"))
                    == QString::fromLatin1(status);
            },
            10000))
            << status;
        EXPECT_TRUE(
            Client->WaitForChange(QStringLiteral("PlaybackStatus"), QString::fromLatin1(status)));
    }
    EXPECT_EQ(Window->Player->GetState(), psPaused);
    EXPECT_EQ(Window->LblStatus->text(), QStringLiteral("Paused"));

    Client->Call(QStringLiteral("Stop"));
    EXPECT_TRUE(WaitForState(psStopped));
    EXPECT_TRUE(Client->WaitForChange(QStringLiteral("PlaybackStatus"), QStringLiteral("Stopped")));
}

TEST_F(MprisTest, MetadataShowsTheTagsAndACoverThatGoesWithItsItem)
{
    // An empty name means that the song could not be made. The test is then skipped, not failed,
    // as it is when the picture cannot be opened.
    const QString song = QmMediaFixtures::TaggedSong();
    QFile picture(QmMediaFixtures::CoverPicture());
    if (song.isEmpty() || !picture.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "ffmpeg cannot make the tagged song here";
    const QString tone = Tone(500);
    Open({ song, tone });
    QVariantMap metadata = Metadata();
    // The title tag takes the place of the file name, and its umlauts show that text outside ASCII
    // survives the way from the file to the bus.
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")), QStringLiteral("Grüße aus Köln"));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:artist")).toStringList(),
        QStringList { QStringLiteral("Die Band") });
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:album")), QStringLiteral("Live"));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:trackNumber")), 7);
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:url")), Url(song));
    const QUrl art(metadata.value(QStringLiteral("mpris:artUrl")).toString());
    ASSERT_TRUE(art.isLocalFile()) << art.toString().toStdString();
    QFile cover(art.toLocalFile());
    ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
    // Comparing inside EXPECT_TRUE keeps the raw picture bytes out of the failure message, which
    // EXPECT_EQ would print.
    EXPECT_TRUE(cover.readAll() == picture.readAll());

    // An item without tags is named by its file, and the cover before has gone.
    Client->Call(QStringLiteral("Next"));
    ASSERT_TRUE(WaitForIndex(1));
    metadata = Metadata();
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")), QFileInfo(tone).fileName());
    // The keys must be missing altogether; an empty value left from the song before would fail
    // here too.
    for (const char* key : { "xesam:artist", "xesam:album", "xesam:trackNumber", "mpris:artUrl" })
        EXPECT_FALSE(metadata.contains(QString::fromLatin1(key))) << key;
    // This looks up the path on disk, so it turns false once the name is removed, even though the
    // test still holds the file open.
    EXPECT_FALSE(cover.exists());

    // Tags that come while it plays, as a stream names each song, are signalled.
    GstElement* sink
        = Window->Player->GetGraph()->FindFilterByName(QStringLiteral("Audio Renderer")).Element();
    ASSERT_TRUE(sink);
    // Posting hands the message over to GStreamer, and the message in turn owns the tag list, so
    // nothing is freed here. The message comes from the sink inside the running graph and so takes
    // the route of real stream tags.
    gst_element_post_message(sink,
        gst_message_new_tag(GST_OBJECT(sink),
            gst_tag_list_new(GST_TAG_TITLE, "Now Playing", GST_TAG_ARTIST, "Radio", nullptr)));
    // All recorded changes are searched, as other properties may be signalled before or after this
    // one. A change without Metadata yields an empty map and simply does not match.
    EXPECT_TRUE(Client->WaitFor(
        [&] {
            return std::any_of(Client->Changes.begin(), Client->Changes.end(), [](const auto& c) {
                return c.value(QStringLiteral("Metadata"))
                           .toMap()
                           .value(QStringLiteral("xesam:title"))
                    == QStringLiteral("Now Playing");
            });
        },
        5000));
    EXPECT_EQ(Metadata().value(QStringLiteral("xesam:artist")).toStringList(),
        QStringList { QStringLiteral("Radio") });

    // Closing takes the cover away too.
    Client->Call(QStringLiteral("Previous"));
    ASSERT_TRUE(WaitForIndex(0));
    // The first cover was removed on leaving the song, so the path is taken from the present
    // metadata and not assumed to be the old one.
    cover.setFileName(
        QUrl(Metadata().value(QStringLiteral("mpris:artUrl")).toString()).toLocalFile());
    // The file must be seen to exist before closing; otherwise its absence afterwards would prove
    // nothing.
    EXPECT_TRUE(cover.exists());
    Trigger(Window->acClose);
    EXPECT_TRUE(Client->WaitFor([&] { return !cover.exists(); }, 5000));
}

TEST_F(MprisTest, NextAndPreviousWalkThePlayList)
{
    const QStringList lines = { Tone(500), Tone(600), Tone(700) };
    // Nothing open yet: Play starts the play-list's current line.
    Window->PlayListFilesDropped(lines);
    // The middle line is chosen so that starting at the top of the list by mistake would show, and
    // so that there is a line on either side to walk to.
    Window->PlayIndex = 1;
    Client->Call(QStringLiteral("Play"));
    ASSERT_TRUE(WaitForIndex(1));
    // Kept to show that another line gets another track id; clients use the id to tell items
    // apart.
    const QString firstTrack = TrackId(Metadata());

    Client->Call(QStringLiteral("Next"));
    ASSERT_TRUE(WaitForIndex(2));
    EXPECT_EQ(Metadata().value(QStringLiteral("xesam:url")), Url(lines[2]));
    EXPECT_NE(TrackId(Metadata()), firstTrack);
    EXPECT_TRUE(Client->WaitFor(
        [&] { return Client->Property(QStringLiteral("CanGoNext")) == false; }, 5000));
    EXPECT_TRUE(Client->WaitForChange(QStringLiteral("CanGoNext"), false));

    // At the end of a play-list that does not repeat, Next does nothing; Previous still works.
    Client->Call(QStringLiteral("Next"));
    // Previous also proves that Next was ignored: from the last line, 2, it lands on 1 only if the
    // index had not moved in between.
    Client->Call(QStringLiteral("Previous"));
    ASSERT_TRUE(WaitForIndex(1));
    EXPECT_EQ(Metadata().value(QStringLiteral("xesam:url")), Url(lines[1]));
    EXPECT_EQ(Window->LBPlayList->count(), 3);
}

TEST_F(MprisTest, VolumeFromTheBusMovesTheVolumeBar)
{
    // With nothing open the bar keeps the level for the next item.
    EXPECT_EQ(Client->Property(QStringLiteral("Volume")), 0.5);
    EXPECT_EQ(
        Client->SetProperty(QStringLiteral("Volume"), 0.3).type(), QDBusMessage::ReplyMessage);
    // The bus counts volume from 0 to 1 and the bar in hundredths of that, so 0.3 becomes 30.
    EXPECT_EQ(Window->VolumeBar->Position(), 30);

    Open({ Tone(500) });
    EXPECT_NEAR(Window->Player->GetVolume(), 30, 1);
    // Values outside the range are clamped, not refused: 7.0 ends at 100, and -1.0 ends at 1,
    // because the bar's lowest position is 1 and not 0. The player is allowed to differ from the
    // bar by 1.
    const struct {
        double Set;
        qint64 Bar;
    } rows[] = { { 0.8, 80 }, { 7.0, 100 }, { -1.0, 1 }, { 0.25, 25 } };
    for (const auto& row : rows) {
        Client->SetProperty(QStringLiteral("Volume"), row.Set);
        EXPECT_EQ(Window->VolumeBar->Position(), row.Bar) << row.Set;
        EXPECT_NEAR(Window->Player->GetVolume(), row.Bar, 1) << row.Set;
    }
    EXPECT_EQ(Client->Property(QStringLiteral("Volume")), 0.25);

    // The window's own change reaches the bus.
    Trigger(Window->acVBUp);
    // The command takes the bar from 25 to 30, which must be signalled as 0.3 without any client
    // having set it.
    EXPECT_TRUE(Client->WaitForChange(QStringLiteral("Volume"), 0.3));

    // With the sound off the bar moves but the player stays silent until it is switched on.
    Trigger(Window->acMute);
    Client->SetProperty(QStringLiteral("Volume"), 0.6);
    EXPECT_EQ(Window->VolumeBar->Position(), 60);
    EXPECT_LE(Window->Player->GetVolume(), 1);
    Trigger(Window->acMute);
    // Switching the sound on applies the bar's present 60, not the level of 30 that was in force
    // when it was switched off.
    EXPECT_NEAR(Window->Player->GetVolume(), 60, 1);
}

TEST_F(MprisTest, SeeksMoveTheItemAndAreSignalled)
{
    Open({ Tone(500) });
    // Pausing holds the position still, so the exact comparisons below do not depend on how long
    // the calls take.
    Trigger(Window->acPause);
    const QString track = TrackId(Metadata());

    Client->Call(QStringLiteral("SetPosition"),
        { QVariant::fromValue(QDBusObjectPath(track)), qlonglong(4000000) });
    ASSERT_TRUE(Client->WaitFor([&] { return Client->Seeks.size() == 1; }, 5000));
    EXPECT_EQ(Client->Seeks.last(), 4000000);
    EXPECT_TRUE(Client->WaitFor([&] { return Window->Player->GetPosition() == 4; }, 5000));
    // The signal carries microseconds while the player and the seek bar count whole seconds, so
    // 4000000 on the bus is 4 here.
    EXPECT_EQ(Window->SeekBar->Position(), 4);

    // A call for another item or outside this one is dropped; the next seek is relative.
    Client->Call(QStringLiteral("SetPosition"),
        { QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/other/Track/1"))),
            qlonglong(1000000) });
    Client->Call(QStringLiteral("SetPosition"),
        { QVariant::fromValue(QDBusObjectPath(track)), qlonglong(60000000) });
    Client->Call(QStringLiteral("Seek"), { qlonglong(2000000) });
    // The relative seek goes from 4 to 6 seconds. A count of exactly 2 with 6000000 as the last
    // value shows that neither dropped call was signalled or moved the starting point; 60000000
    // lies far beyond the ten-second clip.
    ASSERT_TRUE(Client->WaitFor([&] { return Client->Seeks.size() == 2; }, 5000));
    EXPECT_EQ(Client->Seeks.last(), 6000000);
    EXPECT_TRUE(Client->WaitFor([&] { return Window->Player->GetPosition() == 6; }, 5000));
    EXPECT_EQ(Client->Property(QStringLiteral("Position")), qlonglong(6000000));

    // The window's own seek is told too.
    Trigger(Window->acSeekBW);
    ASSERT_TRUE(Client->WaitFor([&] { return Client->Seeks.size() == 3; }, 5000));
    EXPECT_EQ(Client->Seeks.last(), Window->SeekBar->Position() * 1000000);
}

TEST_F(MprisTest, OpenUriOpensExistingLocalFilesOnly)
{
    const QString clip = Tone(500);
    // In order: another scheme, a file URL naming a remote host, a missing file, a bare name
    // without a scheme, a query after an otherwise good URL, a device and a folder. Each must be
    // answered with an error and leave both list and player untouched.
    const QString refused[] = {
        QStringLiteral("http://example.com/clip.wav"),
        QStringLiteral("file://example.com") + clip,
        QStringLiteral("file:///no/such/file.wav"),
        QStringLiteral("clip.wav"),
        Url(clip) + QStringLiteral("?x=1"),
        QStringLiteral("file:///dev/null"),
        QStringLiteral("file:///tmp"),
    };
    for (const QString& uri : refused) {
        const QDBusMessage reply = Client->Call(QStringLiteral("OpenUri"), { uri });
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << uri.toStdString();
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    }
    EXPECT_EQ(Window->LBPlayList->count(), 0);
    EXPECT_FALSE(Window->Player);

    EXPECT_EQ(
        Client->Call(QStringLiteral("OpenUri"), { Url(clip) }).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitForIndex(0));
    EXPECT_EQ(Lines(), QStringList { clip });
    EXPECT_EQ(Metadata().value(QStringLiteral("xesam:url")), Url(clip));
}

TEST_F(MprisTest, UnderAnOpenBoxCommandsAreDroppedAndAnOpenWaits)
{
    const QStringList lines = { Tone(500), Tone(600) };
    const QString opened = Tone(700);
    Open(lines);
    QMessageBox box(QMessageBox::Information, QStringLiteral("Box"), QStringLiteral("Open"));
    // The box is shown and not executed, so the test keeps control while the box blocks the rest
    // of the application.
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    for (const char* method : { "Next", "PlayPause", "Stop" })
        Client->Call(QString::fromLatin1(method));
    EXPECT_EQ(Client->Call(QStringLiteral("OpenUri"), { Url(opened) }).type(),
        QDBusMessage::ReplyMessage);
    // The replies came after the commands were queued: run them.
    QCoreApplication::processEvents();
    // Had Next run, the index would be 1; had PlayPause or Stop run, the player would no longer be
    // playing.
    EXPECT_EQ(Window->PlayIndex, 0);
    EXPECT_EQ(Window->Player->GetState(), psPlaying);
    EXPECT_EQ(Lines(), lines);

    // The file asked for opens once the box has closed.
    box.close();
    EXPECT_TRUE(Client->WaitFor([&] { return Lines() == QStringList { opened }; }, 5000));
    EXPECT_TRUE(WaitForIndex(0));
}

TEST_F(MprisTest, WhileAFileOpensCommandsAreDroppedAndAnOpenWaits)
{
    // The first line is served from this thread, so the commands reach the window while the
    // player is still opening it; acting on them would free that player under its own call.
    // The HTTP source's proxy settings would otherwise come from dconf, whose bus connection
    // ends the process when the test's private bus goes away.
    qputenv("GSETTINGS_BACKEND", "memory");
    QmHttpFileServer server(Tone(500), QStringLiteral("audio/x-wav"));
    const QStringList lines = { server.Url(), Tone(600) };
    const QString opened = Tone(800);
    // Records what the window starts to play, so that the end of the test can tell a line that was
    // skipped from one that played briefly.
    QStringList played;
    QObject::connect(Window, &TFMMain::OnPlayItem, [&](const QString& item) { played << item; });
    bool asked = false;
    // Starts as true, so the check for false passes only if the handler ran and the drop was
    // really turned down.
    bool dropped = true;
    server.OnRequest = [&] {
        // Only the first request acts, since the player may ask for the file more than once. The
        // flag also shows afterwards that the handler ran at all.
        if (std::exchange(asked, true))
            return;
        for (const char* method : { "Next", "Stop" })
            Client->Call(QString::fromLatin1(method));
        Client->Call(QStringLiteral("OpenUri"), { Url(opened) });
        // A drop then is refused too.
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(Tone(700)) });
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Window->LBPlayList->viewport(), &drop);
        dropped = drop.isAccepted();
    };
    Open(lines);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(dropped);
    // Once the first line is open, the file asked for replaces the list.
    EXPECT_TRUE(Client->WaitFor([&] { return Lines() == QStringList { opened }; }, 5000));
    EXPECT_TRUE(WaitForIndex(0));
    // Exactly two items may start. The 600 Hz line would mean that Next was obeyed, and the 700 Hz
    // file that the drop was taken.
    EXPECT_EQ(played, QStringList({ lines[0], opened }));
}

TEST_F(MprisTest, QuitClosesTheWindow)
{
    // Quit belongs to the root MPRIS interface and not to the player's, so the interface is named
    // here.
    Client->Call(QStringLiteral("Quit"), {}, QStringLiteral("org.mpris.MediaPlayer2"));
    EXPECT_TRUE(Client->WaitFor([&] { return !Window->isVisible(); }, 5000));
}

} // namespace
