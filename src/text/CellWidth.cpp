/*
 * Printable ASCII is settled by comparison; 7F and up goes to utf8proc.
 */
#include "text/CellWidth.h"

#include <utf8proc.h>

namespace text {

int CellWidth(char32_t character)
{
    return character < 0x7F ? int(character >= 0x20) : utf8proc_charwidth(utf8proc_int32_t(character));
}

} // namespace text
