// The player killed (SIGKILL) at random moments while it saves: the settings file and a
// play-list file are always whole, the old one or the new one. Two copies of the player saving
// at the same time: the settings file is always one copy's save, whole.

#include "i18n/QmError.h"
#include "settings/PlayListSettings.h"
#include "settings/Settings.h"
#include "tests/settings/KillSafeStates.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr int Kills = 200;

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits until the saver has reported count saves; false when it ends or stalls first.
bool WaitForSaves(QProcess& saver, int count)
{
    int seen = 0;
    while (seen < count) {
        while (seen < count && saver.canReadLine()) {
            if (saver.readLine().trimmed() == "saved")
                ++seen;
        }
        if (seen < count && !saver.waitForReadyRead(20000))
            return false;
    }
    return true;
}

// Starts the saver with arguments again and again and kills it at random moments of its
// saves; after each kill the file at path must be one of the two states' files exactly.
void KillWhileSaving(const QStringList& arguments, const QString& path, const QByteArray& state0,
    const QByteArray& state1)
{
    ASSERT_NE(state0, state1);
    // How long one save takes here, so the kills spread over whole saves.
    QProcess saver;
    saver.start(QStringLiteral(QM_KILL_SAFE_SAVER), arguments);
    ASSERT_TRUE(WaitForSaves(saver, 1)) << saver.readAllStandardError().toStdString();
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(WaitForSaves(saver, 4));
    const qint64 saveMicroseconds = timer.nsecsElapsed() / 1000 / 4;
    saver.kill();
    saver.waitForFinished();

    int seen[2] = { 0, 0 };
    for (int kill = 0; kill < Kills; ++kill) {
        QProcess victim;
        victim.start(QStringLiteral(QM_KILL_SAFE_SAVER), arguments);
        // A save may have been cut off by the previous kill: the next one still completes.
        ASSERT_TRUE(WaitForSaves(victim, 1 + QRandomGenerator::global()->bounded(2)))
            << "kill " << kill << ": " << victim.readAllStandardError().toStdString();
        // The moment of the kill is what the test varies, so it sleeps a random part of a save.
        std::this_thread::sleep_for(std::chrono::microseconds(
            QRandomGenerator::global()->bounded(std::max<qint64>(saveMicroseconds, 1))));
        victim.kill();
        victim.waitForFinished();
        const QByteArray bytes = FileBytes(path);
        ASSERT_TRUE(bytes == state0 || bytes == state1)
            << "kill " << kill << ": the file holds " << bytes.size() << " bytes, neither state";
        ++seen[bytes == state1 ? 1 : 0];
    }
    // Both states were found after kills: the kills did land in different saves.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

// The two states' files as the shutdown save writes them, the second over the first and the
// first over the second.
void SettingsStates(QByteArray (&states)[2])
{
    const QString path = QmTestEnvironment::SettingsFile();
    QFile::remove(path);
    CreateSettingsObjects();
    for (int state : { 0, 1, 0 }) {
        FillSettings(state);
        SaveAllSettings();
        states[state] = FileBytes(path);
    }
    FreeSettingsObjects();
}

} // namespace

TEST(KillSafetyTest, TheSettingsFileIsTheOldOrTheNewOne)
{
    const QString path = QmTestEnvironment::SettingsFile();
    QByteArray states[2];
    SettingsStates(states);
    KillWhileSaving({ QStringLiteral("settings") }, path, states[0], states[1]);
}

TEST(KillSafetyTest, APlayListFileIsTheOldOrTheNewOne)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/list.qmp");
    TQmPlayList list { QString(), QString() };
    QByteArray states[2];
    for (int state : { 1, 0 }) {
        FillPlayList(list, state);
        list.SaveToFile(path);
        states[state] = FileBytes(path);
    }
    KillWhileSaving({ QStringLiteral("playlist"), path }, path, states[0], states[1]);
}

// Their play-lists differ in length and in every name, so a file that mixes two saves is
// neither state. A mixed file would last until the next save, so the file is looked at all the
// time, until each copy has saved 100 times.
TEST(KillSafetyTest, TwoCopiesSavingAtOnceNeverMixTheirSettings)
{
    const QString path = QmTestEnvironment::SettingsFile();
    QByteArray states[2];
    SettingsStates(states);
    QProcess savers[2];
    for (int state : { 0, 1 }) {
        savers[state].start(QStringLiteral(QM_KILL_SAFE_SAVER),
            { QStringLiteral("settings"), QString::number(state) });
        ASSERT_TRUE(savers[state].waitForStarted());
    }
    int saves[2] = { 0, 0 };
    int seen[2] = { 0, 0 };
    for (int look = 0; saves[0] < 100 || saves[1] < 100; ++look) {
        const QByteArray bytes = FileBytes(path);
        ASSERT_TRUE(bytes == states[0] || bytes == states[1])
            << "look " << look << ": the file holds " << bytes.size() << " bytes, neither copy's";
        ++seen[bytes == states[1] ? 1 : 0];
        for (int state : { 0, 1 }) {
            QProcess& saver = savers[state];
            ASSERT_EQ(saver.state(), QProcess::Running)
                << saver.readAllStandardError().toStdString();
            // Also what paces the looks: a few milliseconds.
            saver.waitForReadyRead(2);
            while (saver.canReadLine()) {
                if (saver.readLine().trimmed() == "saved")
                    ++saves[state];
            }
        }
    }
    for (QProcess& saver : savers) {
        saver.kill();
        saver.waitForFinished();
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}
