// The media-control service's own rules: which URIs it opens, which bus name it takes, what
// its metadata says, and the cover picture's file.
#include "shell/QmCoverArt.h"
#include "shell/QmMpris.h"
#include "tests/support/DBusStandIns.h"
#include "tests/support/MprisClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A row with a file must resolve to exactly that path; a row with an empty File must be refused
// and say why. The refusals cover other hosts and schemes, relative names, queries and fragments,
// embedded nulls, and things that are missing or no regular file.
TEST(Mpris, OpensOnlyExistingLocalFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The space and the '#' make the plain path and its URI differ: the URI carries
    // "a%20clip%20%231.mkv", while an undecoded '#' would begin a fragment.
    const QString file = dir.filePath(QStringLiteral("a clip #1.mkv"));
    {
        // The file has to exist before the rows run, since a missing one is refused. Its content
        // plays no part, so it stays empty.
        QFile clip(file);
        ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    }
    const QString encoded = QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded());
    const QString path = dir.path();
    const struct {
        QString Uri;
        QString File;
    } rows[] = {
        { encoded, file },
        { file, file },
        { QStringLiteral("FILE://") + encoded.mid(7), file },
        { QStringLiteral("file://localhost") + encoded.mid(7), file },
        { path + QStringLiteral("/sub/../a clip #1.mkv"), file },
        { encoded + QStringLiteral("?start=5"), {} },
        { encoded + QStringLiteral("#t=5"), {} },
        { QStringLiteral("file://otherhost") + encoded.mid(7), {} },
        { QStringLiteral("http://example.com/a.mkv"), {} },
        { QStringLiteral("smb://server/share/a.mkv"), {} },
        { QStringLiteral("a clip #1.mkv"), {} },
        { QStringLiteral("file:a.mkv"), {} },
        { encoded + QStringLiteral("%00.txt"), {} },
        { file + QChar(0) + QStringLiteral(".txt"), {} },
        { QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()), {} },
        { QStringLiteral("file:///dev/null"), {} },
        { encoded + QStringLiteral("-missing"), {} },
        { QString(), {} },
    };
    for (const auto& row : rows) {
        // A fresh string for each row, so that a message from an earlier refusal can't pass for
        // this one's.
        QString error;
        EXPECT_EQ(MprisLocalFile(row.Uri, &error), row.File) << row.Uri.toStdString();
        // The error text and the file exclude each other: a refusal without a message fails here,
        // and so does a message beside an accepted file.
        EXPECT_EQ(error.isEmpty(), !row.File.isEmpty()) << row.Uri.toStdString();
    }
}

// A player with nothing open that does nothing.
class IdleHost : public IQmMprisHost {
public:
    TQmMprisState MprisState() const override { return {}; }
    qint64 MprisPosition() const override { return 0; }
    void MprisCommand(TQmMprisCommand) override { }
    qint64 MprisSetPosition(qint64) override { return 0; }
    void MprisSetVolume(double) override { }
    void MprisOpenFile(const QString&) override { }
};

// A player whose state the test sets.
class StateHost : public IdleHost {
public:
    TQmMprisState MprisState() const override { return State; }
    // The service sees a change made here when it next asks for the state; the tests call
    // Refresh() after a change to have it signalled.
    TQmMprisState State;
};

// The metadata is read first as a property with no tags set, then from the change signals that
// follow Refresh(), and the two ways must agree.
TEST(Mpris, MetadataCarriesTheTagsAndTheFileNameStandsInForATitle)
{
    // This comes before any connection is made: its constructor puts the private daemon's address
    // into the environment, where connectToBus() finds it.
    QmDBusStandIns services;
    ASSERT_TRUE(services.Ready());
    StateHost host;
    host.State.FileName = QStringLiteral("/music/01 song.mp3");
    // Track is set while TrackNumber is not. The check below that xesam:trackNumber is absent
    // shows that the one doesn't fill in for the other.
    host.State.Track = 1;
    const QString connection = QStringLiteral("tags");
    {
        // The inner scope ends the service and the client before the connection is dropped by name
        // at the end of the test.
        TQmMpris mpris(host);
        ASSERT_EQ(
            mpris.Register(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection)),
            TQmMpris::ServiceName);
        QmMprisClient client;
        const QVariantMap untagged = client.Property(QStringLiteral("Metadata")).toMap();
        EXPECT_EQ(untagged.value(QStringLiteral("xesam:title")), QStringLiteral("01 song.mp3"));
        // Tags that aren't known must be left out of the map altogether, not sent as empty values.
        for (const char* key :
            { "xesam:artist", "xesam:album", "xesam:trackNumber", "mpris:artUrl" })
            EXPECT_FALSE(untagged.contains(QString::fromLatin1(key))) << key;

        // Tags that come after the start are signalled.
        host.State.Title = QStringLiteral("Song");
        host.State.Artists = QStringList { QStringLiteral("Anna"), QStringLiteral("Ben") };
        host.State.Album = QStringLiteral("Album");
        host.State.TrackNumber = 3;
        host.State.ArtUrl = QStringLiteral("file:///run/user/1/cover.jpg");
        mpris.Refresh();
        ASSERT_TRUE(client.WaitFor([&] { return !client.Changes.isEmpty(); }, 5000));
        const QVariantMap tagged = client.Changes.last().value(QStringLiteral("Metadata")).toMap();
        EXPECT_EQ(tagged.value(QStringLiteral("xesam:title")), QStringLiteral("Song"));
        EXPECT_EQ(tagged.value(QStringLiteral("xesam:artist")).toStringList(), host.State.Artists);
        EXPECT_EQ(tagged.value(QStringLiteral("xesam:album")), QStringLiteral("Album"));
        EXPECT_EQ(tagged.value(QStringLiteral("xesam:trackNumber")), 3);
        EXPECT_EQ(tagged.value(QStringLiteral("mpris:artUrl")), host.State.ArtUrl);
        // A client that asks now gets the same map as one that listened to the signal.
        EXPECT_EQ(client.Property(QStringLiteral("Metadata")).toMap(), tagged);

        // A new cover alone is news too.
        host.State.ArtUrl.clear();
        mpris.Refresh();
        // The tags made the first entry in Changes, so the removed cover has to bring exactly one
        // more.
        ASSERT_TRUE(client.WaitFor([&] { return client.Changes.size() == 2; }, 5000));
        EXPECT_FALSE(client.Changes.last()
                         .value(QStringLiteral("Metadata"))
                         .toMap()
                         .contains(QStringLiteral("mpris:artUrl")));
    }
    QDBusConnection::disconnectFromBus(connection);
}

