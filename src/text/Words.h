#pragma once
// What a word is to the caret's word moves, a double-click and a screen reader: a run of
// letters, digits and '_' in Windows-1252; blanks (space, tab) between words; any other sign.
namespace text {

enum class ByteClass { Blank, Word, Other };

constexpr ByteClass ClassOf(unsigned char b)
{
    if (b == ' ' || b == '\t')
        return ByteClass::Blank;
    const bool word = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' ||
                      (b >= 0xC0 && b != 0xD7 && b != 0xF7) || b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9A ||
                      b == 0x9C || b == 0x9E || b == 0x9F || b == 0xAA || b == 0xB5 || b == 0xBA;
    return word ? ByteClass::Word : ByteClass::Other;
}

} // namespace text
