/*
 * Gives each character the width of one cell and a tab 80 screen pixels: for an 8-pixel cell, 640
 * units, ten cells.
 */
#include "platform/qt/TabStops.h"

#include <algorithm>
#include <cmath>

text::ColumnMetrics EditorColumnMetrics(double cellWidth)
{
    constexpr double kTabStopPixels = 80;
    text::ColumnMetrics metrics;
    metrics.widths.fill(kUnitsPerCell);
    metrics.tabWidth = std::max(1, int(std::lround(kTabStopPixels / cellWidth * kUnitsPerCell)));
    return metrics;
}
