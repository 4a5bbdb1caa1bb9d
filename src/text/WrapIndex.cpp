/*
 * Counts the screen lines of each logical line and answers lookups both ways between positions and
 * screen lines. A full count fills counts_, longLines_ and the Fenwick tree; an edit then patches
 * those three together, and they must agree before the next lookup. A lookup takes the logical
 * line from the tree, then walks its layout from the nearest checkpoint before the target. Offsets
 * and checkpoints are relative to their logical line, so an edit elsewhere changes just the line
 * number stored with them.
 */
#include "text/WrapIndex.h"

#include "text/WrapLayout.h"

#include <algorithm>
#include <thread>

namespace text {
namespace {

// Lines longer than this keep a checkpoint at about every such stretch: a screen line anywhere
// is then at most this far from one, a few microseconds of walking, so painting a screen full
// of a long line's rows stays well under a millisecond.
constexpr Position kCheckpointEvery = 4 * 1024;
// How much of a line the walker reads from the document at a time.
constexpr Position kWindow = 64 * 1024;
// Below this a recount of everything is not worth a thread.
constexpr Position kBytesPerThread = 1 << 20;

// Walks the screen lines of one logical line, reading it from the document a window at a
// time: a line straddling the gap is copied only as far as it is walked.
class LineWalker {
public:
    // The line's bounds are taken once here, and the window may view the document's own memory, so
    // a walker must not be used across an edit.
    LineWalker(const TextDocument& document, Position line, int width, const ColumnMetrics& metrics)
        : document_(document),
          start_(document.LineStart(line)),
          length_(document.LineEnd(line) - start_),
          width_(width),
          metrics_(metrics)
    {
    }

    Position Length() const { return length_; }

    // The next screen line's start after the one at from (Length() at the last); readTo as in
    // NextScreenLine.
    Position Next(Position from, Position* readTo)
    {
        // The window is empty at first, so the first call loads. Later calls go on in the same
        // window while from lies inside it.
        if (from < windowFrom_ || from >= windowFrom_ + Position(window_.size()))
            Load(from, kWindow);
        for (;;) {
            size_t read = 0;
            const Position next =
                windowFrom_ + Position(NextScreenLine(window_, size_t(from - windowFrom_), width_, metrics_, &read));
            const Position windowEnd = windowFrom_ + Position(window_.size());
            // A result at the window's end may come from the text being cut there rather than from
            // a wrap, so it counts only if the line ends there too. Otherwise the window is
            // reloaded from the screen line's start with at least twice the bytes just tried, so
            // the loop ends at the latest when the window reaches the line's end.
            if (next < windowEnd || windowEnd == length_) {
                *readTo = windowFrom_ + Position(read);
                return next;
            }
            // Ran out of the window: the answer lies further on.
            Load(from, std::max(kWindow, 2 * (windowEnd - from)));
        }
    }

private:
    void Load(Position from, Position size)
    {
        windowFrom_ = from;
        window_ = document_.Read(start_ + from, start_ + std::min(length_, from + size), scratch_);
    }

