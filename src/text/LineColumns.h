#pragma once
// Columns while word wrap is off: the column of a position within its line (tabs expanded)
// and the position at a column. Lines longer than 4 KiB get checkpoints on first use, kept
// up to the first edit in them, so the end of a 10 MB line is reached without walking it.
// Its owner tells it of the document's edits (TextChanged, TextLoaded).
#include "text/ColumnMetrics.h"
#include "text/TextDocument.h"

#include <cstdint>
#include <vector>

namespace text {

class LineColumns : public TextObserver {
public:
    LineColumns(TextDocument& document, const ColumnMetrics& metrics = {});
    LineColumns(const LineColumns&) = delete;
    LineColumns& operator=(const LineColumns&) = delete;

    void SetMetrics(const ColumnMetrics& metrics);
    const ColumnMetrics& Metrics() const { return metrics_; }

    // The column at which the byte at pos begins (the line's width at its end).
    Position ColumnOf(Position pos) const;
    // The last position of the line whose column is at most column: a click inside a tab or a
    // wide byte lands before it, one beyond the end at the end.
    Position PositionAtColumn(Position line, Position column) const;

    void TextChanged(const TextChange& change) override;
    void TextLoaded() override;

private:
    struct LongLine {
        Position line;
        std::vector<Position> columns; // the column at every 4 KiB from the start, as far as needed
    };

    std::vector<Position>* Checkpoints(Position line) const;
    // The column at the next 4 KiB after the last checkpoint of the line.
    void AddCheckpoint(Position line, std::vector<Position>& columns) const;
    Position Walk(Position line, Position from, Position column, Position to, Position stopColumn,
                  Position* reached) const;

    TextDocument& document_;
    ColumnMetrics metrics_;
    // Filled by the lookups, hence mutable: a LineColumns is used from one thread.
    mutable std::vector<LongLine> longLines_; // sorted by line
};

} // namespace text
