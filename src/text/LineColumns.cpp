#include "text/LineColumns.h"

#include <algorithm>

namespace text {
namespace {

// As in the wrap index: a column anywhere in a long line is at most this far from a checkpoint.
constexpr Position kCheckpointEvery = 4 * 1024;

} // namespace

LineColumns::LineColumns(TextDocument& document, const ColumnMetrics& metrics) : document_(document), metrics_(metrics)
{
}

void LineColumns::SetMetrics(const ColumnMetrics& metrics)
{
    metrics_ = metrics;
    longLines_.clear();
}

// From offset from (at column) towards to: stops before the first byte that would pass
// stopColumn. Returns the offset reached; *reached its column.
Position LineColumns::Walk(Position line, Position from, Position column, Position to, Position stopColumn,
                           Position* reached) const
{
    const Position start = document_.LineStart(line);
    const Position length = document_.LineEnd(line) - start;
    // A window reads on over the rest of a character that it cuts.
    constexpr Position kCharacterTail = 3;
    std::string scratch;
    while (from < to) {
        const Position windowEnd = std::min(to, from + kCheckpointEvery);
        const std::string_view window =
            document_.Read(start + from, start + std::min(length, windowEnd + kCharacterTail), scratch);
        for (std::size_t at = 0, count = std::size_t(windowEnd - from); at < count; ++at) {
            const Position next = metrics_.Advance(window, at, column);
            if (next > stopColumn) {
                *reached = column;
                return from;
            }
            column = next;
            ++from;
        }
    }
    *reached = column;
    return from;
}

std::vector<Position>* LineColumns::Checkpoints(Position line) const
{
    if (document_.LineEnd(line) - document_.LineStart(line) <= kCheckpointEvery)
        return nullptr;
    auto at = std::lower_bound(longLines_.begin(), longLines_.end(), line,
                               [](const LongLine& l, Position value) { return l.line < value; });
    if (at == longLines_.end() || at->line != line)
        at = longLines_.insert(at, {line, {0}});
    return &at->columns;
}

void LineColumns::AddCheckpoint(Position line, std::vector<Position>& columns) const
{
    const Position last = Position(columns.size()) - 1;
    Position reached = 0;
    Walk(line, last * kCheckpointEvery, columns.back(), (last + 1) * kCheckpointEvery, INT64_MAX, &reached);
    columns.push_back(reached);
}

Position LineColumns::ColumnOf(Position pos) const
{
    pos = std::clamp<Position>(pos, 0, document_.Length());
    const Position line = document_.LineOf(pos);
    const Position offset = std::min(pos, document_.LineEnd(line)) - document_.LineStart(line);
    Position from = 0;
    Position column = 0;
    if (std::vector<Position>* columns = Checkpoints(line)) {
        // Counted on to the checkpoint at or before offset.
        while (Position(columns->size()) * kCheckpointEvery <= offset)
            AddCheckpoint(line, *columns);
        from = offset / kCheckpointEvery * kCheckpointEvery;
        column = (*columns)[size_t(offset / kCheckpointEvery)];
    }
    Position reached = 0;
    Walk(line, from, column, offset, INT64_MAX, &reached);
    return reached;
}

Position LineColumns::PositionAtColumn(Position line, Position column) const
{
    line = std::clamp<Position>(line, 0, document_.LineCount() - 1);
    const Position length = document_.LineEnd(line) - document_.LineStart(line);
    Position from = 0;
    Position fromColumn = 0;
    if (std::vector<Position>* columns = Checkpoints(line)) {
        // Counted on until a checkpoint lies beyond column, or the line ends.
        while (columns->back() <= column && Position(columns->size()) * kCheckpointEvery <= length)
            AddCheckpoint(line, *columns);
        const auto after = std::upper_bound(columns->begin(), columns->end(), column);
        const Position index = Position(after - columns->begin()) - 1;
        from = index * kCheckpointEvery;
        fromColumn = (*columns)[size_t(index)];
    }
    Position reached = 0;
    return document_.LineStart(line) + Walk(line, from, fromColumn, length, column, &reached);
}

void LineColumns::TextChanged(const TextChange& change)
{
    // The edited line keeps its checkpoints up to the edit; the lines it removed go, and those
    // after it move.
    const Position line = change.line;
    const Position offset = change.position - document_.LineStart(line);
    auto at = std::lower_bound(longLines_.begin(), longLines_.end(), line,
                               [](const LongLine& l, Position value) { return l.line < value; });
    if (at != longLines_.end() && at->line == line) {
        at->columns.resize(size_t(std::min<Position>(Position(at->columns.size()), offset / kCheckpointEvery + 1)));
        ++at;
    }
    auto end = at;
    while (end != longLines_.end() && end->line <= line + change.removedLines)
        ++end;
    at = longLines_.erase(at, end);
    for (; at != longLines_.end(); ++at)
        at->line += change.insertedLines - change.removedLines;
}

void LineColumns::TextLoaded() { longLines_.clear(); }

} // namespace text