    const TextDocument& document_;
    Position start_;
    Position length_;
    int width_;
    const ColumnMetrics& metrics_;
    Position windowFrom_ = 0;
    std::string_view window_;
    std::string scratch_;
};

} // namespace

WrapIndex::WrapIndex(TextDocument& document, int width, const ColumnMetrics& metrics)
    : document_(document),
      width_(std::max(1, width)),
      metrics_(metrics)
{
    CountAll();
}

void WrapIndex::SetWidth(int width)
{
    width_ = std::max(1, width);
    CountAll();
}

void WrapIndex::SetMetrics(const ColumnMetrics& metrics)
{
    metrics_ = metrics;
    CountAll();
}

// Counts one line from its start; even an empty line takes one screen line. A long line gets a
// checkpoint at the first screen line start 4096 bytes or more after the last one: if each screen
// line held 100 bytes, the first after the start would be at offset 4100, subline 41.
WrapIndex::LineCount WrapIndex::CountLine(Position line) const
{
    LineWalker walker(document_, line, width_, metrics_);
    LineCount count;
    const bool isLong = walker.Length() > kCheckpointEvery;
    if (isLong)
        count.points.push_back({0, 0, 0});
    Position at = 0;
    Position lastPoint = 0;
    for (;;) {
        Position readTo = 0;
        const Position next = walker.Next(at, &readTo);
        if (next >= walker.Length())
            break;
        at = next;
        ++count.screenLines;
        if (isLong && at - lastPoint >= kCheckpointEvery) {
            // screenLines already includes the line starting at at, so its zero-based number is
            // one less.
            count.points.push_back({std::uint32_t(at), count.screenLines - 1, std::uint32_t(readTo)});
            lastPoint = at;
        }
    }
    return count;
}

void WrapIndex::CountAll()
{
    const Position lines = document_.LineCount();
    counts_.assign(size_t(lines), 1);
    longLines_.clear();
    const Position length = document_.Length();
    // One thread per full MiB, at least one and at most what the hardware offers: 3.5 MiB gives
    // three on a machine with four. hardware_concurrency may return 0, hence the inner max.
    const Position threads =
        std::clamp<Position>(length / kBytesPerThread, 1, std::max(1u, std::thread::hardware_concurrency()));
    // Each thread takes lines holding about an equal share of the bytes.
    std::vector<Position> firstLine(size_t(threads) + 1, lines);
    firstLine[0] = 0;
    // Thread t begins at the line that holds its share's first byte. One huge line can cover
    // several shares; the threads before the last of these then get empty ranges, and no line is
    // counted twice.
    for (Position t = 1; t < threads; ++t)
        firstLine[size_t(t)] = std::max(firstLine[size_t(t) - 1], document_.LineOf(length * t / threads));
    std::vector<std::vector<LongLine>> longLines(static_cast<size_t>(threads));
    // Runs without a lock: the line ranges are disjoint, so each thread writes its own elements of
    // counts_ and its own list of long lines.
    auto count = [&](Position t) {
        for (Position line = firstLine[size_t(t)]; line < firstLine[size_t(t) + 1]; ++line) {
            LineCount c = CountLine(line);
            counts_[size_t(line)] = c.screenLines;
            if (!c.points.empty())
                longLines[size_t(t)].push_back({line, std::move(c.points)});
        }
    };
    std::vector<std::jthread> workers;
    for (Position t = 1; t < threads; ++t)
        workers.emplace_back(count, t);
    count(0);
    // Destroying a jthread joins it, so all counts are finished before the lists are merged.
    // Merging in thread order leaves longLines_ sorted by line, as the binary searches need.
    workers.clear();
    for (auto& part : longLines)
        for (auto& longLine : part)
            longLines_.push_back(std::move(longLine));
    RebuildTree(0);
}

// Entries 1 to fromLine sum only lines before fromLine and stay as they are. Entry 12, for
// example, is counts_[11] + tree_[11] + tree_[10], the sum of entries 9 to 12.
void WrapIndex::RebuildTree(Position fromLine)
{
    // Entry j sums counts_ over (j - lowbit(j), j]: its own count plus the entries below it
    // that it covers, which are already final when taken in order.
    const Position n = Position(counts_.size());
    tree_.resize(size_t(n) + 1);
    tree_[0] = 0;
    for (Position j = fromLine + 1; j <= n; ++j) {
        std::uint32_t sum = counts_[size_t(j) - 1];
        for (Position step = 1; step < (j & -j); step <<= 1)
            sum += tree_[size_t(j - step)];
        tree_[size_t(j)] = sum;
    }
}

void WrapIndex::SetCount(Position line, std::uint32_t screenLines)
{
    const std::uint32_t delta = screenLines - counts_[size_t(line)];
    counts_[size_t(line)] = screenLines;
    for (Position j = line + 1; j < Position(tree_.size()); j += j & -j)
        tree_[size_t(j)] += delta;
}

// The first long line at or after line, which is also where an entry for line would be inserted;
// callers compare its line number to tell the two apart.
std::vector<WrapIndex::LongLine>::iterator WrapIndex::LongLineAt(Position line)
{
    return std::lower_bound(longLines_.begin(), longLines_.end(), line,
                            [](const LongLine& l, Position value) { return l.line < value; });
}

const std::vector<WrapIndex::Checkpoint>* WrapIndex::PointsOf(Position line) const
{
    const auto at = std::lower_bound(longLines_.begin(), longLines_.end(), line,
                                     [](const LongLine& l, Position value) { return l.line < value; });
    return at != longLines_.end() && at->line == line ? &at->points : nullptr;
}

// Puts the new counts in place of oldCount lines from first on, in all three structures. counts
// holds one entry per new line, already laid out from the edited text.
void WrapIndex::ReplaceLines(Position first, Position oldCount, std::vector<LineCount> counts)
{
    const Position newCount = Position(counts.size());
    const auto begin = LongLineAt(first);
    auto end = begin;
    while (end != longLines_.end() && end->line < first + oldCount)
        ++end;
    const auto after = longLines_.erase(begin, end);
    // Long lines after the edit keep their checkpoints and are only renumbered. This comes before
    // the insertion below, whose search relies on the final numbers.
    for (auto at = after; at != longLines_.end(); ++at)
        at->line += newCount - oldCount;
    std::vector<LongLine> added;
    std::vector<std::uint32_t> screenLines;
    for (Position i = 0; i < newCount; ++i) {
        screenLines.push_back(counts[size_t(i)].screenLines);
        if (!counts[size_t(i)].points.empty())
            added.push_back({first + i, std::move(counts[size_t(i)].points)});
    }
    longLines_.insert(LongLineAt(first), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    // With as many lines as before, no index shifts and each count is a logarithmic update.
    // Otherwise every later line moves to another tree entry, and the tree is rebuilt from first.
    if (newCount == oldCount) {
        for (Position i = 0; i < newCount; ++i)
            SetCount(first + i, screenLines[size_t(i)]);
        return;
    }
    counts_.erase(counts_.begin() + first, counts_.begin() + first + oldCount);
    counts_.insert(counts_.begin() + first, screenLines.begin(), screenLines.end());
    RebuildTree(first);
}

// Handles an edit that leaves the line breaks alone. The document already holds the new text,
// while counts_ and the checkpoints still describe the old; offset is relative to the line's
// start.
void WrapIndex::RecountLine(Position line, Position offset, Position removed, Position inserted)
{
    const auto longLine = LongLineAt(line);
    const bool wasLong = longLine != longLines_.end() && longLine->line == line;
    if (!wasLong || document_.LineEnd(line) - document_.LineStart(line) <= kCheckpointEvery) {
        LineCount count = CountLine(line);
        // A short line that stays short, as nearly every edit leaves it: only its count changes.
        if (!wasLong && count.points.empty()) {
            SetCount(line, count.screenLines);
            return;
        }
        std::vector<LineCount> counts;
        counts.push_back(std::move(count));
        ReplaceLines(line, 1, std::move(counts));
        return;
    }
    // Lay out anew from the last checkpoint that read nothing of the edit, until a screen line
    // starts where one of the old ones did after the edit: from there on all is as it was.
    std::vector<Checkpoint> old = std::move(longLine->points);
    const Position delta = inserted - removed;
    // The first checkpoint has readTo 0, so there is one to start from wherever the edit is.
    size_t from = 0;
    while (from + 1 < old.size() && old[from + 1].readTo <= offset)
        ++from;
    std::vector<Checkpoint> points(old.begin(), old.begin() + Position(from) + 1);
    // Old checkpoints inside the removed bytes are gone; those from its end on have moved by
    // delta. With 10 bytes removed and 30 inserted at 5000, one at 8200 is now looked for at 8220.
    size_t pending = from + 1;
    while (pending < old.size() && old[pending].offset < offset + removed)
        ++pending;
    const std::uint32_t oldTotal = counts_[size_t(line)];

    LineWalker walker(document_, line, width_, metrics_);
    Position at = points.back().offset;
    std::uint32_t subline = points.back().subline;
    std::uint32_t total = 0;
    for (;;) {
        Position readTo = 0;
        const Position next = walker.Next(at, &readTo);
        if (next >= walker.Length()) {
            total = subline + 1;
            break;
        }
        at = next;
        ++subline;
        // Passed without a screen line starting there: the new wraps do not meet this old
        // checkpoint, so the next one is tried.
        while (pending < old.size() && old[pending].offset + delta < at)
            ++pending;
        if (pending < old.size() && old[pending].offset + delta == at) {
            // The rest keeps its layout and is just renumbered. If the checkpoint was subline 20
            // and is now 21, shift is 1 and a total of 50 becomes 51; a negative shift works by
            // unsigned wraparound.
            const std::uint32_t shift = subline - old[pending].subline;
            for (size_t i = pending; i < old.size(); ++i)
                points.push_back({std::uint32_t(old[i].offset + delta), old[i].subline + shift,
                                  std::uint32_t(old[i].readTo + delta)});
            total = oldTotal + shift;
            break;
        }
        // Until the layouts meet, new checkpoints are set at the same spacing as in CountLine, so
        // later walks stay short.
        if (at - points.back().offset >= kCheckpointEvery)
            points.push_back({std::uint32_t(at), subline, std::uint32_t(readTo)});
    }
    longLine->points = std::move(points);
    SetCount(line, total);
}

void WrapIndex::TextChanged(const TextChange& change)
{
    const Position line = change.line;
    if (change.removedLines == 0 && change.insertedLines == 0) {
        RecountLine(line, change.position - document_.LineStart(line), change.removedLength, change.insertedLength);
        return;
    }
    std::vector<LineCount> counts;
    for (Position i = 0; i <= change.insertedLines; ++i)
        counts.push_back(CountLine(line + i));
    ReplaceLines(line, change.removedLines + 1, std::move(counts));
}

void WrapIndex::TextLoaded() { CountAll(); }

// The screen lines of all logical lines before line, so also the number of its first one.
// Prefix(6) adds tree_[6] and tree_[4].
Position WrapIndex::Prefix(Position line) const
{
    std::uint32_t sum = 0;
    for (Position j = line; j > 0; j -= j & -j)
        sum += tree_[size_t(j)];
    return Position(sum);
}

Position WrapIndex::ScreenLineCount() const { return Prefix(Position(counts_.size())); }

Position WrapIndex::FirstScreenLineOf(Position line) const
{
    return Prefix(std::clamp<Position>(line, 0, Position(counts_.size()) - 1));
}

Position WrapIndex::LineOfScreenLine(Position screenLine) const
{
    // The Fenwick descent: the most lines whose screen lines sum to at most screenLine.
    const Position n = Position(counts_.size());
    Position line = 0;
    Position rest = screenLine;
    Position step = 1;
    while (step * 2 <= n)
        step *= 2;
    for (; step > 0; step /= 2) {
        if (line + step <= n && Position(tree_[size_t(line + step)]) <= rest) {
            line += step;
            rest -= tree_[size_t(line)];
        }
    }
    // A screenLine at or past the total would run through all lines and give n; it is held to the
    // last line.
    return std::min(line, n - 1);
}

// Searches by offset or by subline as field says, since both ascend through the list. The first
// checkpoint is 0 in both, so for a value from 0 up there is an element before the upper bound.
WrapIndex::Checkpoint WrapIndex::PointAtOrBefore(Position line, std::uint32_t Checkpoint::*field, Position value) const
{
    const auto* points = PointsOf(line);
    if (!points)
        return {};
    return *std::prev(std::upper_bound(points->begin(), points->end(), value,
                                       [field](Position v, const Checkpoint& c) { return v < c.*field; }));
}

Position WrapIndex::SublineStart(Position line, Position subline) const
{
    const Checkpoint point = PointAtOrBefore(line, &Checkpoint::subline, subline);
    Position at = point.offset;
    LineWalker walker(document_, line, width_, metrics_);
    Position readTo = 0;
    for (Position count = point.subline; count < subline; ++count)
        at = walker.Next(at, &readTo);
    return at;
}

Position WrapIndex::SublineOf(Position line, Position offset) const
{
    const Checkpoint point = PointAtOrBefore(line, &Checkpoint::offset, offset);
    Position at = point.offset;
    Position subline = point.subline;
    LineWalker walker(document_, line, width_, metrics_);
    for (;;) {
        Position readTo = 0;
        const Position next = walker.Next(at, &readTo);
        // Strictly greater, so an offset right at a wrap goes on to the screen line it begins. An
        // offset at the line's end gives the last one.
        if (next >= walker.Length() || next > offset)
            return subline;
        at = next;
        ++subline;
    }
}

Position WrapIndex::ScreenLineOf(Position pos) const
{
    pos = std::clamp<Position>(pos, 0, document_.Length());
    const Position line = document_.LineOf(pos);
    // A position within the line break counts as the end of its line's text.
    const Position offset = std::min(pos, document_.LineEnd(line)) - document_.LineStart(line);
    return Prefix(line) + SublineOf(line, offset);
}

Position WrapIndex::ScreenLineStart(Position screenLine) const
{
    screenLine = std::clamp<Position>(screenLine, 0, ScreenLineCount() - 1);
    const Position line = LineOfScreenLine(screenLine);
    return document_.LineStart(line) + SublineStart(line, screenLine - Prefix(line));
}

Position WrapIndex::ScreenLineEnd(Position screenLine) const
{
    screenLine = std::clamp<Position>(screenLine, 0, ScreenLineCount() - 1);
    const Position line = LineOfScreenLine(screenLine);
    const Position subline = screenLine - Prefix(line);
    // The last screen line of a logical line ends before the line break; the next screen line's
    // start would lie after it.
    if (subline + 1 >= Position(counts_[size_t(line)]))
        return document_.LineEnd(line);
    return document_.LineStart(line) + SublineStart(line, subline + 1);
}

} // namespace text
