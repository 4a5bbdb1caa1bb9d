#include "text/ColumnMetrics.h"

#include "text/CellWidth.h"
#include "text/Characters.h"

namespace text {

ColumnMetrics ColumnMetrics::ForPage(CodePage codePage) const
{
    ColumnMetrics metrics = *this;
    metrics.page = codePage;
    if (codePage == CodePage::Utf8)
        for (std::size_t b = 0x80; b < 0xC0; ++b)
            metrics.widths[b] = 0;
    return metrics;
}

std::int64_t ColumnMetrics::CharacterColumns(std::string_view bytes, std::size_t at) const
{
    std::size_t length = 0;
    const char32_t code = Utf8CharacterAt(bytes, at, &length);
    const std::int64_t cell = widths[std::size_t(' ')];
    // The C1 controls are shown as a mark of one cell, as is what is left of a character cut short.
    return code < 0xA0 ? cell : CellWidth(code) * cell;
}

} // namespace text
