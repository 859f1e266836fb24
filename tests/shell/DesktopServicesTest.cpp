// Power-off and screen-saver requests against stand-in logind and ScreenSaver services on a bus
// of the test's own, answering, refusing or hung.
#include "shell/QmDesktopServices.h"
#include "tests/support/DBusStandIns.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace std::chrono_literals;
using TAnswer = StandInScreenSaver::TAnswer;

const QString Reason = QStringLiteral("Playing");

// Whether ShutDownSystem reported a requested power-off.
bool ShutDown()
{
    std::optional<bool> requested;
    ShutDownSystem([&](bool ok) { requested = ok; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return requested.has_value(); }, 5000));
    return requested.value_or(false);
}

TEST(DesktopServices, PowersOffOnlyWhenLogindSaysYes)
{
    QmDBusStandIns services;
    ASSERT_TRUE(services.Ready());
    for (const char* answer : { "no", "challenge", "na", "" }) {
        services.Login.Answer = QString::fromLatin1(answer);
        EXPECT_FALSE(ShutDown()) << answer;
    }
    EXPECT_EQ(services.Login.PowerOffs, 0);

    services.Login.Answer = QStringLiteral("yes");
    EXPECT_TRUE(ShutDown());
    EXPECT_EQ(services.Login.PowerOffs, 1);
}

TEST(DesktopServices, AHungLogindDoesNotStopTheCaller)
{
    QmDBusStandIns services;
    ASSERT_TRUE(services.Ready());
    services.Login.Hung = true;
    QElapsedTimer clock;
    clock.start();
    ShutDownSystem();
    EXPECT_LT(clock.elapsed(), 1000);
    QTest::qWait(200);
    EXPECT_EQ(services.Login.PowerOffs, 0);
}

TEST(DesktopServices, HoldsOneScreenSaverInhibitionUntilReleased)
{
    QmDBusStandIns services;
    ASSERT_TRUE(services.Ready());
    StandInScreenSaver& saver = services.ScreenSaver;
    {
        TQmScreenSaverInhibitor inhibitor;
        EXPECT_TRUE(QTest::qWaitFor([&] { return inhibitor.Hold(Reason); }, 5000));
        EXPECT_TRUE(inhibitor.Hold(Reason));
        EXPECT_EQ(saver.Inhibited, 1);
        inhibitor.Release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return saver.Inhibited == 0; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return inhibitor.Hold(Reason); }, 5000));
        EXPECT_EQ(saver.Requests, 2);
    }
    // Ending the inhibitor releases what it held.
    EXPECT_TRUE(QTest::qWaitFor([&] { return saver.Inhibited == 0; }, 5000));
}

// A service that never answers once stopped the GUI thread for the call's whole timeout, every
// second while an item was open.
TEST(DesktopServices, AHungScreenSaverIsAskedOncePerItemAndAnswersLateIntoPairs)
{
    QmDBusStandIns services;
    ASSERT_TRUE(services.Ready());
    StandInScreenSaver& saver = services.ScreenSaver;
    saver.Answer = TAnswer::Hung;
    TQmScreenSaverInhibitor inhibitor;
    // Asked again and again as the window's timer does, while another timer keeps time.
    qint64 longestHold = 0;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    const auto holdFor = [&](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QElapsedTimer call;
            call.start();
            EXPECT_FALSE(inhibitor.Hold(Reason));
            longestHold = std::max(longestHold, call.elapsed());
            QTest::qWait(50);
        }
    };
    holdFor(500);
    EXPECT_LT(longestHold, 100);
    EXPECT_GE(ticks, 20);
    EXPECT_EQ(saver.Requests, 1);

    // The next item asks for itself; the first item's answer, when it comes, is given back.
    inhibitor.Release();
    holdFor(300);
    EXPECT_EQ(saver.Requests, 2);
    saver.AnswerHeld();
    EXPECT_TRUE(QTest::qWaitFor([&] { return inhibitor.Hold(Reason); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return saver.Inhibited == 1; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(saver.Inhibited, 1);
    inhibitor.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return saver.Inhibited == 0; }, 5000));
    EXPECT_EQ(saver.Requests, 2);
}

TEST(DesktopServices, AnInhibitionGrantedAfterTheInhibitorIsGoneIsReleased)
{
    QmDBusStandIns services;
    ASSERT_TRUE(services.Ready());
    StandInScreenSaver& saver = services.ScreenSaver;
    saver.Answer = TAnswer::Hung;
    {
        TQmScreenSaverInhibitor inhibitor;
        EXPECT_FALSE(inhibitor.Hold(Reason));
        EXPECT_TRUE(QTest::qWaitFor([&] { return saver.Requests == 1; }, 5000));
    }
    saver.AnswerHeld();
    EXPECT_EQ(saver.Inhibited, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return saver.Inhibited == 0; }, 5000));
}

TEST(DesktopServices, AfterARefusalTheScreenSaverIsAskedAgainOnlyAfterABackOff)
{
    QmDBusStandIns services;
    ASSERT_TRUE(services.Ready());
    StandInScreenSaver& saver = services.ScreenSaver;
    saver.Answer = TAnswer::Refuse;
    TQmScreenSaverInhibitor inhibitor(1500ms);
    QElapsedTimer sinceRefusal;
    // Asks until the refusal is in: the one request, then none while the back-off lasts, in
    // this item or the next.
    EXPECT_FALSE(inhibitor.Hold(Reason));
    EXPECT_TRUE(QTest::qWaitFor([&] { return saver.Requests == 1; }, 5000));
    QTest::qWait(50);
    sinceRefusal.start();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(inhibitor.Hold(Reason));
        inhibitor.Release();
        QTest::qWait(50);
    }
    EXPECT_EQ(saver.Requests, 1);

    // Past it, the service is asked again, and it grants this time.
    saver.Answer = TAnswer::Grant;
    EXPECT_TRUE(QTest::qWaitFor([&] { return inhibitor.Hold(Reason); }, 5000));
    EXPECT_EQ(saver.Requests, 2);
    EXPECT_GE(sinceRefusal.elapsed(), 1400);
}

} // namespace
