// Settings files that stopped the player, found by the fuzz target (fuzz/corpus): read at start
// on a core application, as before any window, every damaged value is reported and the rest of
// the file is read; the shutdown save then writes a file of texts only that reads back clean.

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

struct TDamagedFile {
    const char* Name;
    // What the start-up reader prints (tests/settings/StartUpSettings.cpp).
    const char* Output;
};

const TDamagedFile DamagedFiles[] = {
    // A bitmap, which Qt could only have made on a GUI application: the single-instance check
    // aborted the program at every start.
    { "player-qbitmap.conf",
        "instance: Invalid data type for 'AllowMultipleInstances'\n"
        "load: Invalid data type for 'AllowMultipleInstances'\n"
        "AlwaysOnTop=0\n" },
    { "qbitmap-abort.conf", "AlwaysOnTop=0\n" },
    // The damaged AlwaysOnTop must not read as on.
    { "quit-ignored-1.conf",
        "instance: Invalid data type for 'OpenFilesInFullScreen'\n"
        "load: Invalid data type for 'OpenFilesInFullScreen'\n"
        "AlwaysOnTop=0\n" },
    { "quit-ignored-2.conf",
        "instance: Invalid data type for 'AlwaysOnTop'\n"
        "load: Invalid data type for 'AlwaysOnTop'\n"
        "load: Invalid data type for 'VideoIncStep'\n"
        "AlwaysOnTop=0\n" },
    // Values that asked for more than 2 GB when Qt decoded them at the save's re-read.
    { "variant-oom.conf",
        "instance: Invalid data type for 'OpenFilesInFullScreen'\n"
        "load: Invalid data type for 'OpenFilesInFullScreen'\n"
        "AlwaysOnTop=0\n" },
    { "variant-oom-2.conf",
        "instance: Invalid data type for 'OpenFilesInFullScreen'\n"
        "load: Invalid data type for 'OpenFilesInFullScreen'\n"
        "load: Invalid data type for 'VideoIncStep'\n"
        "load: Invalid data type for '0'\n"
        "load: Invalid data type for 'AlTEep'\n"
        "AlwaysOnTop=0\n" },
    { "variant-oom-3.conf", "AlwaysOnTop=0\n" },
};

TEST(DamagedFileTest, EachDamagedValueIsReportedAndTheNextSaveWritesAGoodFile)
{
    const QString path = QmTestEnvironment::SettingsFile();
    QDir().mkpath(QFileInfo(path).path());
    for (const TDamagedFile& damaged : DamagedFiles) {
        SCOPED_TRACE(damaged.Name);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".previous"));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(QM_DAMAGED_FILES "/") + QLatin1String(damaged.Name), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

        QProcess reader;
        reader.start(QStringLiteral(QM_START_UP_SETTINGS), {});
        ASSERT_TRUE(reader.waitForFinished(30000));
        EXPECT_EQ(reader.exitStatus(), QProcess::NormalExit)
            << reader.readAllStandardError().toStdString();
        EXPECT_EQ(reader.exitCode(), 0);
        EXPECT_EQ(reader.readAllStandardOutput().toStdString(), damaged.Output);

        QSettings saved(path, QSettings::IniFormat);
        for (const QString& key : saved.allKeys())
            EXPECT_EQ(saved.value(key).typeId(), QMetaType::QString) << key.toStdString();
    }
}

} // namespace
