#pragma once
// Columns as the editor and its printing count them: a character cell is kUnitsPerCell units
// wide, finer than a cell so that a tab reaches its stop every 80 pixels of the screen, whatever
// the font's advance. Internal to the platform layer.
#include "text/ColumnMetrics.h"

constexpr int kUnitsPerCell = 64;

// cellWidth: the screen font's advance, in pixels.
text::ColumnMetrics EditorColumnMetrics(double cellWidth);
