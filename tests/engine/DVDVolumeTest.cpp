#include "engine/QmDVDVolume.h"
#include "tests/engine/DVDTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QStringList Languages(const QList<TQmDVDStream>& streams)
{
    QStringList languages;
    for (const TQmDVDStream& stream : streams)
        languages << stream.Language;
    return languages;
}

// Chapter starts as the disc's cells put them (dvdauthor moves them to the next VOBU), within a
// frame.
void ExpectStarts(const QList<qint64>& actual, const QList<qint64>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 34) << "chapter " << i + 1;
}

} // namespace

TEST(DVDVolumeTest, ReadsTitlesChaptersAnglesAndStreams)
{
    QM_REQUIRE_TEST_DVD(folder);
    TQmDVDVolume volume;
    ASSERT_TRUE(volume.Read(folder));
    ASSERT_EQ(volume.Titles.size(), 2);

    const TQmDVDTitle& first = volume.Titles[0];
    ExpectStarts(first.ChapterStarts, { 0, 4800, 10200, 15000 });
    EXPECT_NEAR(first.Length, 20000, 100);
    EXPECT_EQ(first.Angles, 1);
    EXPECT_EQ(Languages(first.AudioStreams), QStringList({ "fr", "en" }));
    EXPECT_EQ(Languages(first.SubpictureStreams), QStringList({ "fr", "en" }));
    EXPECT_EQ(AvailableStreams(first.AudioStreams), 2);
    EXPECT_EQ(AvailableStreams(first.SubpictureStreams), 2);

    // Title 2 has no subpicture packets: the title set declares two languages, its program
    // chain enables none.
    const TQmDVDTitle& second = volume.Titles[1];
    ExpectStarts(second.ChapterStarts, { 0, 4200, 7800 });
    EXPECT_NEAR(second.Length, 12000, 100);
    EXPECT_EQ(AvailableStreams(second.AudioStreams), 2);
    EXPECT_EQ(second.SubpictureStreams.size(), 2);
    EXPECT_EQ(AvailableStreams(second.SubpictureStreams), 0);
}

TEST(DVDVolumeTest, TheVideoTsFolderItselfNamesTheVolume)
{
    QM_REQUIRE_TEST_DVD(folder);
    TQmDVDVolume volume;
    ASSERT_TRUE(volume.Read(folder + QStringLiteral("/VIDEO_TS")));
    EXPECT_EQ(volume.Titles.size(), 2);
}

