// Stored shortcuts merged with the commands at start, applied after the options, saved at exit.
#include "app/MainFM.h"
#include "controls/QmShortCutKeys.h"
#include "settings/Settings.h"
#include "settings/ShortCutSettings.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// One run of the program's window over the stored settings: load, body, save.
template <typename Body> void RunWindow(Body body)
{
    CreateSettingsObjects();
    {
        TFMMain window({});
        body(window);
        window.FormDestroy();
    }
    FreeSettingsObjects();
}

QKeySequence Keys(const QAction* action)
{
    return action->shortcuts().isEmpty() ? QKeySequence() : action->shortcuts().first();
}

TEST(ShortCuts, FirstStartStoresEveryCommandWithItsDefault)
{
    RunWindow([](TFMMain&) {});
    QSettings stored(QmTestEnvironment::SettingsFile(), QSettings::IniFormat);
    stored.beginGroup(QStringLiteral("SHORTCUTS"));
    EXPECT_EQ(stored.childKeys().size(), 40);
    EXPECT_EQ(stored.value("0").toString(), QStringLiteral("acOpenFile|Open ...|16463"));
    EXPECT_EQ(stored.value("11").toString(), QStringLiteral("acProperties|Properties ...|0"));
    EXPECT_EQ(stored.value("39").toString(), QStringLiteral("acDVDPlayChapterMenu|Chapter Menu|0"));
}

TEST(ShortCuts, StoredZeroGivesTheDefaultAndAUserZeroLastsOneRun)
{
    {
        QSettings stored(QmTestEnvironment::SettingsFile(), QSettings::IniFormat);
        stored.setValue("SHORTCUTS/0", "acPlay|Play|0");
        stored.setValue("SHORTCUTS/1", "acStop|Stop|16467");
        stored.setValue("SHORTCUTS/2", "acGone|A command no more|65");
    }
    RunWindow([](TFMMain& window) {
        EXPECT_EQ(Keys(window.acPlay), QKeySequence(Qt::CTRL | Qt::Key_P));
        EXPECT_EQ(Keys(window.acStop), QKeySequence(Qt::CTRL | Qt::Key_S));
        EXPECT_EQ(ShortCuts->Items(ShortCuts->IndexOf(QStringLiteral("acPlay")))->ShortCut, 16464);

        // The user takes the key away in the options.
        ShortCuts->Items(ShortCuts->IndexOf(QStringLiteral("acPlay")))->ShortCut = 0;
        window.ApplyShortCuts();
        EXPECT_TRUE(window.acPlay->shortcuts().isEmpty());
    });
    QSettings stored(QmTestEnvironment::SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value("SHORTCUTS/0").toString(), QStringLiteral("acPlay|Play|0"));
    EXPECT_EQ(
        stored.value("SHORTCUTS/2").toString(), QStringLiteral("acGone|A command no more|65"));

    RunWindow([](TFMMain& window) {
        EXPECT_EQ(Keys(window.acPlay), QKeySequence(Qt::CTRL | Qt::Key_P));
    });
}

} // namespace
