#include "app/QmFileUtils.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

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
    marked.close();
    QTemporaryFile empty;
    ASSERT_TRUE(empty.open());
    empty.close();

    for (const QString& file :
        { marked.fileName(), empty.fileName(), QStringLiteral("/nonexistent") }) {
        TrsFileVersion version;
        EXPECT_FALSE(version.Read(file)) << file.toStdString();
        EXPECT_EQ(version.Major + version.Minor + version.Release + version.Build, 0);
        EXPECT_EQ(GetVersionText(file), QStringLiteral("v0.0.0.0"));
    }
}
