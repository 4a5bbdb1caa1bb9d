#include "text/Words.h"

namespace text {
namespace {

ByteClass ClassAt(const TextDocument& document, Position pos)
{
    return ClassOf(static_cast<unsigned char>(document.At(pos)));
}

} // namespace

Position CharLeftOf(const TextDocument& document, Position pos)
{
    const Position line = document.LineOf(pos);
    if (pos == document.LineStart(line))
        return line == 0 ? 0 : document.LineEnd(line - 1);
    return pos - 1;
}

Position CharRightOf(const TextDocument& document, Position pos)
{
    const Position line = document.LineOf(pos);
    if (pos == document.LineEnd(line))
        return line + 1 < document.LineCount() ? document.LineStart(line + 1) : pos;
    return pos + 1;
}

Position WordRightOf(const TextDocument& document, Position pos)
{
    const Position lineEnd = document.LineEnd(document.LineOf(pos));
    if (pos == lineEnd)
        return CharRightOf(document, pos);
    const ByteClass first = ClassAt(document, pos);
    if (first != ByteClass::Blank)
        while (pos < lineEnd && ClassAt(document, pos) == first)
            ++pos;
    while (pos < lineEnd && ClassAt(document, pos) == ByteClass::Blank)
        ++pos;
    return pos;
}

Position WordLeftOf(const TextDocument& document, Position pos)
{
    const Position lineStart = document.LineStart(document.LineOf(pos));
    if (pos == lineStart)
        return CharLeftOf(document, pos);
    while (pos > lineStart && ClassAt(document, pos - 1) == ByteClass::Blank)
        --pos;
    if (pos == lineStart)
        return pos;
    const ByteClass run = ClassAt(document, pos - 1);
    while (pos > lineStart && ClassAt(document, pos - 1) == run)
        --pos;
    return pos;
}

Span WordAt(const TextDocument& document, Position pos)
{
    const Position line = document.LineOf(pos);
    const Position lineStart = document.LineStart(line);
    const Position lineEnd = document.LineEnd(line);
    if (pos == lineEnd && pos > lineStart)
        --pos;
    Span word{pos, pos};
    if (pos < lineEnd) {
        const ByteClass run = ClassAt(document, pos);
        while (word.start > lineStart && ClassAt(document, word.start - 1) == run)
            --word.start;
        while (word.end < lineEnd && ClassAt(document, word.end) == run)
            ++word.end;
    }
    return word;
}

Span WordWithBlanksAt(const TextDocument& document, Position pos, Position from, Position to)
{
    const auto blank = [&](Position p) { return ClassAt(document, p) == ByteClass::Blank; };
    // Blanks after a word are its: the word is the one before them.
    Position start = pos;
    while (blank(pos) && start > from && blank(start - 1))
        --start;
    if (blank(pos) && start > from)
        pos = start - 1;
    const ByteClass run = ClassAt(document, pos);
    if (run != ByteClass::Blank) {
        start = pos;
        while (start > from && ClassAt(document, start - 1) == run)
            --start;
    }
    Position end = start;
    while (run != ByteClass::Blank && end < to && ClassAt(document, end) == run)
        ++end;
    while (end < to && blank(end))
        ++end;
    return {start, end};
}

} // namespace text
