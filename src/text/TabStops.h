#pragma once
// Columns as the editor and its printing count them: a character cell is kUnitsPerCell units
// wide, finer than a cell so that the tab stops stand every 80 pixels of the screen font
// whatever its advance.
#include "text/ColumnMetrics.h"

namespace text {

constexpr int kUnitsPerCell = 64;

// cellWidth: the screen font's advance, in pixels.
ColumnMetrics EditorColumnMetrics(double cellWidth);

} // namespace text
