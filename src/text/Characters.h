#pragma once
// Whole characters over a document's bytes, so that the caret and every edit stand between
// two of them. In Windows-1252 each byte is a character; in UTF-8 a character is its lead byte
// and the continuation bytes (80..BF) after it, and a position before a continuation byte lies
// inside one. Either way a line break, CR LF, is one character. The UTF-8 rules assume the
// bytes valid, as a UTF-8 document's are: it is one only when loaded so, and what is typed
// into it is encoded so. A step costs the bytes of one character, not those of its line.
#include "text/CodePage.h"
#include "text/TextDocument.h"

#include <string_view>

namespace text {

// Whether pos (0..Length()) stands between two characters.
bool IsCharacterBoundary(const TextDocument& document, Position pos, CodePage page);
// The boundary at or before pos: where a position inside a character or a line break moves
// to. Here and in the steps, a position beyond either end of the text counts as at that end.
Position CharacterStart(const TextDocument& document, Position pos, CodePage page);
// The next boundary after pos (Length() at the end), and the one before it (0 at the start).
Position NextCharacter(const TextDocument& document, Position pos, CodePage page);
Position PreviousCharacter(const TextDocument& document, Position pos, CodePage page);

// The characters between two boundaries from <= to: the steps from one to the other. A line's
// column is that from its start to the caret.
Position CountCharacters(const TextDocument& document, Position from, Position to, CodePage page);
// The same for bytes that start and end at a boundary.
std::size_t CountCharacters(std::string_view bytes, CodePage page);
// The UTF-16 code units the characters from..to (boundaries) show as, as others count text:
// as CountCharacters, and one more for each character beyond 16 bits.
Position CountUtf16Units(const TextDocument& document, Position from, Position to, CodePage page);

// The character that starts at pos (a boundary before Length()) as a Unicode code point;
// a line break is '\r'.
char32_t CharacterAt(const TextDocument& document, Position pos, CodePage page);

// The UTF-8 character that starts at bytes[at], a lead byte, and its length in bytes: U+FFFD
// for what is left of one that bytes cut short.
char32_t Utf8CharacterAt(std::string_view bytes, std::size_t at, std::size_t* length);

} // namespace text
