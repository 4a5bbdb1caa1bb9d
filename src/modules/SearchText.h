#pragma once
// Byte searching for find and replace: counted strings, so NUL bytes in a text are searched
// like any others.
#include <cstddef>
#include <string>
#include <string_view>

// "a" to "z" become "A" to "Z"; every other byte stays.
void UpperCaseAZ(std::string& text);

// The first offset at or after from where pattern occurs in text; npos when none, also for an
// empty pattern or a start beyond the text.
size_t FindFrom(const std::string& text, size_t from, const std::string& pattern);

// A Find what or Replace with text as the document holds it: each line break (CR LF, lone CR,
// lone LF) as CR LF, so that a match is always a whole break; at most limit bytes, and never
// half a break at the end.
std::string AsDocumentText(std::string_view text, size_t limit);

// The bytes [from, to) of a snapshot become text.
struct ReplaceEdit {
    size_t from = 0;
    size_t to = 0;
    std::string text;
};

// Replace All over one snapshot: the results of replacing match after match and searching anew
// after each, each search resuming after the text just inserted. It hands out the edits in
// order, in the snapshot's positions, a piece at a time, so that whoever makes them can let
// input through in between.
class ReplaceAllPass {
public:
    // pattern as searched: upper-cased unless matchCase; an empty one finds nothing.
    ReplaceAllPass(std::string text, bool matchCase, std::string pattern, std::string replacement, size_t from);

    // No match is left.
    bool Done() const { return next_ == std::string::npos; }
    // The next match, not replaced yet: where a stop leaves the selection. Only while not Done.
    size_t NextMatch() const { return next_; }
    // Replaces the next matches, at least one, and no more once the edit has read or written
    // about span bytes. Only while not Done.
    ReplaceEdit Next(size_t span);
    // How far the edits handed out so far move the text after them: added to a position of the
    // snapshot beyond the last of them, it gives that position in the edited text.
    long long Shift() const { return shift_; }

private:
    std::string text_;
    std::string searched_; // text_ upper-cased unless Match case; empty when the same
    std::string pattern_;
    std::string replacement_;
    size_t next_ = std::string::npos;
    long long shift_ = 0;

    const std::string& Searched() const { return searched_.empty() ? text_ : searched_; }
};
