/*
 * Finds caret stops and word spans by comparing the class of neighbouring bytes. The word moves
 * fix the bounds of pos's logical line first and scan inside them; only a caret already on such a
 * bound crosses the line break, through the character moves. In UTF-8 the scans still go byte by
 * byte, which works because all bytes of a character beyond ASCII share one class.
 */
#include "text/Words.h"

#include "text/Characters.h"

namespace text {
namespace {

ByteClass ClassAt(const TextDocument& document, Position pos, CodePage page)
{
    return ClassOf(static_cast<unsigned char>(document.At(pos)), page);
}

} // namespace

Position CharLeftOf(const TextDocument& document, Position pos, CodePage page)
{
    return PreviousCharacter(document, pos, page);
}

Position CharRightOf(const TextDocument& document, Position pos, CodePage page)
{
    return NextCharacter(document, pos, page);
}

Position WordRightOf(const TextDocument& document, Position pos, CodePage page)
{
    const Position lineEnd = document.LineEnd(document.LineOf(pos));
    if (pos == lineEnd)
        return CharRightOf(document, pos, page);
    const ByteClass first = ClassAt(document, pos, page);
    // A caret on blanks skips just them. In "foo  bar", 0 goes to 3 and then over the blanks to 5;
    // 3 goes straight to 5.
    if (first != ByteClass::Blank)
        while (pos < lineEnd && ClassAt(document, pos, page) == first)
            ++pos;
    while (pos < lineEnd && ClassAt(document, pos, page) == ByteClass::Blank)
        ++pos;
    return pos;
}

Position WordLeftOf(const TextDocument& document, Position pos, CodePage page)
{
    const Position lineStart = document.LineStart(document.LineOf(pos));
    if (pos == lineStart)
        return CharLeftOf(document, pos, page);
    while (pos > lineStart && ClassAt(document, pos - 1, page) == ByteClass::Blank)
        --pos;
    // With nothing but blanks before pos, the move ends at the line's start, and pos - 1 below
    // would lie in the line before.
    if (pos == lineStart)
        return pos;
    const ByteClass run = ClassAt(document, pos - 1, page);
    while (pos > lineStart && ClassAt(document, pos - 1, page) == run)
        --pos;
    return pos;
}

Span WordAt(const TextDocument& document, Position pos, CodePage page)
{
    const Position line = document.LineOf(pos);
    const Position lineStart = document.LineStart(line);
    const Position lineEnd = document.LineEnd(line);
    // The line's end has no byte of its own to classify, so the last one stands in. An empty line
    // keeps the empty span.
    if (pos == lineEnd && pos > lineStart)
        --pos;
    Span word{pos, pos};
    if (pos < lineEnd) {
        const ByteClass run = ClassAt(document, pos, page);
        while (word.start > lineStart && ClassAt(document, word.start - 1, page) == run)
            --word.start;
        while (word.end < lineEnd && ClassAt(document, word.end, page) == run)
            ++word.end;
    }
    return word;
}

Span WordWithBlanksAt(const TextDocument& document, Position pos, Position from, Position to, CodePage page)
{
    const auto blank = [&](Position p) { return ClassAt(document, p, page) == ByteClass::Blank; };
    // Blanks after a word are its: the word is the one before them.
    Position start = pos;
    while (blank(pos) && start > from && blank(start - 1))
        --start;
    // In "ab  cd" with pos 3, start has gone back to 2, so pos becomes 1 and the result is 0..4.
    if (blank(pos) && start > from)
        pos = start - 1;
    const ByteClass run = ClassAt(document, pos, page);
    // Still blank here means the blanks reach back to from: the span is then those blanks alone,
    // starting at from.
    if (run != ByteClass::Blank) {
        start = pos;
        while (start > from && ClassAt(document, start - 1, page) == run)
            --start;
    }
    Position end = start;
    while (run != ByteClass::Blank && end < to && ClassAt(document, end, page) == run)
        ++end;
    while (end < to && blank(end))
        ++end;
    return {start, end};
}

} // namespace text
