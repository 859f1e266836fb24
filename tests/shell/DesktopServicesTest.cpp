// Power-off and screen-saver requests against stand-in logind and ScreenSaver services on a bus
// of the test's own.
#include "shell/QmDesktopServices.h"
#include "tests/support/DBusStandIns.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopServices, PowersOffOnlyWhenLogindSaysYes)
{
    QmDBusStandIns services;
    ASSERT_TRUE(services.Ready());
    for (const char* answer : { "no", "challenge", "na", "" }) {
        services.Login.Answer = QString::fromLatin1(answer);
        EXPECT_FALSE(ShutDownSystem()) << answer;
    }
    EXPECT_EQ(services.Login.PowerOffs, 0);

    services.Login.Answer = QStringLiteral("yes");
    EXPECT_TRUE(ShutDownSystem());
    EXPECT_EQ(services.Login.PowerOffs, 1);
}

TEST(DesktopServices, HoldsOneScreenSaverInhibitionUntilReleased)
{
    QmDBusStandIns services;
    ASSERT_TRUE(services.Ready());
    {
        TQmScreenSaverInhibitor inhibitor;
        EXPECT_TRUE(inhibitor.Hold(QStringLiteral("Playing")));
        EXPECT_TRUE(inhibitor.Hold(QStringLiteral("Playing")));
        EXPECT_EQ(services.ScreenSaver.Inhibited, 1);
        inhibitor.Release();
        EXPECT_EQ(services.ScreenSaver.Inhibited, 0);
        EXPECT_TRUE(inhibitor.Hold(QStringLiteral("Playing")));
    }
    // Ending the inhibitor releases what it held.
    EXPECT_EQ(services.ScreenSaver.Inhibited, 0);
}

} // namespace
