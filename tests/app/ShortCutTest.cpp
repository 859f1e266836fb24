// Stored shortcuts merged with the commands at start, applied after the options, saved at exit.
#include "app/MainFM.h"
#include "controls/QmOSD.h"
#include "controls/QmShortCutKeys.h"
#include "controls/VolumeBar.h"
#include "settings/Settings.h"
#include "settings/ShortCutSettings.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One run of the program's window over the stored settings: load, body, save.
template <typename Body> void RunWindow(Body body)
{
    // The settings objects must exist before the window is built and must outlive it, because the
    // window reads them at start and saves through them at the end. The inner block destroys the
    // window before FreeSettingsObjects runs.
    CreateSettingsObjects();
    {
        TFMMain window({});
        body(window);
        window.FormDestroy();
    }
    FreeSettingsObjects();
}

// An action without keys gives an empty sequence, so first() is not called on an empty list. Of
// several keys, the first one counts.
QKeySequence Keys(const QAction* action)
{
    return action->shortcuts().isEmpty() ? QKeySequence() : action->shortcuts().first();
}

TEST(ShortCuts, FirstStartStoresEveryCommandWithItsDefault)
{
    // The empty body leaves just start and exit, so whatever the file holds afterwards was written
    // without any action by the user. The file is opened after RunWindow has returned, when the
    // save is done.
    RunWindow([](TFMMain&) {});
    QSettings stored(QmTestEnvironment::SettingsFile(), QSettings::IniFormat);
    stored.beginGroup(QStringLiteral("SHORTCUTS"));
    // The table's forty, then the track commands.
    EXPECT_EQ(stored.childKeys().size(), 43);
    // An entry's key is its position in the list and its value is name|caption|code. Forty table
    // entries take keys 0 to 39, so the track commands start at 40 and end at 42, which makes 43
    // in all.
    EXPECT_EQ(stored.value("0").toString(), QStringLiteral("acOpenFile|Open ...|16463"));
    EXPECT_EQ(stored.value("11").toString(), QStringLiteral("acProperties|Properties ...|0"));
    EXPECT_EQ(stored.value("39").toString(), QStringLiteral("acDVDPlayChapterMenu|Chapter Menu|0"));
    EXPECT_EQ(stored.value("40").toString(),
        QStringLiteral("acOpenSubtitleFile|Open Subtitle File ...|24655"));
    EXPECT_EQ(stored.value("42").toString(), QStringLiteral("acNextSubtitle|Next Subtitle|24660"));
}

TEST(ShortCuts, StoredZeroGivesTheDefaultAndAUserZeroLastsOneRun)
{
    {
        // The block ends the QSettings object before the window starts. Its destructor writes
        // pending changes to the file, so the run below finds these three entries.
        QSettings stored(QmTestEnvironment::SettingsFile(), QSettings::IniFormat);
        stored.setValue("SHORTCUTS/0", "acPlay|Play|0");
        stored.setValue("SHORTCUTS/1", "acStop|Stop|16467");
        stored.setValue("SHORTCUTS/2", "acGone|A command no more|65");
    }
    RunWindow([](TFMMain& window) {
        EXPECT_EQ(Keys(window.acPlay), QKeySequence(Qt::CTRL | Qt::Key_P));
        EXPECT_EQ(Keys(window.acStop), QKeySequence(Qt::CTRL | Qt::Key_S));
        // The merge puts the default into the list as well as on the action: 16464 is 16384 for
        // Ctrl plus 80, the code of P. The stored 16467 is 16384 plus 83, Ctrl+S in the same way.
        EXPECT_EQ(ShortCuts->Items(ShortCuts->IndexOf(QStringLiteral("acPlay")))->ShortCut, 16464);

        // The user takes the key away in the options.
        ShortCuts->Items(ShortCuts->IndexOf(QStringLiteral("acPlay")))->ShortCut = 0;
        // Changing the list entry alone leaves the action's key as it was; this call carries the
        // list over to the actions.
        window.ApplyShortCuts();
        EXPECT_TRUE(window.acPlay->shortcuts().isEmpty());
    });
    QSettings stored(QmTestEnvironment::SettingsFile(), QSettings::IniFormat);
    // The removed key is saved as plain 0, the same value that means "take the default" when read.
    // That is why the next run has Ctrl+P again. The entry of the unknown command keeps its place
    // and its text.
    EXPECT_EQ(stored.value("SHORTCUTS/0").toString(), QStringLiteral("acPlay|Play|0"));
    EXPECT_EQ(
        stored.value("SHORTCUTS/2").toString(), QStringLiteral("acGone|A command no more|65"));

    RunWindow([](TFMMain& window) {
        EXPECT_EQ(Keys(window.acPlay), QKeySequence(Qt::CTRL | Qt::Key_P));
    });
}

