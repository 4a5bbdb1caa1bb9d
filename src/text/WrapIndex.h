#pragma once
// Screen lines while word wrap is on: for every logical line the number of screen lines it
// takes at a width in columns (by the rule in WrapLayout.h), with prefix sums so that a
// position's screen line, a screen line's position and the total are O(log n) lookups. Its
// owner tells it of the document's edits (TextChanged, TextLoaded) before anything reads it
// again: a view so has its own index up to date before it repaints. Lines longer than 4 KiB
// keep checkpoints, so that their middle is reached, and an edit in them recounted, without
// walking from the start.
#include "text/ColumnMetrics.h"
#include "text/TextDocument.h"

#include <cstdint>
#include <vector>

namespace text {

class WrapIndex : public TextObserver {
public:
    // Counts every line at once, on several threads.
    WrapIndex(TextDocument& document, int width, const ColumnMetrics& metrics = {});
    WrapIndex(const WrapIndex&) = delete;
    WrapIndex& operator=(const WrapIndex&) = delete;

    // Each recounts every line; width is at least 1 (smaller is taken as 1).
    void SetWidth(int width);
    void SetMetrics(const ColumnMetrics& metrics);
    int Width() const { return width_; }
    const ColumnMetrics& Metrics() const { return metrics_; }

    Position ScreenLineCount() const;
    // The screen line on which a logical line begins.
    Position FirstScreenLineOf(Position line) const;
    // A position at a wrap belongs to the screen line that it begins.
    Position ScreenLineOf(Position pos) const;
    // Where a screen line begins, and where its bytes end (the next one's start, or the end of
    // its logical line); screenLine is clamped to the valid range.
    Position ScreenLineStart(Position screenLine) const;
    Position ScreenLineEnd(Position screenLine) const;

    void TextChanged(const TextChange& change) override;
    void TextLoaded() override;

private:
    struct Checkpoint {
        std::uint32_t offset;  // a screen line's start within its logical line
        std::uint32_t subline; // and its number there
        std::uint32_t readTo;  // the layout up to here read no byte from here on
    };
    struct LineCount {
        std::uint32_t screenLines = 1;
        std::vector<Checkpoint> points; // for a long line, points[0] is its start; else empty
    };
    struct LongLine {
        Position line;
        std::vector<Checkpoint> points;
    };

    void CountAll();
    LineCount CountLine(Position line) const;
    void RecountLine(Position line, Position offset, Position removed, Position inserted);
    void ReplaceLines(Position first, Position oldCount, std::vector<LineCount> counts);
    void SetCount(Position line, std::uint32_t screenLines);
    void RebuildTree(Position fromLine);
    std::vector<LongLine>::iterator LongLineAt(Position line);
    const std::vector<Checkpoint>* PointsOf(Position line) const;
    Position Prefix(Position line) const;
    Position LineOfScreenLine(Position screenLine) const;
    // The last checkpoint of the line whose field is at most value; for a short line, its start.
    Checkpoint PointAtOrBefore(Position line, std::uint32_t Checkpoint::*field, Position value) const;
    Position SublineStart(Position line, Position subline) const;
    Position SublineOf(Position line, Position offset) const;

    TextDocument& document_;
    int width_;
    ColumnMetrics metrics_;
    std::vector<std::uint32_t> counts_; // screen lines per logical line
    std::vector<std::uint32_t> tree_;   // Fenwick sums over counts_, 1-based
    std::vector<LongLine> longLines_;   // sorted by line
};

} // namespace text
