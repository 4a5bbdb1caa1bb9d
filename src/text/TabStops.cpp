/*
 * Derives the tab width from the cell width: 8 pixels give 80 / 8 * 64 = 640 units, at least 1.
 */
#include "text/TabStops.h"

#include <algorithm>
#include <cmath>

namespace text {

ColumnMetrics EditorColumnMetrics(double cellWidth)
{
    constexpr double kTabStopPixels = 80;
    ColumnMetrics metrics;
    metrics.widths.fill(kUnitsPerCell);
    metrics.tabWidth = std::max(1, int(std::lround(kTabStopPixels / cellWidth * kUnitsPerCell)));
    return metrics;
}

} // namespace text
