/*
 * Checks the text box drawn over the video panel: its colour mixing, font size, shadow, place in
 * the corner and hide timer. The box tests build a TOSDFixture, which shows a panel of a chosen
 * height with the box as its child, then call ShowText and HideText and read the state back. The
 * shadow is found by counting pixels of one exact colour, and the timing test shortens the period
 * through HideTimer.
 */
#include "controls/QmOSD.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

TEST(BlendColors, AveragesEachChannelTruncating)
{
    EXPECT_EQ(BlendColors(Qt::black, QColor(192, 192, 192)), QColor(96, 96, 96));
    // 255 + 0 halves to 127, the fraction dropped, while the blue channel has 255 + 1 and gives
    // exactly 128.
    EXPECT_EQ(BlendColors(QColor(255, 255, 255), QColor(0, 0, 1)), QColor(127, 127, 128));
    const QColor silver(192, 192, 192);
    // Black and silver give 96, and (96 + 192) / 2 = 144, the shadow colour ShadowPixels looks
    // for.
    EXPECT_EQ(BlendColors(BlendColors(Qt::black, silver), silver), QColor(144, 144, 144));
}

namespace {

struct TOSDFixture {
    explicit TOSDFixture(int panelHeight)
        : OSD(&Panel)
    {
        Panel.resize(640, panelHeight);
        Panel.show();
    }
    // Pixels in the shadow colour; with antialiasing off the text is pure black on silver.
    int ShadowPixels()
    {
        // Smoothed glyph edges would blend into in-between greys and could hit the shadow colour
        // by chance.
        QFont font = OSD.font();
        font.setStyleStrategy(QFont::NoAntialias);
        OSD.setFont(font);
        const QImage image = OSD.grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == QColor(144, 144, 144);
        return count;
    }
    // Declared before OSD, so the parent exists when the box is built and outlives it on
    // destruction.
    QWidget Panel;
    TQmOSD OSD;
};

} // namespace

TEST(QmOSD, FontFollowsThePanelHeightAndLargeTextGetsAShadow)
{
    struct TCase {
        int panelHeight;
        int pointSize;
        bool shadow;
    };
    // The sizes fit height / 30 rounded half to even, but at least 1: 615 / 30 = 20.5 gives 20,
    // 616 gives 21, and 10 gives 1 instead of 0. The shadow starts between 20 and 21.
    for (const TCase c : { TCase { 196, 7, false }, TCase { 615, 20, false },
             TCase { 616, 21, true }, TCase { 10, 1, false } }) {
        TOSDFixture f(c.panelHeight);
        f.OSD.ShowText(QStringLiteral("Volume : 50"));
        EXPECT_EQ(f.OSD.font().pointSize(), c.pointSize) << c.panelHeight;
        EXPECT_TRUE(f.OSD.font().bold());
        EXPECT_EQ(f.ShadowPixels() > 0, c.shadow) << c.panelHeight;
    }
}

TEST(QmOSD, BoxSitsInTheTopRightCornerSizedToItsText)
{
    TOSDFixture f(480);
    EXPECT_FALSE(f.OSD.isVisible());
    f.OSD.ShowText(QStringLiteral("Pause"));
    EXPECT_TRUE(f.OSD.Showing());
    EXPECT_TRUE(f.OSD.isVisible());
    EXPECT_EQ(f.OSD.Text(), QStringLiteral("Pause"));
    EXPECT_EQ(QFontInfo(f.OSD.font()).family(), QStringLiteral("Liberation Sans"));

    const QFontMetrics metrics(f.OSD.font());
    EXPECT_EQ(f.OSD.size(),
        QSize(metrics.horizontalAdvance(QStringLiteral("Pause")) + 4, metrics.height() + 4));
    EXPECT_EQ(f.OSD.y(), 10);
    EXPECT_EQ(f.OSD.x() + f.OSD.width(), 630);

    // Resizing the panel (full screen) keeps the distance to the right edge, and the font
    // follows the new height.
    f.Panel.resize(800, 700);
    EXPECT_EQ(f.OSD.x() + f.OSD.width(), 790);
    EXPECT_EQ(f.OSD.y(), 10);
    // 700 / 30 = 23.3, so 23.
    EXPECT_EQ(f.OSD.font().pointSize(), 23);
    const QFontMetrics large(f.OSD.font());
    EXPECT_EQ(f.OSD.height(), large.height() + 4);
}

TEST(QmOSD, HideTextHidesOnlyAShownBox)
{
    TOSDFixture f(480);
    EXPECT_EQ(f.OSD.HideTimer().interval(), 4000);
    // Hiding a box that was not shown must not start the timer.
    f.OSD.HideText();
    EXPECT_FALSE(f.OSD.HideTimer().isActive());
    EXPECT_FALSE(f.OSD.Showing());

    f.OSD.ShowText(QStringLiteral("Play"));
    EXPECT_TRUE(f.OSD.HideTimer().isActive());
    f.OSD.HideText();
    EXPECT_FALSE(f.OSD.Showing());
    EXPECT_FALSE(f.OSD.isVisible());
    EXPECT_FALSE(f.OSD.HideTimer().isActive());
    EXPECT_EQ(f.OSD.Text(), QStringLiteral("Play"));
}

TEST(QmOSD, EveryShowTextRestartsTheHidePeriod)
{
    // The 4 s period and the 3 s gap, scaled down by ten.
    const int period = 400;
    // Shorter than the period, so the second ShowText arrives while the first text is still up.
    const int gap = 300;
    TOSDFixture f(480);
    f.OSD.HideTimer().setInterval(period);

    QElapsedTimer clock;
    clock.start();
    f.OSD.ShowText(QStringLiteral("Play"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.elapsed() >= gap; }, 5000));
    const qint64 second = clock.elapsed();
    f.OSD.ShowText(QStringLiteral("Volume : 55"));

    // Past the end of the first period, the box still shows the second text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.elapsed() >= period + gap / 2; }, 5000));
    // The wait ends near 550 ms, between the first period's end at 400 and the second's at about
    // 700. On a slow machine it may end after both, and then the check would prove nothing.
    if (clock.elapsed() < second + period) {
        EXPECT_TRUE(f.OSD.Showing());
        EXPECT_TRUE(f.OSD.isVisible());
        EXPECT_EQ(f.OSD.Text(), QStringLiteral("Volume : 55"));
    }

    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.OSD.Showing(); }, 5000));
    EXPECT_GE(clock.elapsed(), second + period);
    EXPECT_FALSE(f.OSD.isVisible());
}
