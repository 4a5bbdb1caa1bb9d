#include "text/WrapLayout.h"

#include <algorithm>

namespace text {
namespace {

constexpr std::size_t kNoAnswer = std::size_t(-1);

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where every byte up to and with the first that no longer fits takes as many columns as a blank
// and none is a tab, as in most text, the break follows from that byte alone: no word need be followed, and
// the scan that proves it has no branch to mispredict. kNoAnswer where that does not hold.
std::size_t NextOfOneColumnBytes(const char* bytes, std::size_t end, std::size_t start, int width,
                                 const ColumnMetrics& metrics, std::size_t* readTo)
{
    const unsigned cell = std::max<unsigned>(1, metrics.widths[' ']);
    const std::size_t over = start + std::size_t(width) / cell; // the first byte past the width
    const std::size_t scanned = std::min(end, over + 1);
    // In UTF-8 only ASCII: a lead byte's cells depend on the bytes after it.
    const unsigned beyondAscii = metrics.page == CodePage::Utf8 ? 0x80 : 0;
    unsigned other = 0;
    for (std::size_t i = start; i < scanned; ++i) {
        const unsigned char c = (unsigned char)bytes[i];
        other |= (metrics.widths[c] ^ cell) | unsigned(c == '\t') | (c & beyondAscii);
    }
    if (other != 0)
        return kNoAnswer;
    if (over >= end) {
        *readTo = end;
        return end;
    }
    if (bytes[over] == ' ') {
        // Its blanks hang past the width; the next word starts the next screen line.
        std::size_t next = over;
        while (next < end && IsBlank(bytes[next]))
            ++next;
        *readTo = next < end ? next + 1 : end;
        return next;
    }
    // Inside a word: it goes to the next screen line whole, unless it alone is wider.
    std::size_t word = over;
    while (word > start && bytes[word - 1] != ' ')
        --word;
    *readTo = over + 1;
    return word > start ? word : over;
}

} // namespace

std::size_t NextScreenLine(std::string_view line, std::size_t start, int width, const ColumnMetrics& metrics,
                           std::size_t* readTo)
{
    const char* bytes = line.data();
    const std::size_t end = line.size();
    std::size_t read = 0;
    const std::size_t fast = NextOfOneColumnBytes(bytes, end, start, width, metrics, &read);
    if (fast != kNoAnswer) {
        if (readTo)
            *readTo = read;
        return fast;
    }
    std::int64_t column = 0;
    std::size_t i = start;
    while (i < end) {
        // A word, as far as it fits.
        const std::size_t word = i;
        std::int64_t wordColumn = column;
        while (i < end && bytes[i] != ' ' && bytes[i] != '\t') {
            wordColumn = metrics.Advance(line, i, wordColumn);
            if (wordColumn > width)
                break;
            ++i;
        }
        if (i < end && bytes[i] != ' ' && bytes[i] != '\t') {
            if (readTo)
                *readTo = i + 1;
            if (word > start)
                return word;
            if (i > start)
                return i;
            // A character wider than the whole width: it alone.
            std::size_t next = start + 1;
            while (metrics.page == CodePage::Utf8 && next < end && (bytes[next] & 0xC0) == 0x80)
                ++next;
            return next;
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
