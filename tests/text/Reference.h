#pragma once
// Plain models of the text engine, for the tests and the fuzzer: a std::string of CR LF text,
// a stack of whole texts for undo, and a wrapper that lays every line out from its start.
// Slow on purpose: each says its rule in the most direct way.
#include "text/ColumnMetrics.h"
#include "text/UndoHistory.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

using text::Position;

// As the program reads a file: CR LF, lone CR and lone LF each end a line.
inline std::string Normalise(std::string_view bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        if (bytes[i] == '\r' || bytes[i] == '\n')
            out += "\r\n";
        else
            out += bytes[i];
    }
    return out;
}

inline std::vector<Position> LineStarts(const std::string& text)
{
    std::vector<Position> starts{0};
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n')
            starts.push_back(Position(i) + 2);
    return starts;
}

inline Position LineOf(const std::string& text, Position pos)
{
    const std::vector<Position> starts = LineStarts(text);
    Position line = 0;
    while (line + 1 < Position(starts.size()) && starts[size_t(line) + 1] <= pos)
        ++line;
    return line;
}

inline Position LineEnd(const std::string& text, Position line)
{
    const std::vector<Position> starts = LineStarts(text);
    return line + 1 < Position(starts.size()) ? starts[size_t(line) + 1] - 2 : Position(text.size());
}

inline bool InsideBreak(const std::string& text, Position pos)
{
    return pos > 0 && pos < Position(text.size()) && text[size_t(pos) - 1] == '\r' && text[size_t(pos)] == '\n';
}

