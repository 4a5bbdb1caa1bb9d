// The text engine against the plain models of tests/text/Reference.h: the input is a script of
// edits, undos, selections, loads, searches, width changes and line values, run on a
// TextDocument with its UndoHistory, WrapIndex, LineColumns and LineTags and on the models side
// by side; after every step the two must agree on the text, the lines, undo, the screen lines,
// the columns and every line's value.
#include "Reference.h"
#include "text/LineColumns.h"
#include "text/LineTags.h"
#include "text/TextDocument.h"
#include "text/UndoHistory.h"
#include "text/WrapIndex.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using text::Position;

namespace {

#define CHECK(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "fuzz_text: %s failed at line %d\n", #condition, __LINE__);                           \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// Above this the checks look at a sample of places instead of every one.
constexpr Position kCheckEverywhere = 4096;

// The script, read a byte at a time; zeros once it runs out.
class Script {
public:
    Script(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    unsigned Byte() { return at_ < size_ ? data_[at_++] : 0; }
    unsigned Word() { return Byte() | Byte() << 8; }
    // -1 .. length + 1: positions just outside the text are edits the engine must clamp.
    Position Place(Position length) { return Position(Word() % unsigned(length + 3)) - 1; }
    std::string Bytes(unsigned maxLength)
    {
        // A small alphabet, so that words, blanks, breaks and case folding meet often.
        static constexpr char kAlphabet[] = "aAbzW \t\r\n\0\xe9\x01";
        std::string bytes;
        for (unsigned n = Byte() % (maxLength + 1); n > 0; --n)
            bytes += kAlphabet[Byte() % (sizeof kAlphabet - 1)];
        return bytes;
    }

private:
    const std::uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

text::ColumnMetrics Metrics(Script& script)
{
    text::ColumnMetrics metrics;
    metrics.tabWidth = 1 + int(script.Byte() % 9);
    // As a view may draw control bytes: not at all, or wider than a letter.
    metrics.widths['\0'] = std::uint8_t(script.Byte() % 4);
    metrics.widths['\x01'] = std::uint8_t(script.Byte() % 4);
    metrics.widths['W'] = std::uint8_t(1 + script.Byte() % 3);
    return metrics;
}

// The places to look at: all of 0..length, or a spread sample of them with both ends.
std::vector<Position> Places(Position length, Script& script)
{
    std::vector<Position> places;
    if (length <= kCheckEverywhere) {
        for (Position pos = 0; pos <= length; ++pos)
            places.push_back(pos);
        return places;
    }
    places = {0, length};
    for (int i = 0; i < 16; ++i)
        places.push_back(Position((std::uint64_t(script.Word()) << 16 | script.Word()) % std::uint64_t(length + 1)));
    std::sort(places.begin(), places.end());
    return places;
}

void CheckDocument(const text::TextDocument& doc, const reference::Document& model, const std::vector<Position>& places)
{
    const std::string& expected = model.Text();
    CHECK(doc.Length() == Position(expected.size()));
    CHECK(doc.Text() == expected);
    const std::vector<Position> starts = reference::LineStarts(expected);
    CHECK(doc.LineCount() == Position(starts.size()));
    for (Position line = 0; line < Position(starts.size()); ++line) {
        CHECK(doc.LineStart(line) == starts[size_t(line)]);
        const Position end = line + 1 < Position(starts.size()) ? starts[size_t(line) + 1] - 2 : doc.Length();
        CHECK(doc.LineEnd(line) == end);
    }
    for (Position pos : places) {
        const Position line = Position(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
        CHECK(doc.LineOf(pos) == line);
        CHECK(doc.Snap(pos) == (reference::InsideBreak(expected, pos) ? pos - 1 : pos));
    }
}

void CheckWrap(const text::TextDocument& doc, const text::WrapIndex& wrap, const std::vector<Position>& places)
{
    const std::string text = doc.Text();
    const std::vector<Position> starts = reference::AllScreenLineStarts(text, wrap.Width(), wrap.Metrics());
    CHECK(wrap.ScreenLineCount() == Position(starts.size()));
    const bool everywhere = Position(text.size()) <= kCheckEverywhere;
    for (Position s = 0; s < Position(starts.size()); s += everywhere ? 1 : Position(starts.size()) / 12 + 1) {
        CHECK(wrap.ScreenLineStart(s) == starts[size_t(s)]);
        const Position line = doc.LineOf(starts[size_t(s)]);
        const Position end = s + 1 < Position(starts.size()) && doc.LineOf(starts[size_t(s) + 1]) == line
                                 ? starts[size_t(s) + 1]
                                 : doc.LineEnd(line);
        CHECK(wrap.ScreenLineEnd(s) == end);
    }
    for (Position pos : places) {
        const Position screenLine = Position(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
        CHECK(wrap.ScreenLineOf(pos) == screenLine);
        const Position line = doc.LineOf(pos);
        CHECK(wrap.FirstScreenLineOf(line) ==
              Position(std::lower_bound(starts.begin(), starts.end(), doc.LineStart(line)) - starts.begin()));
    }
}

void CheckColumns(const text::TextDocument& doc, const text::LineColumns& columns, const std::vector<Position>& places)
{
    // The model walks each line from its start: in a long text a few places are enough.
    const size_t every = doc.Length() <= kCheckEverywhere ? 1 : 4;
    for (size_t i = 0; i < places.size(); i += every) {
        const Position pos = places[i];
        const Position line = doc.LineOf(pos);
        const Position start = doc.LineStart(line);
        const std::string bytes = doc.Range(start, doc.LineEnd(line));
        const Position offset = std::min(pos, doc.LineEnd(line)) - start;
        const Position column = reference::ColumnOf(bytes, offset, columns.Metrics());
        CHECK(columns.ColumnOf(pos) == column);
        // Back from the column: the last position of the line whose column is at most it.
        for (Position wanted : {column, column + 1, column + 7}) {
            Position expected = 0;
            Position next = bytes.empty() ? 0 : columns.Metrics().Advance((unsigned char)bytes[0], 0);
            while (expected < Position(bytes.size()) && next <= wanted) {
                ++expected;
                if (expected < Position(bytes.size()))
                    next = columns.Metrics().Advance((unsigned char)bytes[size_t(expected)], next);
            }
            CHECK(columns.PositionAtColumn(line, wanted) == start + expected);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    Script script(data, size);
    text::TextDocument doc;
    text::UndoHistory history(doc);
    reference::Document model;
    text::Selection selection;
    {
        const std::string first = script.Bytes(255);
        doc.Load(first);
        model.Load(first);
    }
    text::WrapIndex wrap(doc, 1 + int(script.Byte() % 24), Metrics(script));
    text::LineColumns columns(doc, Metrics(script));
    text::LineTags tags(doc);
    reference::LineTags tagsModel(doc);
    // Taken now and then; in between it keeps the text it was taken of.
    std::shared_ptr<const text::TextSnapshot> snapshot = doc.Snapshot();
    std::string snapshotText = model.Text();

    for (int step = 0; step < 200 && !script.Done(); ++step) {
        const Position length = Position(model.Text().size());
        const unsigned op = script.Byte() % 17;
        if (op < 4) {
            // Typing at the caret.
            const std::string c = script.Bytes(1);
            const Position caret = doc.Snap(selection.caret);
            const Position end = doc.Replace(caret, caret, c);
            CHECK(model.Replace(caret, caret, c) == end);
            selection = {end, end};
        } else if (op < 6) {
            // Backspace or Delete at the caret.
            const Position at = reference::DeleteAtCaret(doc, model, selection.caret, script.Byte() % 2 == 0);
            if (at < 0)
                continue;
            selection = {at, at};
        } else if (op < 8) {
            const Position from = script.Place(length);
            const Position to = script.Place(length);
            const std::string bytes = script.Bytes(12);
            const Position end = doc.Replace(from, to, bytes);
            CHECK(model.Replace(from, to, bytes) == end);
            selection = {end, end};
        } else if (op == 8) {
            if (!history.CanUndo())
                continue;
            const text::Selection restored = history.Undo();
            CHECK(restored == model.Undo());
            selection = restored;
        } else if (op == 9) {
            selection = {std::clamp<Position>(script.Place(length), 0, length),
                         std::clamp<Position>(script.Place(length), 0, length)};
        } else if (op == 10) {
            // As Replace All makes its edits: one step.
            history.BeginGroup();
            model.BeginGroup();
            for (unsigned i = script.Byte() % 5; i > 0; --i) {
                const Position from = script.Place(Position(model.Text().size()));
                const Position to = from + Position(script.Byte() % 4);
                const std::string bytes = script.Bytes(4);
                CHECK(doc.Replace(from, to, bytes) == model.Replace(from, to, bytes));
            }
            history.EndGroup();
            model.EndGroup();
        } else if (op == 11) {
            history.SetSavePoint();
            model.SetSavePoint();
        } else if (op == 12) {
            const std::string bytes = script.Bytes(255);
            doc.Load(bytes);
            model.Load(bytes);
            selection = {};
        } else if (op == 13) {
            const std::string pattern = script.Bytes(3);
            const Position from = script.Place(length);
            const bool matchCase = script.Byte() % 2 == 0;
            CHECK(doc.Find(from, pattern, matchCase) == reference::Find(model.Text(), from, pattern, matchCase));
            CHECK(snapshot->Length() == Position(snapshotText.size()));
            CHECK(snapshot->Find(from, pattern, matchCase) == reference::Find(snapshotText, from, pattern, matchCase));
            if (script.Byte() % 4 == 0) {
                snapshot = doc.Snapshot();
                snapshotText = model.Text();
            }
            continue;
        } else if (op == 14) {
            // Some lines given a value, as alignment gives paragraphs theirs.
            const Position first = Position(script.Byte() % unsigned(doc.LineCount()));
            const Position last = std::min(doc.LineCount() - 1, first + Position(script.Byte() % 4));
            const std::uint8_t value = std::uint8_t(script.Byte() % 3);
            tags.Set(first, last, value);
            tagsModel.Set(first, last, value);
        } else if (op == 15) {
            if (script.Byte() % 2)
                wrap.SetWidth(int(script.Byte() % 40) - 2);
            else
                wrap.SetMetrics(Metrics(script));
            columns.SetMetrics(Metrics(script));
        } else if (length < 140000) {
            // A stretch long enough for the checkpoints of long lines (4 KiB apart), at times
            // for more than one window of the wrap index's reading (64 KiB): one byte, or a short
            // word with its blank, many times over.
            const std::string unit = script.Bytes(3);
            std::string run;
            for (Position n = 4097 + Position(script.Byte()) * 512; Position(run.size()) < n && !unit.empty();)
                run += unit;
            const Position at = script.Place(length);
            const Position end = doc.Replace(at, at, run);
            CHECK(model.Replace(at, at, run) == end);
            selection = {end, end};
        }
        history.SetSelection(selection);
        model.SetSelection(selection);

        const std::vector<Position> places = Places(doc.Length(), script);
        CheckDocument(doc, model, places);
        CHECK(history.Modified() == model.Modified());
        CHECK(history.CanUndo() == model.CanUndo());
        CheckWrap(doc, wrap, places);
        CheckColumns(doc, columns, places);
        for (Position line = 0; line < doc.LineCount(); ++line)
            CHECK(tags.At(line) == tagsModel.At(line));
    }
    return 0;
}
