#include "text/WrapLayout.h"

namespace text {

std::size_t NextScreenLine(std::string_view line, std::size_t start, int width, const ColumnMetrics& metrics,
                           std::size_t* readTo)
{
    const char* bytes = line.data();
    const std::size_t end = line.size();
    std::int64_t column = 0;
    std::size_t i = start;
    while (i < end) {
        // A word, as far as it fits.
        const std::size_t word = i;
        std::int64_t wordColumn = column;
        while (i < end && bytes[i] != ' ' && bytes[i] != '\t') {
            wordColumn += metrics.widths[(unsigned char)bytes[i]];
            if (wordColumn > width)
                break;
            ++i;
        }
        if (i < end && bytes[i] != ' ' && bytes[i] != '\t') {
            if (readTo)
                *readTo = i + 1;
            if (word > start)
                return word;
            return i > start ? i : start + 1;
        }
        column = wordColumn;
        // Its blanks hang past the width.
        for (; i < end && (bytes[i] == ' ' || bytes[i] == '\t'); ++i)
            column = metrics.Advance((unsigned char)bytes[i], column);
    }
    if (readTo)
        *readTo = end;
    return end;
}

} // namespace text
