/*
 * Checks the file helpers against real files and folders: reading the version embedded in a
 * program, turning command-line arguments into paths, and finding a disc's volume file. The
 * version tests read the built player and files without a usable record. The others lay out
 * temporary folders, and the path test moves the whole process into one while it runs.
 */
#include "app/QmFileUtils.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

// The expected numbers are written out, so a change of the player's version has to be made here
// too.
TEST(FileVersion, ReadsTheProgramsOwnVersion)
{
    TrsFileVersion version;
    ASSERT_TRUE(version.Read(QmTestEnvironment::ProgramDir() + QStringLiteral("/QmPlayer")));
    EXPECT_EQ(version.Major, 0);
    EXPECT_EQ(version.Minor, 7);
    EXPECT_EQ(version.Release, 2);
    EXPECT_EQ(version.Build, 44);
    EXPECT_EQ(GetVersionText(QmTestEnvironment::ProgramDir() + QStringLiteral("/QmPlayer")),
        QStringLiteral("v0.7.2.44"));
}

TEST(FileVersion, FilesWithoutAVersionGiveZeros)
{
    QTemporaryFile marked;
    ASSERT_TRUE(marked.open());
    // The marker without a version after it is no version record.
    marked.write(QByteArray("\x01QmPlayerFileVersion=\0\x01QmPlayerFileVersion=1.2.x.4\0", 48));
    // Closing writes the bytes out, while the file itself stays until the object goes, so it can
    // be read by name below.
    marked.close();
    QTemporaryFile empty;
    ASSERT_TRUE(empty.open());
    empty.close();

    for (const QString& file :
        { marked.fileName(), empty.fileName(), QStringLiteral("/nonexistent") }) {
        // A fresh object for each file, so that no numbers carry over from the round before.
        TrsFileVersion version;
        EXPECT_FALSE(version.Read(file)) << file.toStdString();
        EXPECT_EQ(version.Major + version.Minor + version.Release + version.Build, 0);
        EXPECT_EQ(GetVersionText(file), QStringLiteral("v0.0.0.0"));
    }
}

TEST(FileUtils, CommandLineNamesAndFileUrisBecomeAbsolutePathsAgainstTheStartFolder)
{
    QTemporaryDir start;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(start.path()));
    // Read back instead of using start.path(), since the system may report the folder with
    // symbolic links resolved.
    const QString here = QDir::currentPath();
    const struct {
        QString Argument;
        QString Expected;
    } cases[] = {
        { QStringLiteral("clip.avi"), here + QStringLiteral("/clip.avi") },
        { QStringLiteral("./sub/../clip b.avi"), here + QStringLiteral("/clip b.avi") },
        { QStringLiteral("/v/clip.avi"), QStringLiteral("/v/clip.avi") },
        { QStringLiteral("dvd:///media/disc"), QStringLiteral("dvd:///media/disc") },
        // What a desktop entry's %U gets from a file manager.
        { QStringLiteral("file:///v/K%C3%B6ln%20b.avi"), QStringLiteral("/v/Köln b.avi") },
        { QStringLiteral("file://localhost/v/../clip.avi"), QStringLiteral("/clip.avi") },
        { QStringLiteral("file://server/v/clip.avi"), QStringLiteral("file://server/v/clip.avi") },
        { QString(), QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineFileName(c.Argument), c.Expected) << c.Argument.toStdString();
    // The current folder belongs to the process: later tests would otherwise stand in a folder
    // that is deleted with start.
    QDir::setCurrent(previous);
}

TEST(FileUtils, TheDVDVolumeFileIsFoundWithoutRegardToCase)
{
    QTemporaryDir root;
    const auto make = [&](const QString& relative) {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    };
    const QString upper = make(QStringLiteral("upper/VIDEO_TS/VIDEO_TS.IFO"));
    const QString lower = make(QStringLiteral("lower/video_ts/video_ts.ifo"));
    make(QStringLiteral("nodisc/clip.avi"));
    // A VIDEO_TS folder alone does not make a disc; the file has to be in it.
    QDir().mkpath(root.filePath(QStringLiteral("empty/VIDEO_TS")));

    // The result keeps the spelling found on disk, from the disc's root as well as from the inner
    // folder.
    EXPECT_EQ(FindDVDVolumeFile(root.filePath(QStringLiteral("upper"))), upper);
    EXPECT_EQ(FindDVDVolumeFile(root.filePath(QStringLiteral("upper/VIDEO_TS"))), upper);
    EXPECT_EQ(FindDVDVolumeFile(root.filePath(QStringLiteral("lower"))), lower);
    EXPECT_EQ(FindDVDVolumeFile(root.filePath(QStringLiteral("lower/video_ts"))), lower);
    EXPECT_EQ(FindDVDVolumeFile(root.filePath(QStringLiteral("nodisc"))), QString());
    EXPECT_EQ(FindDVDVolumeFile(root.filePath(QStringLiteral("empty"))), QString());
    EXPECT_EQ(FindDVDVolumeFile(root.filePath(QStringLiteral("missing"))), QString());
}
