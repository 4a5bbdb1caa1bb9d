#pragma once
// How many cells of a fixed-pitch font a character takes, by the Unicode character database:
// 2 for wide and full-width East Asian characters (CJK, Hangul syllables, most emoji), 0 for
// combining marks and for format characters such as the zero-width space and the byte-order
// mark, 1 for the rest. Controls are 0 too: the view gives them the width of their picture,
// as it does for bytes in Windows-1252 (ColumnMetrics). The same on every locale, LANG=C
// included.
namespace text {

int CellWidth(char32_t character);

} // namespace text
