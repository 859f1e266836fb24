#include "app/QmAutoZoom.h"

#include <gtest/gtest.h>

TEST(AutoZoom, AWindowLargerThanTheMonitorShrinksKeepingTheVideosProportion)
{
    struct TCase {
        QSize Panel;
        QSize Chrome;
        QSize Area;
        QSize Expected;
    };
    const TCase cases[] = {
        // Fits: unchanged.
        { { 645, 485 }, { 10, 120 }, { 1600, 1000 }, { 645, 485 } },
        { { 1590, 880 }, { 10, 120 }, { 1600, 1000 }, { 1590, 880 } },
        // 1080p at 100 % on a 1600 × 1000 monitor: bound by the height.
        { { 1925, 1085 }, { 10, 120 }, { 1600, 1000 }, { 1561, 880 } },
        // Bound by the width.
        { { 3000, 500 }, { 10, 120 }, { 1600, 1000 }, { 1590, 265 } },
        // No room at all, or no video: left as it is.
        { { 800, 600 }, { 10, 1200 }, { 1600, 1000 }, { 800, 600 } },
        { { 0, 0 }, { 10, 120 }, { 1600, 1000 }, { 0, 0 } },
    };
    for (const TCase& c : cases) {
        const QSize fitted = FitPanelInArea(c.Panel, c.Chrome, c.Area);
        EXPECT_EQ(fitted, c.Expected) << c.Panel.width() << "x" << c.Panel.height();
    }
}
