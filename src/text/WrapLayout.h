#pragma once
// The word-wrap rule, as a plain text layout in a fixed-pitch font breaks a line: words are
// runs of bytes other than space and tab; a screen line takes words while they fit in the
// width, and the blanks after a word hang past the width; a word that does not fit starts the
// next screen line, and one wider than the width is broken where it reaches it (each screen
// line takes at least one byte). Tabs count from the start of their screen line.
#include "text/ColumnMetrics.h"

#include <cstddef>
#include <string_view>

namespace text {

// Where the screen line that begins at start ends, and the next begins: line.size() when it
// is the last. line is one logical line without its CR LF; width is at least 1. The answer
// depends only on line[start, *readTo) (the bytes it read), so an edit from *readTo on leaves
// it standing.
std::size_t NextScreenLine(std::string_view line, std::size_t start, int width, const ColumnMetrics& metrics,
                           std::size_t* readTo = nullptr);

} // namespace text
