// The media-control service's own rules: which URIs it opens and which bus name it takes.
#include "shell/QmMpris.h"
#include "tests/support/DBusStandIns.h"
#include "tests/support/MprisClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(Mpris, OpensOnlyExistingLocalFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a clip #1.mkv"));
    {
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
        QString error;
        EXPECT_EQ(MprisLocalFile(row.Uri, &error), row.File) << row.Uri.toStdString();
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

TEST(Mpris, ASecondCopyTakesTheNameWithItsProcess)
{
    QmDBusStandIns services;
    ASSERT_TRUE(services.Ready());
    const auto connect = [](const char* name) {
        return QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QString::fromLatin1(name));
    };
    IdleHost host;
    const QString instance = TQmMpris::ServiceName
        + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    {
        TQmMpris first(host);
        TQmMpris second(host);
        EXPECT_EQ(first.Register(connect("first")), TQmMpris::ServiceName);
        EXPECT_EQ(second.Register(connect("second")), instance);
        QmMprisClient client(instance);
        EXPECT_TRUE(client.Sees());
        EXPECT_EQ(client.Property(QStringLiteral("PlaybackStatus")), QStringLiteral("Stopped"));
    }
    // Both names go with their objects.
    EXPECT_FALSE(QmMprisClient().Sees());
    EXPECT_FALSE(QmMprisClient(instance).Sees());
    for (const char* name : { "first", "second" })
        QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
}

} // namespace
