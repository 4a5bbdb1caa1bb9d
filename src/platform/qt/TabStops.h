#pragma once
// Columns as the editor and its printing count them: a character cell is kUnitsPerCell units
// wide, finer than a cell so that a tab can reach its stop every 80 pixels of the screen font,
// where the edit control before had its stops. Internal to the platform layer.
#include "text/ColumnMetrics.h"

constexpr int kUnitsPerCell = 64;

// cellWidth: the screen font's advance, in pixels.
text::ColumnMetrics EditorColumnMetrics(double cellWidth);
