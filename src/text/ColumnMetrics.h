#pragma once
// How many columns each byte takes in a fixed-pitch font. The view sets the table (control
// bytes, say, as one column or as a wider picture); a tab advances to the next multiple of
// tabWidth instead.
#include <array>
#include <cstdint>

namespace text {

struct ColumnMetrics {
    ColumnMetrics() { widths.fill(1); }

    // The column after byte, placed at column.
    std::int64_t Advance(unsigned char byte, std::int64_t column) const
    {
        return byte == '\t' ? column + tabWidth - column % tabWidth : column + widths[byte];
    }

    int tabWidth = 8; // at least 1
    std::array<std::uint8_t, 256> widths;
    bool operator==(const ColumnMetrics&) const = default;
};

} // namespace text