inline char FoldAZ(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

inline Position Find(const std::string& text, Position from, const std::string& pattern, bool matchCase)
{
    if (pattern.empty() || from < 0)
        return -1;
    for (Position at = from; at + Position(pattern.size()) <= Position(text.size()); ++at) {
        bool same = true;
        for (size_t i = 0; i < pattern.size() && same; ++i) {
            const char a = text[size_t(at) + i];
            const char b = pattern[i];
            same = matchCase ? a == b : FoldAZ(a) == FoldAZ(b);
        }
        if (same)
            return at;
    }
    return -1;
}

// The document with its undo: every step is the whole text and selection before it.
class Document {
public:
    const std::string& Text() const { return text_; }
    bool CanUndo() const { return !steps_.empty(); }
    bool CanRedo() const { return !undone_.empty(); }
    bool Modified() const { return (steps_.empty() ? 0 : steps_.back().id) != savedId_; }

    void Load(std::string_view bytes)
    {
        text_ = Normalise(bytes);
        steps_.clear();
        undone_.clear();
        savedId_ = 0;
        run_ = Run::None;
    }

    void SetSelection(text::Selection selection)
    {
        if (!(selection == selection_))
            run_ = Run::None;
        selection_ = selection;
    }

    void BeginGroup()
    {
        if (depth_++ == 0)
            groupStep_ = false;
    }
    void EndGroup() { depth_ = std::max(0, depth_ - 1); }

    // As TextDocument::Replace; returns the end of the inserted text.
    Position Replace(Position from, Position to, std::string_view bytes)
    {
        const Position length = Position(text_.size());
        from = std::clamp<Position>(from, 0, length);
        to = std::clamp<Position>(to, 0, length);
        if (from > to)
            std::swap(from, to);
        if (from == to && InsideBreak(text_, from)) {
            from = to = from - 1;
        } else {
            from -= InsideBreak(text_, from);
            to += InsideBreak(text_, to);
        }
        const std::string inserted = Normalise(bytes);
        if (from == to && inserted.empty())
            return from;
        const std::string removed = text_.substr(size_t(from), size_t(to - from));
        Record(from, removed, inserted);
        text_.replace(size_t(from), size_t(to - from), inserted);
        return from + Position(inserted.size());
    }

    text::Selection Undo()
    {
        undone_.push_back({steps_.back(), text_});
        text_ = steps_.back().text;
        const text::Selection before = steps_.back().before;
        steps_.pop_back();
        run_ = Run::None;
        groupStep_ = false;
        selection_ = before;
        return before;
    }

    // The last undone step again; the caret after its last edit.
    text::Selection Redo()
    {
        text_ = undone_.back().after;
        steps_.push_back(undone_.back().step);
        undone_.pop_back();
        run_ = Run::None;
        groupStep_ = false;
        selection_ = {steps_.back().lastEnd, steps_.back().lastEnd};
        return selection_;
    }

    void SetSavePoint()
    {
        run_ = Run::None;
        savedId_ = steps_.empty() ? 0 : steps_.back().id;
    }

private:
    enum class Run { None, Typing, Backspace, Delete };
    struct Step {
        std::uint64_t id;
        std::string text;
        text::Selection before;
        Position lastEnd = 0; // where its last edit ended
    };
    struct Undone {
        Step step;
        std::string after;
    };

    static bool OneCharacter(const std::string& s) { return s.size() == 1 || s == "\r\n"; }
    // A tab starts a typing run and a line break is a step alone.
    static bool GoesOnTyping(const std::string& s) { return s.size() == 1 && s != "\t"; }

    void Record(Position at, const std::string& removed, const std::string& inserted)
    {
        const Position end = at + Position(inserted.size());
        undone_.clear();
        if (depth_ > 0) {
            if (!groupStep_)
                steps_.push_back({nextId_++, text_, selection_});
            groupStep_ = true;
            run_ = Run::None;
            steps_.back().lastEnd = end;
            return;
        }
        const bool typed = removed.size() <= 1 && GoesOnTyping(inserted);
        const bool deleted = inserted.empty() && OneCharacter(removed);
        const bool joins = (run_ == Run::Typing && typed && at == runAt_) ||
                           (run_ == Run::Backspace && deleted && at + Position(removed.size()) == runAt_) ||
                           (run_ == Run::Delete && deleted && at == runAt_);
        if (!joins) {
            steps_.push_back({nextId_++, text_, selection_});
            const bool collapsed = selection_.anchor == selection_.caret;
            if (inserted.size() == 1)
                run_ = Run::Typing;
            else if (deleted && collapsed && selection_.caret == at)
                run_ = Run::Delete;
            else if (deleted && collapsed && selection_.caret == at + Position(removed.size()))
                run_ = Run::Backspace;
            else
                run_ = Run::None;
        }
        runAt_ = run_ == Run::Typing ? end : at;
        steps_.back().lastEnd = end;
        selection_ = {end, end};
    }

    std::string text_;
    std::vector<Step> steps_;
    std::vector<Undone> undone_;
    text::Selection selection_;
    Run run_ = Run::None;
    Position runAt_ = 0;
    int depth_ = 0;
    bool groupStep_ = false;
    std::uint64_t nextId_ = 1;
    std::uint64_t savedId_ = 0;
};

// Tells observer of every change of doc while it lives, as the editor's view tells the
// indexes it keeps (WrapIndex, LineColumns).
class Following {
public:
    Following(text::TextDocument& doc, text::TextObserver& observer) : doc_(doc), observer_(observer)
    {
        doc_.AddObserver(&observer_);
    }
    ~Following() { doc_.RemoveObserver(&observer_); }
    Following(const Following&) = delete;
    Following& operator=(const Following&) = delete;

private:
    text::TextDocument& doc_;
    text::TextObserver& observer_;
};

// A value for every line, kept in a plain array beside the document: the lines an edit joins
// keep the first one's value, and the lines it adds take that of the line it splits.
class LineTags : public text::TextObserver {
public:
    explicit LineTags(text::TextDocument& doc) : doc_(doc), tags_(size_t(doc.LineCount())) { doc_.AddObserver(this); }
    ~LineTags() override { doc_.RemoveObserver(this); }

    std::uint8_t At(Position line) const { return tags_[size_t(line)]; }
    void Set(Position first, Position last, std::uint8_t value)
    {
        for (Position line = std::max<Position>(first, 0); line <= last && line < Position(tags_.size()); ++line)
            tags_[size_t(line)] = value;
    }

    void TextChanged(const text::TextChange& change) override
    {
        const auto line = size_t(doc_.LineOf(change.position));
        const auto removed = size_t(std::count(change.removed.begin(), change.removed.end(), '\n'));
        const auto inserted = size_t(std::count(change.inserted.begin(), change.inserted.end(), '\n'));
        const std::uint8_t value = tags_[line];
        tags_.erase(tags_.begin() + Position(line) + 1, tags_.begin() + Position(line + removed) + 1);
        tags_.insert(tags_.begin() + Position(line) + 1, inserted, value);
    }
    void TextLoaded() override { tags_.assign(size_t(doc_.LineCount()), 0); }

private:
    text::TextDocument& doc_;
    std::vector<std::uint8_t> tags_;
};

// Where each screen line of one line starts: words (runs of bytes other than space and tab)
// are placed while they fit, the blanks after them hang past the width, a word that does not
// fit starts a new screen line, one wider than the width is cut where it reaches it.
inline std::vector<Position> ScreenLineStarts(std::string_view line, int width, const text::ColumnMetrics& metrics)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::vector<Position> starts{0};
    size_t i = 0;
    std::int64_t column = 0;
    size_t lineStart = 0;
    while (i < line.size()) {
        // The word's width, as far as needed to see whether it fits.
        size_t wordEnd = i;
        std::int64_t wordWidth = 0;
        while (wordEnd < line.size() && !blank(line[wordEnd]) && column + wordWidth <= width)
            wordWidth += metrics.widths[(unsigned char)line[wordEnd++]];
        if (column + wordWidth > width) {
            if (i > lineStart) {
                starts.push_back(Position(i));
                lineStart = i;
                column = 0;
                continue;
            }
            // Alone and too wide: as many bytes as fit, at least one.
            size_t cut = i;
            std::int64_t cutWidth = 0;
            while (cut < wordEnd && cutWidth + metrics.widths[(unsigned char)line[cut]] <= width)
                cutWidth += metrics.widths[(unsigned char)line[cut++]];
            i = std::max(cut, i + 1);
            starts.push_back(Position(i));
            lineStart = i;
            column = 0;
            continue;
        }
        column += wordWidth;
        i = wordEnd;
        for (; i < line.size() && blank(line[i]); ++i)
            column = line[i] == '\t' ? (column / metrics.tabWidth + 1) * metrics.tabWidth
                                     : column + metrics.widths[(unsigned char)line[i]];
    }
    if (starts.size() > 1 && starts.back() == Position(line.size()))
        starts.pop_back();
    return starts;
}

// The whole text's screen lines: for each, where it starts.
inline std::vector<Position> AllScreenLineStarts(const std::string& text, int width, const text::ColumnMetrics& metrics)
{
    std::vector<Position> all;
    const std::vector<Position> starts = LineStarts(text);
    for (size_t line = 0; line < starts.size(); ++line) {
        const Position end = line + 1 < starts.size() ? starts[line + 1] - 2 : Position(text.size());
        for (Position s : ScreenLineStarts(
                 std::string_view(text).substr(size_t(starts[line]), size_t(end - starts[line])), width, metrics))
            all.push_back(starts[line] + s);
    }
    return all;
}

// The column at which the byte at offset of line begins.
inline Position ColumnOf(std::string_view line, Position offset, const text::ColumnMetrics& metrics)
{
    Position column = 0;
    for (Position i = 0; i < offset; ++i)
        column = metrics.Advance((unsigned char)line[size_t(i)], column);
    return column;
}

} // namespace reference
