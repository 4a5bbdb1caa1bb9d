/*
 * Keeps only the tagged lines, in a vector sorted by line number and searched by halving; a line
 * not found there reads as 0. It observes the document for its whole life, so the document must
 * outlive it. Each edit that adds or removes line breaks renumbers the tags behind it.
 */
#include "text/LineTags.h"

#include <algorithm>

namespace text {
namespace {

bool Before(const std::pair<Position, std::uint8_t>& tag, Position line) { return tag.first < line; }

} // namespace

LineTags::LineTags(TextDocument& document) : document_(document) { document_.AddObserver(this); }

LineTags::~LineTags() { document_.RemoveObserver(this); }

std::uint8_t LineTags::At(Position line) const
{
    const auto it = std::lower_bound(tags_.begin(), tags_.end(), line, Before);
    return it != tags_.end() && it->first == line ? it->second : 0;
}

void LineTags::Set(Position first, Position last, std::uint8_t value)
{
    // Clearing first..last before adding keeps one tag per line; for value 0 that is all, since
    // absence means 0.
    const auto from = std::lower_bound(tags_.begin(), tags_.end(), first, Before);
    const auto to = std::lower_bound(from, tags_.end(), last + 1, Before);
    const auto at = tags_.erase(from, to);
    if (value == 0)
        return;
    std::vector<Tag> added;
    for (Position line = first; line <= last; ++line)
        added.emplace_back(line, value);
    tags_.insert(at, added.begin(), added.end());
}

void LineTags::TextChanged(const TextChange& change)
{
    if (tags_.empty())
        return;
    const Position removed = change.removedLines;
    const Position inserted = change.insertedLines;
    if (removed == 0 && inserted == 0)
        return;
    const Position line = change.line;
    const std::uint8_t value = At(line);
    const auto from = std::lower_bound(tags_.begin(), tags_.end(), line + 1, Before);
    const auto to = std::lower_bound(from, tags_.end(), line + removed + 1, Before);
    auto rest = tags_.erase(from, to);
    for (auto it = rest; it != tags_.end(); ++it)
        it->first += inserted - removed;
    if (value != 0) {
        std::vector<Tag> split;
        for (Position n = 1; n <= inserted; ++n)
            split.emplace_back(line + n, value);
        tags_.insert(rest, split.begin(), split.end());
    }
}

} // namespace text