class DefaultKeysTest : public WindowFixture { };

TEST_F(DefaultKeysTest, EveryDefaultKeyRunsItsCommandThroughTheWindow)
{
    struct Press {
        QKeyCombination Key;
        const char* How;
    };
    int checked = 0;
    for (QAction* action : Window->actions()) {
        // An action without this property gives an invalid variant, which converts to 0, so it is
        // skipped like one whose default is no key.
        const auto code
            = static_cast<std::uint16_t>(action->property("qmDefaultShortCut").toUInt());
        if (code == 0)
            continue;
        // Only the way from the key to the command is looked at here, not what the command does
        // (dialogs, playback): its handlers are taken off.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        const QKeyCombination key = ShortCutToKeySequence(code)[0];
        EXPECT_EQ(action->shortcut(), ShortCutToKeySequence(code))
            << action->objectName().toStdString();
        std::vector<Press> presses { { key, "as labelled" } };
        // Qt on X11 hands keypad keys to the shortcuts without the keypad modifier.
        if (key.keyboardModifiers().testFlag(Qt::KeypadModifier))
            presses.push_back(
                { QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key()),
                    "as X11 reports it" });
        if (key.key() == Qt::Key_Return)
            presses.push_back(
                { QKeyCombination(key.keyboardModifiers() | Qt::KeypadModifier, Qt::Key_Enter),
                    "keypad Enter" });
        for (const Press& press : presses) {
            // The spy is itself connected to triggered, so it has to be made after the disconnect
            // above, which would remove it too. A new one for each press starts the count at zero.
            QSignalSpy triggered(action, &QAction::triggered);
            // A disabled action ignores its shortcut, and with no file open some commands may be
            // disabled.
            action->setEnabled(true);
            QTest::keyClick(Window, press.Key.key(), press.Key.keyboardModifiers());
            // A count of 0 also catches two actions that share a key: Qt then reports the shortcut
            // as ambiguous and triggers neither.
            EXPECT_EQ(triggered.count(), 1)
                << action->objectName().toStdString() << " " << press.How << " "
                << QKeySequence(press.Key).toString().toStdString();
        }
        ++checked;
    }
    // The fixed number keeps the loop from passing with nothing checked, for example if the
    // property were no longer set.
    EXPECT_EQ(checked, 24);
}

// Keys and the wheel as the X server sends them: the keypad fault hid behind Qt's own key events,
// and the video sink's window lies over the panel.
TEST_F(DefaultKeysTest, KeypadKeysAndTheWheelFromTheXServerStepTheVolume)
{
    Open({ QmMediaFixtures::VideoWithAudio() });
    const auto xdotool = [](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        // ASSERT leaves just this lambda, not the test. The test goes on and then fails where it
        // waits for the volume.
        ASSERT_TRUE(process.waitForFinished(5000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    };
    const auto press = [&](const char* keySym) {
        // Both steps go in one xdotool call: --sync waits until the window has the focus, and the
        // key then goes to whatever window holds it.
        xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"),
            QString::number(Window->winId()), QStringLiteral("key"), QString::fromLatin1(keySym) });
    };
    const auto wheel = [&](QWidget* over, int button) {
        const QPoint at = over->mapToGlobal(over->rect().center());
        xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
            QStringLiteral("click"), QString::number(button) });
    };
    // The events come back through the X server at their own time, so the position is polled for
    // up to three seconds instead of read at once.
    const auto volumeBecomes = [&](qint64 volume) {
        return QTest::qWaitFor([&] { return Window->VolumeBar->Position() == volume; }, 3000);
    };
    // One step is 5, so the start value needs room for 5 either way. From 50, say, the keys give
    // 45 and then 55, the wheel gives 50 over the panel and 55 over the bar.
    const qint64 start = Window->VolumeBar->Position();
    press("KP_Subtract");
    EXPECT_TRUE(volumeBecomes(start - 5)) << Window->VolumeBar->Position();
    press("KP_Add");
    press("KP_Add");
    EXPECT_TRUE(volumeBecomes(start + 5)) << Window->VolumeBar->Position();

    // Buttons 4 and 5 are the wheel's notches up and down.
    wheel(Window->PnlVideo, 5);
    EXPECT_TRUE(volumeBecomes(start)) << Window->VolumeBar->Position();
    wheel(Window->VolumeBar, 4);
    EXPECT_TRUE(volumeBecomes(start + 5)) << Window->VolumeBar->Position();
    EXPECT_EQ(Window->OSD->Text(), QStringLiteral("Volume : %1").arg(start + 5));
}

} // namespace