TEST(DVDVolumeTest, FoldersWithoutAValidVideoTsAreRefused)
{
    QTemporaryDir root;
    const QString empty = root.path() + QStringLiteral("/empty");
    const QString broken = root.path() + QStringLiteral("/broken");
    QDir().mkpath(empty);
    QDir().mkpath(broken + QStringLiteral("/VIDEO_TS"));
    QFile ifo(broken + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO"));
    ASSERT_TRUE(ifo.open(QIODevice::WriteOnly));
    ifo.write(QByteArray(4096, 'x'));
    ifo.close();

    for (const QString& path : { empty, broken, root.path() + QStringLiteral("/missing") }) {
        TQmDVDVolume volume;
        EXPECT_FALSE(volume.Read(path)) << path.toStdString();
        EXPECT_TRUE(volume.Titles.isEmpty());
    }
}

// Damaged copies of the test disc that crash libdvdread 6.1 when it opens them: a manager file
// cut short (its title table lies past the end: a double free) and a menu table that claims
// 192 language units where the disc has one (a null pointer read). The player refuses them
// and lives on.
TEST(DVDVolumeTest, DamagedInformationFilesAreRefusedWithoutACrash)
{
    QM_REQUIRE_TEST_DVD(folder);
    struct TCase {
        const char* Name;
        std::function<void(QByteArray&)> Damage;
        // Refused by libdvdread crashing in the reading child, not before.
        bool Crashes;
    };
    const TCase cases[] = {
        { "cut short", [](QByteArray& ifo) { ifo.truncate(2048); }, false },
        { "menu table",
            [](QByteArray& ifo) {
                ifo[0x1001] = char(192);
                ifo[0x100f] = 0;
            },
            true },
        { "second title in a title set the disc lacks",
            [](QByteArray& ifo) {
                // The title table's sector, then title 2's title set number in it.
                const int table = qFromBigEndian<quint32>(ifo.constData() + 0xc4) * 2048;
                ifo[table + 8 + 12 + 6] = 9;
            },
            false },
    };
    for (const TCase& c : cases) {
        QTemporaryDir copy;
        const QString videoTs = copy.path() + QStringLiteral("/VIDEO_TS");
        QDir().mkpath(videoTs);
        for (const char* name : { "VIDEO_TS.IFO", "VTS_01_0.IFO" }) {
            QFile source(folder + QStringLiteral("/VIDEO_TS/") + QLatin1String(name));
            ASSERT_TRUE(source.open(QIODevice::ReadOnly));
            QByteArray bytes = source.readAll();
            if (QLatin1String(name) == QLatin1String("VIDEO_TS.IFO"))
                c.Damage(bytes);
            QFile target(videoTs + u'/' + QLatin1String(name));
            ASSERT_TRUE(target.open(QIODevice::WriteOnly));
            target.write(bytes);
        }
        TQmDVDVolume volume;
        EXPECT_FALSE(volume.Read(copy.path())) << c.Name;
        EXPECT_TRUE(volume.Titles.isEmpty()) << c.Name;
        EXPECT_EQ(volume.Damaged, c.Crashes) << c.Name;
        // The navigator's own reading agrees where it can run.
        QList<TQmDVDTitle> here;
        if (!c.Crashes) {
            EXPECT_FALSE(ReadDVDVolumeHere(copy.path(), here)) << c.Name;
            EXPECT_TRUE(here.isEmpty()) << c.Name;
        }
    }
    TQmDVDVolume volume;
    EXPECT_TRUE(volume.Read(folder));
    EXPECT_FALSE(volume.Damaged);
    EXPECT_EQ(volume.Titles.size(), 2);
}

// A pipe's reader waits for a writer that never comes: a disc with one where its files are, or
// a pipe named as the volume, is refused at once instead of holding the player.
TEST(DVDVolumeTest, SpecialFilesAreRefusedAtOnce)
{
    QM_REQUIRE_TEST_DVD(folder);
    for (const char* pipe : { "VIDEO_TS.IFO", "VTS_01_0.BUP", "VTS_01_1.VOB", "" }) {
        QTemporaryDir copy;
        const QString videoTs = copy.path() + QStringLiteral("/VIDEO_TS");
        QDir().mkpath(videoTs);
        const QString disc = folder + QStringLiteral("/VIDEO_TS/");
        for (const QString& name : QDir(disc).entryList(QDir::Files)) {
            if (name != QLatin1String(pipe)) {
                ASSERT_TRUE(QFile::link(disc + name, videoTs + u'/' + name));
            }
        }
        const QString fifo
            = *pipe ? videoTs + u'/' + QLatin1String(pipe) : copy.path() + QStringLiteral("/disc");
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        const auto start = std::chrono::steady_clock::now();
        TQmDVDVolume volume;
        EXPECT_FALSE(volume.Read(*pipe ? copy.path() : fifo)) << pipe;
        EXPECT_FALSE(volume.Read(*pipe ? videoTs : fifo)) << pipe;
        EXPECT_TRUE(volume.Titles.isEmpty()) << pipe;
        EXPECT_FALSE(volume.Damaged) << pipe;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << pipe;
        QList<TQmDVDTitle> here;
        EXPECT_FALSE(ReadDVDVolumeHere(*pipe ? copy.path() : fifo, here)) << pipe;
    }
}
