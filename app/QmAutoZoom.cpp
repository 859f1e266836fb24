/*
 * Scales a panel down to the room its window's chrome leaves in an area.
 */
#include "app/QmAutoZoom.h"

#include <algorithm>
#include <cmath>

QSize FitPanelInArea(QSize panel, QSize chrome, QSize area)
{
    const int roomWidth = area.width() - chrome.width();
    const int roomHeight = area.height() - chrome.height();
    if (panel.width() <= 0 || panel.height() <= 0 || roomWidth <= 0 || roomHeight <= 0
        || (panel.width() <= roomWidth && panel.height() <= roomHeight))
        return panel;
    // The tighter side decides: a 2000x2000 panel in 1910x1000 of room scales by 0.5 to 1000x1000.
    // Flooring keeps rounding from exceeding the room.
    const double scale = std::min(static_cast<double>(roomWidth) / panel.width(),
        static_cast<double>(roomHeight) / panel.height());
    return { std::max(1, static_cast<int>(std::floor(panel.width() * scale))),
        std::max(1, static_cast<int>(std::floor(panel.height() * scale))) };
}