// One picture file at most exists at a time, in the runtime directory. The test follows it through
// a repeat, a replacement, refusals and the end of its owner.
TEST(CoverArt, APictureIsAFileOfItsOwnUntilAnotherComes)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // Set before the TQmCoverArt is made, so that its files land in the temporary directory, where
    // nothing else adds to the listing.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // Lists the directory anew at each call, so it shows what is on disk at that moment.
    const auto files
        = [&] { return QDir(runtime.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); };
    // Gives an empty array when the file can't be opened, which then fails the comparison with the
    // picture's bytes.
    const auto contents = [](const QString& url) {
        QFile file(QUrl(url).toLocalFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        TQmCoverArt art;
        const QString jpeg = art.Show("JPEG BYTES", QStringLiteral("image/jpeg"));
        ASSERT_TRUE(jpeg.startsWith(QStringLiteral("file:///"))) << jpeg.toStdString();
        EXPECT_EQ(QFileInfo(QUrl(jpeg).toLocalFile()).absolutePath(), runtime.path());
        EXPECT_TRUE(jpeg.endsWith(QStringLiteral(".jpg")));
        EXPECT_EQ(contents(jpeg), "JPEG BYTES");
        // The same picture again keeps its file; another replaces it under a new name.
        EXPECT_EQ(art.Show("JPEG BYTES", QStringLiteral("image/jpeg")), jpeg);
        // The type is in capitals here and must still be taken as PNG, with a lower-case
        // extension.
        const QString png = art.Show("PNG BYTES", QStringLiteral("IMAGE/PNG"));
        EXPECT_NE(png, jpeg);
        EXPECT_TRUE(png.endsWith(QStringLiteral(".png")));
        // A list of exactly one name also proves that the JPEG's file is gone.
        EXPECT_EQ(files(), QStringList { QFileInfo(QUrl(png).toLocalFile()).fileName() });

        // The type names the file's extension: only picture types are taken, and what is
        // refused takes the picture before away too.
        const struct {
            QByteArray Picture;
            QString Type;
        } refused[] = {
            { "SVG", QStringLiteral("image/svg+xml") },
            { "X", QStringLiteral("image/../../x") },
            { "URL", QStringLiteral("text/uri-list") },
            { "", QStringLiteral("image/png") },
        };
        for (const auto& row : refused) {
            // Puts a good picture in place before each refusal. Without it the directory would be
            // empty already after the first row, and the check for removal would prove nothing.
            art.Show("PNG BYTES", QStringLiteral("image/png"));
            EXPECT_TRUE(art.Show(row.Picture, row.Type).isEmpty()) << row.Type.toStdString();
            EXPECT_TRUE(files().isEmpty()) << row.Type.toStdString();
        }
        // A refusal must not spoil the object for the next picture. This one also leaves a file
        // behind for the destructor to remove, which the check after the scope relies on.
        EXPECT_FALSE(art.Show("GIF", QStringLiteral("image/gif")).isEmpty());
    }
    // The last goes with its owner.
    EXPECT_TRUE(files().isEmpty());
    qputenv("XDG_RUNTIME_DIR", saved);
}

// The first to register gets the plain service name, the second falls back to one with the process
// id, and both can be reached until their objects are destroyed.
TEST(Mpris, ASecondCopyTakesTheNameWithItsProcess)
{
    QmDBusStandIns services;
    ASSERT_TRUE(services.Ready());
    // Each name opens a connection of its own. A bus name belongs to a connection, so two objects
    // in one process can compete for it only over two connections.
    const auto connect = [](const char* name) {
        return QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QString::fromLatin1(name));
    };
    IdleHost host;
    // With process id 1234 this is the service name followed by ".instance1234".
    const QString instance = TQmMpris::ServiceName
        + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    {
        TQmMpris first(host);
        TQmMpris second(host);
        EXPECT_EQ(first.Register(connect("first")), TQmMpris::ServiceName);
        // The order matters: the plain name has to be taken already for the second object to fall
        // back.
        EXPECT_EQ(second.Register(connect("second")), instance);
        QmMprisClient client(instance);
        EXPECT_TRUE(client.Sees());
        // IdleHost returns a default state, which must read as stopped.
        EXPECT_EQ(client.Property(QStringLiteral("PlaybackStatus")), QStringLiteral("Stopped"));
    }
    // Both names go with their objects.
    EXPECT_FALSE(QmMprisClient().Sees());
    EXPECT_FALSE(QmMprisClient(instance).Sees());
    // The connections outlive the objects that used them, so they are closed here by the names
    // they were opened under.
    for (const char* name : { "first", "second" })
        QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
}

} // namespace
