// The text engine against the plain models of tests/text/Reference.h: the input is a script of
// a user's edits (the random step the engine's test makes too, tests/text/RandomEdit.h),
// searches in a snapshot, width changes, line values and long stretches, run on an EditBuffer
// with a WrapIndex and LineColumns and on the models side by side; after every step the two
// must agree on the text, the lines, undo and redo, the screen lines, the columns and every
// line's value.
#include "RandomEdit.h"
#include "Reference.h"
#include "text/EditBuffer.h"
#include "text/LineColumns.h"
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
    unsigned Pick(unsigned n) { return Byte() % n; }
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
    text::EditBuffer buffer;
    text::TextDocument& doc = buffer.Document();
    reference::Document model;
    {
        const std::string first = script.Bytes(255);
        doc.Load(first);
        model.Load(first);
    }
    text::WrapIndex wrap(doc, 1 + int(script.Byte() % 24), Metrics(script));
    text::LineColumns columns(doc, Metrics(script));
    reference::Following followingWrap(doc, wrap);
    reference::Following followingColumns(doc, columns);
    reference::LineTags tagsModel(doc);
    // Taken now and then; in between it keeps the text it was taken of.
    std::shared_ptr<const text::TextSnapshot> snapshot = doc.Snapshot();
    std::string snapshotText = model.Text();

    for (int step = 0; step < 200 && !script.Done(); ++step) {
        const Position length = Position(model.Text().size());
        const unsigned op = script.Byte() % 8;
        if (op < 4) {
            const char* disagreement = reference::RandomEditStep(buffer, model, script);
            if (disagreement)
                std::fprintf(stderr, "fuzz_text: the buffer and the model disagree on %s\n", disagreement);
            CHECK(!disagreement);
        } else if (op == 4) {
            const std::string pattern = script.Bytes(3);
            const Position from = script.Place(length);
            const bool matchCase = script.Byte() % 2 == 0;
            CHECK(snapshot->Length() == Position(snapshotText.size()));
            CHECK(snapshot->Find(from, pattern, matchCase) == reference::Find(snapshotText, from, pattern, matchCase));
            if (script.Byte() % 4 == 0) {
                snapshot = doc.Snapshot();
                snapshotText = model.Text();
            }
            continue;
        } else if (op == 5) {
            // Some lines given a value, as alignment gives the paragraphs the selection touches.
            const Position first = Position(script.Byte() % unsigned(doc.LineCount()));
            const Position last = std::min(doc.LineCount() - 1, first + Position(script.Byte() % 4));
            const std::uint8_t value = std::uint8_t(script.Byte() % 3);
            buffer.Select(doc.LineStart(first), doc.LineEnd(last));
            model.SetSelection(buffer.Selected());
            buffer.TagSelectedLines(value);
            tagsModel.Set(first, last, value);
        } else if (op == 6) {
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
            buffer.Replace(at, at, run);
            const Position end = model.Replace(at, at, run);
            CHECK(buffer.Selected() == (text::Selection{end, end}));
            model.SetSelection(buffer.Selected());
        }

        const std::vector<Position> places = Places(doc.Length(), script);
        CheckDocument(doc, model, places);
        CHECK(buffer.History().Modified() == model.Modified());
        CHECK(buffer.History().CanUndo() == model.CanUndo());
        CHECK(buffer.History().CanRedo() == model.CanRedo());
        CheckWrap(doc, wrap, places);
        CheckColumns(doc, columns, places);
        for (Position line = 0; line < doc.LineCount(); ++line)
            CHECK(buffer.Tags().At(line) == tagsModel.At(line));
    }
    return 0;
}
