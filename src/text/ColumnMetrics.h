#pragma once
// How many columns each byte takes in a fixed-pitch font. The view sets the table (control
// bytes, say, as one column or as a wider picture); a tab advances to the next multiple of
// tabWidth instead. In a UTF-8 document a character's lead byte takes its cells (CellWidth,
// a cell being the width of a space) and its continuation bytes none.
#include "text/CodePage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace text {

struct ColumnMetrics {
    ColumnMetrics() { widths.fill(1); }

    // The column after byte, placed at column, where the byte alone decides.
    std::int64_t Advance(unsigned char byte, std::int64_t column) const
    {
        return byte == '\t' ? column + tabWidth - column % tabWidth : column + widths[byte];
    }
    // The column after bytes[at], placed at column: in UTF-8 a lead byte is read with the
    // continuation bytes after it. One cut short by the end of bytes takes one cell.
    std::int64_t Advance(std::string_view bytes, std::size_t at, std::int64_t column) const
    {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        return page == CodePage::Utf8 && byte >= 0xC0 ? column + CharacterColumns(bytes, at) : Advance(byte, column);
    }
    // A Windows-1252 table as it is for a document in page: in UTF-8, continuation bytes
    // (80..BF) take none.
    ColumnMetrics ForPage(CodePage page) const;

    int tabWidth = 8; // at least 1
    std::array<std::uint8_t, 256> widths;
    CodePage page = CodePage::Windows1252;
    bool operator==(const ColumnMetrics&) const = default;

private:
    std::int64_t CharacterColumns(std::string_view bytes, std::size_t at) const;
};

} // namespace text
