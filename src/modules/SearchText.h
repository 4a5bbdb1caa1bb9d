#pragma once
// Find and replace on the program's bytes: counted strings, so NUL bytes in a text are
// searched like any others.
#include <cstddef>
#include <string>
#include <string_view>

// A Find what or Replace with text as the document holds it: each line break (CR LF, lone CR,
// lone LF) as CR LF, so that a match is always a whole break; at most limit bytes, and never
// half a break at the end.
std::string AsDocumentText(std::string_view text, size_t limit);

// The text Replace All works on, as it stands when asked: searched and read in place.
class ReplacedText {
public:
    virtual ~ReplacedText() = default;
    // The first match at or after from; npos when none.
    virtual size_t Find(size_t from) const = 0;
    // The bytes [from, to).
    virtual std::string Read(size_t from, size_t to) const = 0;
};

// The bytes [from, to) become text.
struct ReplaceEdit {
    size_t from = 0;
    size_t to = 0;
    std::string text;
};

// Replace All: replacing match after match and searching anew after each, each search resuming
// after the text just inserted. It hands out the edits one at a time, each in the positions of
// the text with the edits before it made, so that whoever makes them can let input through in
// between.
class ReplaceAllPass {
public:
    // Matches closer than this share an edit: keeping the bytes between them twice (what an
    // undo keeps of an edit) costs less than another edit does.
    static constexpr size_t kJoinGap = 32;

    ReplaceAllPass(size_t patternLength, std::string replacement)
        : patternLength_(patternLength),
          replacement_(std::move(replacement))
    {
    }

    // Begins at the first match at or after from (none when from is npos).
    void Start(const ReplacedText& text, size_t from);
    // No match is left.
    bool Done() const { return next_ == std::string::npos; }
    // The next match, not replaced yet: where a stop leaves the selection. Only while not Done.
    size_t NextMatch() const { return next_; }
    // The next edit, to be made on text before anything else changes it: the next match and
    // those after it that lie closer than joinGap, while the edit reads or writes less than
    // about span bytes. Only while not Done.
    ReplaceEdit Next(const ReplacedText& text, size_t span, size_t joinGap = kJoinGap);

private:
    size_t patternLength_;
    std::string replacement_;
    size_t next_ = std::string::npos;
};
