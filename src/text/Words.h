#pragma once
// What a word is to the caret's word moves, a double-click and a screen reader: a run of
// letters, digits and '_' in Windows-1252; blanks (space, tab) between words; any other sign.
// In UTF-8 every character beyond ASCII counts as a letter, so a word never ends inside one.
// With the caret's moves by a character, which step over a line break whole.
#include "text/CodePage.h"
#include "text/TextDocument.h"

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

constexpr ByteClass ClassOf(unsigned char b, CodePage page)
{
    return page == CodePage::Utf8 && b >= 0x80 ? ByteClass::Word : ClassOf(b);
}

struct Span {
    Position start = 0;
    Position end = 0;
    bool operator==(const Span&) const = default;
};

// One character to the left or right (Characters.h); from a line's start to the previous
// line's end and back. They stop at the text's ends.
Position CharLeftOf(const TextDocument& document, Position pos, CodePage page = CodePage::Windows1252);
Position CharRightOf(const TextDocument& document, Position pos, CodePage page = CodePage::Windows1252);
// To the start of the word (or run of signs) before pos, over the blanks between; at a line's
// start, to the previous line's end.
Position WordLeftOf(const TextDocument& document, Position pos, CodePage page = CodePage::Windows1252);
// Over the word (or run of signs) at pos and the blanks after it; at a line's end, to the next
// line's start.
Position WordRightOf(const TextDocument& document, Position pos, CodePage page = CodePage::Windows1252);
// The run of one class of byte (a word, blanks, signs) at pos, within its line; at the line's
// end, the run before it.
Span WordAt(const TextDocument& document, Position pos, CodePage page = CodePage::Windows1252);
// A screen reader's word: the word or run of signs at pos and the blanks after it (blanks
// belong to the word before them). Only the bytes from..to are looked at: a part of pos's line
// that holds pos (pos < to).
Span WordWithBlanksAt(const TextDocument& document, Position pos, Position from, Position to,
                      CodePage page = CodePage::Windows1252);

} // namespace text
