// The document's bytes, lines, search and undo, against the plain models in Reference.h.
#include "RandomEdit.h"
#include "Reference.h"
#include "text/TextDocument.h"
#include "text/UndoHistory.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>

using text::Position;
using text::TextDocument;

namespace {

// The length is passed on instead of being measured, so NUL bytes in the middle of a text survive
// the conversion. Results are compared as QByteArray because Qt Test prints one readably when a
// comparison fails.
QByteArray Bytes(std::string_view s) { return QByteArray(s.data(), qsizetype(s.size())); }
std::string Std(const QByteArray& b) { return std::string(b.constData(), size_t(b.size())); }

// The document loaded with text and its gap moved to at, so that searches see the text in two
// parts around it.
void LoadWithGapAt(TextDocument& doc, const std::string& text, Position at)
{
    doc.Load(text);
    // Insert returns the end of what it put in, and the erase goes by that rather than by at + 1.
    // A place between CR and LF is moved to before the break: in "ab\r\ncd" with at 3 the x lands
    // at 2 and end is 3, so 2..3 is the x, while 3..4 would hit the break itself.
    const Position end = doc.Insert(at, "x");
    doc.Erase(end - 1, end);
}

// "a-a-a" selected from 1 to 4 becomes "bb-bb-bb" in one undo step, as Replace All makes it.
void ReplaceEachAInOneGroup(TextDocument& doc, text::UndoHistory& history)
{
    // No edit of the group matches this selection, so a test that gets {1, 4} back from Undo knows
    // it is the selection from before the group and not one worked out from an edit.
    history.SetSelection({1, 4});
    history.BeginGroup();
    // The search goes on behind the two bytes just written. The matches are at 0, 3 and 6, since
    // each replacement moves the rest by one, and the text grows from 5 to 8 bytes.
    for (Position at = doc.Find(0, "a", true); at != text::kNotFound; at = doc.Find(at + 2, "a", true))
        doc.Replace(at, at + 1, "bb");
    history.EndGroup();
}

// Every change as the observer saw it, and the text right after it.
struct Recorder : text::TextObserver {
    // Registers itself for as long as it lives, so it has to be declared after the document and be
    // destroyed before it. The document holds a plain pointer, so a recorder must not be copied or
    // moved.
    explicit Recorder(TextDocument& d) : doc(d) { doc.AddObserver(this); }
    ~Recorder() override { doc.RemoveObserver(this); }
    void TextChanged(const text::TextChange& c) override
    {
        // The bytes are copied into strings of the recorder's own, so a test can compare them
        // after the call that reported them has returned.
        changes.push_back({c.position, c.removedLength, c.insertedLength, std::string(c.removed),
                           std::string(c.inserted), c.line, c.removedLines, c.insertedLines});
        after = doc.Text();
    }
    void TextLoaded() override { ++loads; }
    struct Change {
        Position position, removedLength, insertedLength;
        std::string removed, inserted;
        Position line, removedLines, insertedLines;
    };
    TextDocument& doc;
    std::vector<Change> changes;
    std::string after;
    int loads = 0;
};

// The random edits' choices, from a seeded generator.
class SeededChoices {
public:
    // The same seed gives the same edits on every run and platform, because the standard fixes the
    // output of mt19937. Pick reduces it with a plain remainder, as the standard distributions may
    // differ from one library to another.
    explicit SeededChoices(unsigned seed) : random_(seed) {}
    // Gives 0 to n - 1; n must not be 0, since it is the divisor.
    unsigned Pick(unsigned n) { return unsigned(random_() % n); }
    // Gives places from one before the text to one past its end, so clamping is tried too: for
    // length 5 the pick is 0 to 7 and the result -1 to 6.
    Position Place(Position length) { return Position(Pick(unsigned(length + 3))) - 1; }
    std::string Bytes(unsigned maxLength)
    {
        // The count of 10 is needed because the alphabet contains a NUL, at which a string built
        // from the literal alone would end. CR and LF are drawn separately, so lone ones and pairs
        // in either order come up.
        static const std::string kAlphabet("aAbz \t\r\n\0\xe9", 10);
        std::string bytes;
        for (unsigned n = Pick(maxLength + 1); n > 0; --n)
            bytes += kAlphabet[Pick(unsigned(kAlphabet.size()))];
        return bytes;
    }

private:
    std::mt19937 random_;
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once for each row and reads
// the columns with QFETCH by name and type.
class TextDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void normalise_data();
    void normalise();
    void find_data();
    void find();
    void editsKeepBreaksWhole_data();
    void editsKeepBreaksWhole();
    void observerSeesRemovedAndInserted();
    void observerAfterOneThatFailsHears();
    void changeSaysItsLines_data();
    void changeSaysItsLines();
    void snapshotAndRevision();
    void snapshotKeepsTheTextAsItStood_data();
    void snapshotKeepsTheTextAsItStood();
    void loadRefusesTooLong();
    void fillThatThrowsLeavesDocument();
    void typingIsOneStep();
    void backspacesAreOneStep();
    void caretMoveEndsRun();
    void groupIsOneStep();
    void redoMakesTheStepAgain();
    void savePoint();
    void randomEditsAgainstModel();
    void largeRunsHandedOver_data();
    void largeRunsHandedOver();
    void largeEditsAgainstModel();
};

void TextDocumentTest::normalise_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("lines");
    QTest::newRow("empty") << QByteArray() << QByteArray() << 1;
    QTest::newRow("a[CRLF]b") << QByteArray("a\r\nb") << QByteArray("a\r\nb") << 2;
    QTest::newRow("a[CR]b") << QByteArray("a\rb") << QByteArray("a\r\nb") << 2;
    QTest::newRow("a[LF]b") << QByteArray("a\nb") << QByteArray("a\r\nb") << 2;
    // The first CR has no LF after it and becomes a break of its own; the second pairs with the
    // LF. Two breaks make three lines.
    QTest::newRow("[CR][CR][LF]") << QByteArray("\r\r\n") << QByteArray("\r\n\r\n") << 3;
    // In this order the two bytes are no pair: each is a lone break and is completed separately.
    QTest::newRow("[LF][CR]") << QByteArray("\n\r") << QByteArray("\r\n\r\n") << 3;
    QTest::newRow("trailing [CR]") << QByteArray("ab\r") << QByteArray("ab\r\n") << 2;
    QTest::newRow("only [CR]") << QByteArray("\r") << QByteArray("\r\n") << 2;
    // Lengths are given because the literals contain NULs: 6 bytes go in and 7 come out, the one
    // more being the CR added before the LF.
    QTest::newRow("NULs kept") << QByteArray("a\0\0b\n\0", 6) << QByteArray("a\0\0b\r\n\0", 7) << 2;
    QTest::newRow("0xFF and high bytes kept")
        << QByteArray("\xff\x80\x9d\n\xa0") << QByteArray("\xff\x80\x9d\r\n\xa0") << 2;
    QTest::newRow("[CRLF][CRLF]") << QByteArray("\r\n\r\n") << QByteArray("\r\n\r\n") << 3;
}

// Runs each row through the free function and through Load, so the two cannot come to differ in
// what they make of a break. A text without breaks, even an empty one, counts as one line.
void TextDocumentTest::normalise()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QFETCH(int, lines);
    QCOMPARE(Bytes(text::NormaliseLineBreaks(Std(bytes))), expected);
    TextDocument doc;
    doc.Load(Std(bytes));
    QCOMPARE(Bytes(doc.Text()), expected);
    QCOMPARE(doc.Length(), Position(expected.size()));
    QCOMPARE(doc.LineCount(), Position(lines));
}

void TextDocumentTest::find_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("expected");
    QTest::newRow("[abc] abc") << QByteArray("abc") << 0 << QByteArray("abc") << true << 0;
    QTest::newRow("xA[Bc] folded") << QByteArray("xABc") << 0 << QByteArray("bC") << false << 2;
    QTest::newRow("xABc case kept") << QByteArray("xABc") << 0 << QByteArray("bC") << true << -1;
    // Folding covers ASCII letters only. These two bytes differ by 0x20, just as "A" and "a" do,
    // so a fold that flipped this bit for any byte would wrongly match at 0 instead of 2.
    QTest::newRow("\xe9 is not \xc9") << QByteArray("\xc9t\xe9") << 0 << QByteArray("\xe9") << false << 2;
    QTest::newRow("\xc9 is not \xe9") << QByteArray("\xe9t") << 0 << QByteArray("\xc9") << false << -1;
    // "[" is 0x5B and "{" is 0x7B, again 0x20 apart but not letters. A careless fold would find
    // the "{" at 0.
    QTest::newRow("[ and { stay apart") << QByteArray("{[") << 0 << QByteArray("[") << false << 1;
    QTest::newRow("a[aa]a overlapping from 1") << QByteArray("aaaa") << 1 << QByteArray("aa") << true << 1;
    QTest::newRow("aa[aa] overlapping from 2") << QByteArray("aaaa") << 2 << QByteArray("aa") << true << 2;
    QTest::newRow("aaa[a] too late for aa") << QByteArray("aaaa") << 3 << QByteArray("aa") << true << -1;
    QTest::newRow("at the end") << QByteArray("xyz end") << 0 << QByteArray("END") << false << 4;
    QTest::newRow("not found") << QByteArray("abcabc") << 0 << QByteArray("abd") << true << -1;
    QTest::newRow("empty document") << QByteArray() << 0 << QByteArray("a") << true << -1;
    QTest::newRow("empty pattern") << QByteArray("abc") << 0 << QByteArray() << true << -1;
    // A start past the end is an ordinary miss and not an error; the rows write -1 for kNotFound.
    QTest::newRow("start beyond the end") << QByteArray("abc") << 4 << QByteArray("c") << true << -1;
    QTest::newRow("across a break") << QByteArray("ab\r\ncd") << 0 << QByteArray("b\r\nC") << false << 1;
    QTest::newRow("NUL in pattern") << QByteArray("a\0b\0c", 5) << 0 << QByteArray("\0c", 2) << true << 3;
    // The "q" at 1 is followed by "zq" and fails at the third byte, so the search has to go on to
    // the "q" at 3, where "qzx" matches.
    QTest::newRow("rare byte twice") << QByteArray("zqzqzx") << 0 << QByteArray("qZX") << false << 3;
}

void TextDocumentTest::find()
{
    QFETCH(QByteArray, text);
    QFETCH(int, from);
    QFETCH(QByteArray, pattern);
    QFETCH(bool, matchCase);
    QFETCH(int, expected);
    // Wherever the gap stands, matches across it included.
    TextDocument doc;
    // The end is included, so the gap also stands behind the last byte, and an empty text is still
    // searched once. For a place inside a CR LF the helper's insert goes before the break, so that
    // round repeats the one before it.
    for (Position gap = 0; gap <= Position(text.size()); ++gap) {
        LoadWithGapAt(doc, Std(text), gap);
        QCOMPARE(doc.Find(from, Std(pattern), matchCase), Position(expected));
    }
}

void TextDocumentTest::editsKeepBreaksWhole_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    // The text is "ab\r\ncd"; position 3 lies between CR and LF.
    QTest::newRow("insert inside the break goes to the line end")
        << 3 << 3 << QByteArray("X") << QByteArray("abX\r\ncd");
    // A range may not cut a break in two, so 3..5 is widened to 2..5: CR, LF and "c" go, and "abd"
    // is left.
    QTest::newRow("range starting inside takes the break") << 3 << 5 << QByteArray() << QByteArray("abd");
    // Here the end is widened, from 3 to 4, so that the LF goes together with its CR.
    QTest::newRow("range ending inside takes the break") << 1 << 3 << QByteArray() << QByteArray("acd");
    // The ends are put in order first: 5..1 is taken as 1..5, which removes "b", the break and
    // "c".
    QTest::newRow("reversed range") << 5 << 1 << QByteArray("-") << QByteArray("a-d");
    QTest::newRow("inserted lone LF becomes CR LF") << 1 << 1 << QByteArray("\n") << QByteArray("a\r\nb\r\ncd");
    QTest::newRow("inserted lone CR becomes CR LF") << 6 << 6 << QByteArray("\r") << QByteArray("ab\r\ncd\r\n");
    QTest::newRow("beyond the end is clamped") << 99 << 99 << QByteArray("!") << QByteArray("ab\r\ncd!");
    QTest::newRow("erased as Erase does it, with a null view") << 0 << 2 << QByteArray() << QByteArray("\r\ncd");
}

void TextDocumentTest::editsKeepBreaksWhole()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    TextDocument doc;
    doc.Load("ab\r\ncd");
    // A null array stands for the view of no bytes that Erase passes, whose data is null.
    const std::string inserted = Std(bytes);
    doc.Replace(from, to, bytes.isNull() ? std::string_view() : std::string_view(inserted));
    QCOMPARE(Bytes(doc.Text()), expected);
    // The line count is checked against lines counted afresh from the expected text, which shows
    // whether the document kept its own record of lines in step with the edit.
    QCOMPARE(doc.LineCount(), Position(reference::LineStarts(Std(expected)).size()));
}

void TextDocumentTest::observerSeesRemovedAndInserted()
{
    TextDocument doc;
    doc.Load("one\r\ntwo");
    Recorder recorder(doc);
    // The range 2..4 ends between CR and LF and is widened to 2..5, so three bytes go. "E\nT" is
    // completed to four bytes, which puts the returned end at 2 + 4 = 6. The observer must be told
    // these adjusted figures, not the ones passed in.
    const Position end = doc.Replace(2, 4, "E\nT");
    QCOMPARE(end, Position(6));
    QCOMPARE(recorder.changes.size(), size_t(1));
    const auto& change = recorder.changes[0];
    QCOMPARE(change.position, Position(2));
    QCOMPARE(change.removedLength, Position(3));
    QCOMPARE(Bytes(change.removed), QByteArray("e\r\n"));
    QCOMPARE(change.insertedLength, Position(4));
    QCOMPARE(Bytes(change.inserted), QByteArray("E\r\nT"));
    // Observers are told after the change is made.
    QCOMPARE(Bytes(recorder.after), QByteArray("onE\r\nTtwo"));
    doc.Load("x");
    // The first Load came before the recorder was registered, so only the second is counted.
    QCOMPARE(recorder.loads, 1);
}

void TextDocumentTest::observerAfterOneThatFailsHears()
{
    struct Failing : text::TextObserver {
        void TextChanged(const text::TextChange&) override { throw std::bad_alloc(); }
        void TextLoaded() override { throw std::bad_alloc(); }
    } failing;
    TextDocument doc;
    doc.Load("ab");
    doc.AddObserver(&failing);
    // Registered after the failing observer, and so told after it. The other way round it would
    // hear of the change even if the document stopped at the first exception.
    Recorder after(doc);
    // The exception reaches the caller, but the edit stands and the remaining observers have been
    // told. A caller that catches it must not take the edit as undone.
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, doc.Insert(1, "x"));
    QCOMPARE(Bytes(doc.Text()), QByteArray("axb"));
    QCOMPARE(after.changes.size(), size_t(1));
    QCOMPARE(Bytes(after.changes[0].inserted), QByteArray("x"));
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, doc.Load("cd"));
    QCOMPARE(after.loads, 1);
    doc.RemoveObserver(&failing);
}

// The text has "b" at 3, "c" at 6 and "d" at 9, with a break before each, and is 10 bytes long.
// Lines count from 0, and the line told is the one where the change begins once the range has been
// adjusted to whole breaks.
void TextDocumentTest::changeSaysItsLines_data()
{
    // On "a\r\nb\r\nc\r\nd": from..to replaced; the line the change tells, the line breaks it
    // says it took and brought.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QByteArray>("inserted");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("removedLines");
    QTest::addColumn<int>("insertedLines");
    QTest::newRow("within a line") << 3 << 4 << QByteArray("xyz") << 1 << 0 << 0;
    QTest::newRow("a line split") << 4 << 4 << QByteArray("\r\n") << 1 << 0 << 1;
    QTest::newRow("a lone LF brought") << 9 << 9 << QByteArray("\n\n") << 3 << 0 << 2;
    QTest::newRow("two lines joined") << 1 << 3 << QByteArray() << 0 << 1 << 0;
    QTest::newRow("lines taken away") << 3 << 9 << QByteArray() << 1 << 2 << 0;
    QTest::newRow("typed inside a line break") << 2 << 2 << QByteArray("q") << 0 << 0 << 0;
    // 4..5 covers only the CR and is widened to 4..6, so one whole break is reported as removed.
    QTest::newRow("a range ending inside a break") << 4 << 5 << QByteArray() << 1 << 1 << 0;
    QTest::newRow("everything, by other lines") << 0 << 10 << QByteArray("x\ny\rz") << 0 << 3 << 2;
}

void TextDocumentTest::changeSaysItsLines()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QByteArray, inserted);
    QFETCH(int, line);
    QFETCH(int, removedLines);
    QFETCH(int, insertedLines);
    TextDocument doc;
    doc.Load("a\r\nb\r\nc\r\nd");
    Recorder recorder(doc);
    doc.Replace(from, to, Std(inserted));
    QCOMPARE(recorder.changes.size(), size_t(1));
    QCOMPARE(recorder.changes[0].line, Position(line));
    QCOMPARE(recorder.changes[0].removedLines, Position(removedLines));
    QCOMPARE(recorder.changes[0].insertedLines, Position(insertedLines));
}

void TextDocumentTest::snapshotAndRevision()
{
    TextDocument doc;
    doc.Load("hello\r\nworld");
    // An insert in the middle leaves the gap inside the text, so Contiguous has two parts to join.
    doc.Insert(2, "--");
    const std::uint64_t revision = doc.Revision();
    QCOMPARE(Bytes(doc.Contiguous()), QByteArray("he--llo\r\nworld"));
    // Reading does not count as an edit.
    QCOMPARE(doc.Revision(), revision);
    doc.Erase(0, 1);
    QVERIFY(doc.Revision() != revision);
    QCOMPARE(Bytes(doc.Contiguous()), QByteArray("e--llo\r\nworld"));
}

// The strings are the names that the test's chain of comparisons looks for; a new row needs a
// branch there, as the last else destroys the document.
void TextDocumentTest::snapshotKeepsTheTextAsItStood_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("an edit before the match") << "edit";
    QTest::newRow("keys typed, one run") << "typing";
    QTest::newRow("an erase over the match, a key in its place") << "erase";
    QTest::newRow("more bytes than it keeps") << "large";
    QTest::newRow("more edits than it keeps") << "many";
    QTest::newRow("a load") << "load";
    QTest::newRow("the document gone") << "gone";
}

// Taken, then the text changed: the snapshot still holds the old text and searches it.
void TextDocumentTest::snapshotKeepsTheTextAsItStood()
{
    QFETCH(QString, change);
    // Held by pointer so that one row can destroy the document while the snapshot is still in use.
    auto doc = std::make_unique<TextDocument>();
    doc->Load("one\r\nTwo two");
    const std::shared_ptr<const text::TextSnapshot> snapshot = doc->Snapshot();
    // Taken again while nothing changed: the same one.
    QCOMPARE(doc->Snapshot(), snapshot);
    // The text has "Two" at 5 and "two" at 9 and is 12 bytes long. The searches after the change
    // rely on these places.
    QCOMPARE(snapshot->Find(0, "TWO", false), Position(5));
    if (change == "edit") {
        doc->Insert(0, "two ");
    } else if (change == "typing") {
        // Four inserts of one byte, each right behind the last, so that the snapshot has to see
        // through a run that grows as well as through a single edit.
        for (Position at = 0; at < 4; ++at)
            doc->Insert(at, std::string(1, "two "[at]));
    } else if (change == "erase") {
        // Position 4 is inside the break, so 3..9 is erased and "onetwo" is left; the key then
        // makes it "onetxwo". The changed text no longer contains "two", while the snapshot must
        // still find both of its matches.
        doc->Erase(4, 9);
        doc->Insert(4, "x");
    } else if (change == "large") {
        doc->Insert(3, std::string(3 << 20, 'w'));
    } else if (change == "many") {
        // The places shift between the end and up to two bytes before it, and breaks alternate
        // with letters, so the edits do not simply continue one another.
        for (int i = 0; i < 5000; ++i)
            doc->Insert(doc->Length() - (i % 3), i % 2 ? "t" : "\r\n");
    } else if (change == "load") {
        doc->Load("two");
    } else {
        doc.reset();
    }
    if (change == "gone") {
        // Nothing to read once the document is gone.
        QCOMPARE(snapshot->Length(), Position(0));
        QCOMPARE(snapshot->Find(0, "two", false), text::kNotFound);
        return;
    }
    // Searching the text as it stood leaves the document's as it is.
    const std::string now = doc->Text();
    // From 0 without case the match is "Two" at 5; from 6, or with case kept, it is "two" at 9. A
    // start of 10 is past the last match, and 13 is past the end of the 12 bytes; both must give
    // kNotFound.
    QCOMPARE(snapshot->Length(), Position(12));
    QCOMPARE(snapshot->Find(0, "TWO", false), Position(5));
    QCOMPARE(snapshot->Find(6, "two", false), Position(9));
    QCOMPARE(snapshot->Find(0, "two", true), Position(9));
    QCOMPARE(snapshot->Find(10, "two", true), text::kNotFound);
    QCOMPARE(snapshot->Find(13, "t", true), text::kNotFound);
    QVERIFY(doc->Text() == now);
    // A new one is of the changed text.
    QCOMPARE(doc->Snapshot()->Find(0, "two", true), reference::Find(now, 0, "two", true));
    // The old snapshot is still held here, so the new one cannot have been given its address and
    // the comparison of pointers is sound.
    QVERIFY(doc->Snapshot() != snapshot);
}

void TextDocumentTest::loadRefusesTooLong()
{
    TextDocument doc;
    doc.Load("kept");
    bool filled = false;
    QVERIFY_THROWS_EXCEPTION(std::length_error,
                             doc.LoadFrom(text::kMaxDocumentBytes + 1, [&](char*) { filled = true; }));
    // The length is refused before the callback is asked for any bytes, and the old text stays.
    QVERIFY(!filled);
    QCOMPARE(Bytes(doc.Text()), QByteArray("kept"));
}

void TextDocumentTest::fillThatThrowsLeavesDocument()
{
    TextDocument doc;
    doc.Load("kept");
    // The callback fails after the load has begun, so the old text can only survive if the new one
    // takes its place after the callback has returned.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             doc.LoadFrom(10, [](char*) { throw std::runtime_error("read failed"); }));
    QCOMPARE(Bytes(doc.Text()), QByteArray("kept"));
}

void TextDocumentTest::typingIsOneStep()
{
    TextDocument doc;
    doc.Load("ab");
    text::UndoHistory history(doc);
    history.SetSelection({1, 1});
    for (const char* c : {"x", "y", "\r\n", "z"}) {
        // The "b" stays last, so the place before it is the length less one. The inserts go to 1,
        // 2, 3 and 5, the last step being two because the break is two bytes.
        const Position caret = history.CanUndo() ? doc.Length() - 1 : 1;
        const Position end = doc.Insert(caret, c);
        // The selection is set to the end of each insert, as an editor would do it. The next key
        // then starts where the last one ended, which lets "x" and "y" join into one step.
        history.SetSelection({end, end});
    }
    QCOMPARE(Bytes(doc.Text()), QByteArray("axy\r\nzb"));
    // A line break is a step of its own between two runs.
    QCOMPARE(history.Undo(), (text::Selection{5, 5}));
    QCOMPARE(Bytes(doc.Text()), QByteArray("axy\r\nb"));
    QCOMPARE(history.Undo(), (text::Selection{3, 3}));
    QCOMPARE(Bytes(doc.Text()), QByteArray("axyb"));
    QCOMPARE(history.Undo(), (text::Selection{1, 1}));
    QCOMPARE(Bytes(doc.Text()), QByteArray("ab"));
    QVERIFY(!history.CanUndo());
}

void TextDocumentTest::backspacesAreOneStep()
{
    TextDocument doc;
    doc.Load("abc\r\ndef");
    text::UndoHistory history(doc);
    // Backspace from the end back over the line break, then Delete at the start twice.
    Position caret = doc.Length();
    history.SetSelection({caret, caret});
    for (int i = 0; i < 4; ++i) {
        // A break is erased whole, so the caret goes from 8 to 7, 6, 5 and then 3. Unlike a typed
        // break, an erased one does not end the run: a single Undo later brings back all five
        // bytes.
        const Position from = doc.At(caret - 1) == '\n' ? caret - 2 : caret - 1;
        doc.Erase(from, caret);
        caret = from;
        history.SetSelection({caret, caret});
    }
    QCOMPARE(Bytes(doc.Text()), QByteArray("abc"));
    // The caret moves from 3 to 0, which ends the run of backspaces. The two erases after it both
    // start at 0, as the Delete key works, and form the second step.
    history.SetSelection({0, 0});
    doc.Erase(0, 1);
    doc.Erase(0, 1);
    QCOMPARE(Bytes(doc.Text()), QByteArray("c"));
    QCOMPARE(history.Undo(), (text::Selection{0, 0}));
    QCOMPARE(Bytes(doc.Text()), QByteArray("abc"));
    QCOMPARE(history.Undo(), (text::Selection{8, 8}));
    QCOMPARE(Bytes(doc.Text()), QByteArray("abc\r\ndef"));
    QVERIFY(!history.CanUndo());
}

void TextDocumentTest::caretMoveEndsRun()
{
    TextDocument doc;
    text::UndoHistory history(doc);
    doc.Insert(0, "a");
    history.SetSelection({1, 1});
    doc.Insert(1, "b");
    // Away and back: the next character starts a step of its own.
    history.SetSelection({0, 0});
    // The caret is back exactly where the "b" ended, so the place of the next insert alone would
    // look like a continuation. The history has to have noted the move away.
    history.SetSelection({2, 2});
    doc.Insert(2, "c");
    QCOMPARE(history.Undo(), (text::Selection{2, 2}));
    QCOMPARE(Bytes(doc.Text()), QByteArray("ab"));
    QCOMPARE(history.Undo(), (text::Selection{0, 0}));
    QCOMPARE(Bytes(doc.Text()), QByteArray(""));
}

void TextDocumentTest::groupIsOneStep()
{
    TextDocument doc;
    doc.Load("a-a-a");
    text::UndoHistory history(doc);
    ReplaceEachAInOneGroup(doc, history);
    QCOMPARE(Bytes(doc.Text()), QByteArray("bb-bb-bb"));
    QCOMPARE(history.Undo(), (text::Selection{1, 4}));
    QCOMPARE(Bytes(doc.Text()), QByteArray("a-a-a"));
    QVERIFY(!history.CanUndo());
}

void TextDocumentTest::redoMakesTheStepAgain()
{
    TextDocument doc;
    doc.Load("a-a-a");
    text::UndoHistory history(doc);
    ReplaceEachAInOneGroup(doc, history);
    // Saved with the step done, so undoing it leaves the saved state and redoing it returns there.
    history.SetSavePoint();
    history.Undo();
    QVERIFY(history.Modified());
    QVERIFY(history.CanRedo());
    // The caret after the step's last edit; back at the save point.
    QCOMPARE(history.Redo(), (text::Selection{8, 8}));
    QCOMPARE(Bytes(doc.Text()), QByteArray("bb-bb-bb"));
    QVERIFY(!history.Modified());
    QVERIFY(!history.CanRedo());
    history.Undo();
    QCOMPARE(Bytes(doc.Text()), QByteArray("a-a-a"));
    // An edit after an undo leaves nothing to redo.
    doc.Insert(0, "x");
    QVERIFY(!history.CanRedo());
}

void TextDocumentTest::savePoint()
{
    TextDocument doc;
    text::UndoHistory history(doc);
    QVERIFY(!history.Modified());
    doc.Insert(0, "a");
    QVERIFY(history.Modified());
    history.SetSavePoint();
    QVERIFY(!history.Modified());
    // Typing on after the save is a step of its own, so undo comes back to the save point.
    history.SetSelection({1, 1});
    doc.Insert(1, "b");
    QVERIFY(history.Modified());
    history.Undo();
    QVERIFY(!history.Modified());
    // Past the save point there is no way back to it.
    history.Undo();
    QVERIFY(history.Modified());
    doc.Insert(0, "a");
    QVERIFY(history.Modified());
    history.MarkModified();
    QVERIFY(history.Modified());
    // A load starts afresh: the steps, the save point and the mark set by MarkModified are all
    // gone.
    doc.Load("fresh");
    QVERIFY(!history.Modified());
    QVERIFY(!history.CanUndo());
}

void TextDocumentTest::randomEditsAgainstModel()
{
    SeededChoices choose(20240611);
    text::EditBuffer buffer;
    // The model counts every byte a character.
    buffer.SetPage(text::CodePage::Windows1252);
    const TextDocument& doc = buffer.Document();
    reference::Document model;
    for (int step = 0; step < 6000; ++step) {
        // Makes one random edit on the buffer and the model alike and returns null if they agree,
        // or else a message saying where they differ. The checks below then compare the whole
        // state after each step, so a fault shows at the step that caused it.
        const char* disagreement = reference::RandomEditStep(buffer, model, choose);
        QVERIFY2(!disagreement, disagreement);

        const std::string& expected = model.Text();
        QCOMPARE(Bytes(doc.Text()), Bytes(expected));
        QCOMPARE(doc.Length(), Position(expected.size()));
        const std::vector<Position> starts = reference::LineStarts(expected);
        QCOMPARE(doc.LineCount(), Position(starts.size()));
        for (Position line = 0; line < Position(starts.size()); ++line) {
            QCOMPARE(doc.LineStart(line), starts[size_t(line)]);
            QCOMPARE(doc.LineEnd(line), reference::LineEnd(expected, line));
        }
        // The text's end is included, and so are places between CR and LF, which also must belong
        // to a line.
        for (Position pos = 0; pos <= Position(expected.size()); ++pos)
            QCOMPARE(doc.LineOf(pos), reference::LineOf(expected, pos));
        QCOMPARE(buffer.History().Modified(), model.Modified());
        QCOMPARE(buffer.History().CanUndo(), model.CanUndo());
        QCOMPARE(buffer.History().CanRedo(), model.CanRedo());
    }
}

namespace {

// Lines of 80 bytes, megabytes of them: more than the document hands over instead of copying.
std::string ManyLines(size_t lines)
{
    std::string text;
    for (size_t i = 0; i < lines; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        // Padded to 78 bytes so that the break makes 80: line n starts at n * 80, and 40000 lines
        // are 3,200,000 bytes. The letter changes from line to line, so text that ends up on a
        // wrong line is noticed.
        line.resize(78, char('a' + i % 26));
        text += line + "\r\n";
    }
    return text;
}

// A failed macro returns from this helper only; Qt Test records the failure and the calling test
// goes on. The texts are compared with QVERIFY, which reports that they differ without printing
// megabytes.
void CompareWithModel(const TextDocument& doc, const std::string& model)
{
    QCOMPARE(doc.Length(), Position(model.size()));
    QVERIFY(doc.Text() == model);
    const std::vector<Position> starts = reference::LineStarts(model);
    QCOMPARE(doc.LineCount(), Position(starts.size()));
    for (size_t line = 0; line < starts.size(); ++line)
        QCOMPARE(doc.LineStart(Position(line)), starts[line]);
}

// A run of a megabyte or more that is larger than the text left must be handed over.
struct RemovedRuns : text::TextObserver {
    explicit RemovedRuns(const TextDocument& doc) : doc(doc) {}
    void TextChanged(const text::TextChange& change) override
    {
        removed.emplace_back(change.removed);
        // Observers are told after the change, so the document's length here is that of the text
        // left, anything inserted included. Deleting 3,199,760 of 3,200,000 bytes leaves 240 and
        // counts as large; 599,000 bytes are below 1 << 20 and do not.
        const bool large = change.removedLength >= (1 << 20) && change.removedLength >= doc.Length();
        handedOver.push_back(change.removedBlock != nullptr && change.removedBlock->View() == change.removed);
        expected.push_back(large);
    }
    void TextLoaded() override {}
    const TextDocument& doc;
    std::vector<std::string> removed;
    std::vector<bool> handedOver;
    std::vector<bool> expected;
};

} // namespace

void TextDocumentTest::largeRunsHandedOver_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("gapAt");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("insertLines");
    QTest::addColumn<bool>("handsOver");
    const int lines = 40000;
    const int length = lines * 80;
    QTest::newRow("most of the text deleted") << lines << length << 160 << length - 80 << 0 << true;
    QTest::newRow("a run across the gap") << lines << length / 2 + 3 << 10 << length - 10 << 0 << true;
    QTest::newRow("all replaced by a little") << lines << 7 << 0 << length << 2 << true;
    // The edit removes nothing. It is the undo, which takes the 3,200,000 bytes out again and
    // leaves 160, that hands a run over.
    QTest::newRow("megabytes into a small text") << 2 << 80 << 80 << 80 << lines << true;
    QTest::newRow("megabytes over a selection") << 3 << 40 << 80 << 170 << lines << true;
    // As Replace All writes a piece: the same text with every "~" now two characters.
    QTest::newRow("a piece replaced by a text like it") << lines << 100 << 1000 << 600000 << -1 << false;
    // The new text is longer than the old, so the run removed by the edit is smaller than the text
    // left and need not be handed over. Each undo removes the longer text and leaves the shorter,
    // and so does.
    QTest::newRow("all replaced by a text like it") << lines << length << 0 << length << -1 << true;
}

// A large removed run goes to the history as the buffer's own bytes, and comes back as the
// document's buffer; the text and its lines are as a plain model makes them at every step.
void TextDocumentTest::largeRunsHandedOver()
{
    QFETCH(int, lines);
    QFETCH(int, gapAt);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, insertLines);
    QFETCH(bool, handsOver);
    const std::string before = ManyLines(size_t(lines));
    // The column holds a count of lines with two special values: 2 stands for a short text with
    // one break, and -1 for the replaced piece with each "n" written as two characters, built
    // below.
    std::string inserted = insertLines == 2 ? std::string("new\r\nline") : ManyLines(size_t(std::max(0, insertLines)));
    if (insertLines < 0) {
        inserted.clear();
        for (const char c : before.substr(size_t(from), size_t(to - from)))
            inserted += c == 'n' ? std::string("#$") : std::string(1, c);
    }
    std::string after = before;
    // The string replaces exactly the range given, while the document widens one that cuts a
    // break. A row must therefore not start or end at the 79th place of a line, between its CR and
    // LF.
    after.replace(size_t(from), size_t(to - from), inserted);

    TextDocument doc;
    LoadWithGapAt(doc, before, gapAt);
    // Created after the text is loaded and the gap placed, so the helper's insert and erase are
    // not among its steps and one Undo gives the text as loaded.
    text::UndoHistory history(doc);
    RemovedRuns runs(doc);
    doc.AddObserver(&runs);
    doc.Replace(from, to, inserted);
    CompareWithModel(doc, after);
    // The second round works on buffers that the first has already passed back and forth, so a
    // block that was spoilt or still shared would show there.
    for (int round = 0; round < 2; ++round) {
        history.Undo();
        CompareWithModel(doc, before);
        history.Redo();
        CompareWithModel(doc, after);
    }
    history.Undo();
    CompareWithModel(doc, before);
    doc.RemoveObserver(&runs);

    // Each removed run as the observers saw it; the large ones handed over.
    const std::string removedByEdit = before.substr(size_t(from), size_t(to - from));
    // Six changes: the edit, undo and redo twice over, and the last undo. The edit and each redo
    // remove the old piece, each undo the inserted one.
    const std::vector<std::string> expected{removedByEdit, inserted, removedByEdit, inserted, removedByEdit, inserted};
    QVERIFY(runs.removed == expected);
    QVERIFY(runs.handedOver == runs.expected);
    // Three of the six changes remove the same run, so a row that hands over does it at least
    // three times. This checks that the rows reach the case they are named for.
    QCOMPARE(std::count(runs.expected.begin(), runs.expected.end(), true) >= 3, handsOver);
}

// Megabytes deleted, pasted and replaced by texts like them, with undo, redo and keys between,
// and a snapshot now and then: the paths a small text never takes (the fuzzer's texts are small).
void TextDocumentTest::largeEditsAgainstModel()
{
    std::mt19937 random(7);
    // Gives 0 to n - 1, and 0 when n is not positive, which keeps the remainder from dividing by
    // zero.
    const auto below = [&](Position n) { return n > 0 ? Position(random() % std::uint64_t(n)) : 0; };
    text::EditBuffer buffer;
    TextDocument& doc = buffer.Document();
    reference::Document model;
    const std::string first = ManyLines(25000);
    doc.Load(first);
    model.Load(first);
    std::shared_ptr<const text::TextSnapshot> snapshot = doc.Snapshot();
    std::string snapshotText = first;
    struct HandOvers : text::TextObserver {
        void TextChanged(const text::TextChange& change) override { count += change.removedBlock != nullptr; }
        void TextLoaded() override {}
        int count = 0;
    } handOvers;
    doc.AddObserver(&handOvers);
    for (int step = 0; step < 120; ++step) {
        const Position length = doc.Length();
        // The model takes over the buffer's selection before each operation, so that what its Undo
        // later returns can be compared with the buffer's.
        model.SetSelection(buffer.Selected());
        unsigned op = random() % 7;
        // Kept at megabytes, so that deleting most of it hands a large run over.
        if (op == 0 && length < (2 << 20))
            op = 1;
        if (op == 0) {
            // Most of it deleted.
            const Position from = below(length / 4);
            // At least half of the text goes, and at most everything from the start on. For
            // 4,000,000 bytes the start is below 1,000,000 and the end lies from 2,000,000 behind
            // it up to the end of the text.
            const Position to = from + length / 2 + below(length - from - length / 2 + 1);
            buffer.Replace(from, to, {});
            model.Replace(from, to, {});
        } else if (op == 1) {
            // A part of it pasted, once more than the rest.
            const std::string part = model.Text().substr(size_t(below(length / 2)), size_t(length / 2 + 1));
            // The part copied is one byte more than half the text and may be cut through a break,
            // so a lone LF at its start or a lone CR at its end is possible and has to be
            // completed.
            const Position at = below(length + 1);
            buffer.Replace(at, at, part);
            model.Replace(at, at, part);
        } else if (op == 2) {
            // A piece replaced by a text like it, as Replace All writes it.
            const Position from = below(length / 2);
            // At least 64 KiB, unless the text ends sooner.
            const Position to = std::min(length, from + 65536 + below(length / 2));
            std::string like;
            for (const char c : model.Text().substr(size_t(from), size_t(to - from)))
                like += c == 'e' ? std::string("#$") : std::string(1, c);
            buffer.Replace(from, to, like);
            model.Replace(from, to, like);
        } else if (op == 3) {
            // Two keys' worth, a step of its own.
            const Position at = below(length + 1);
            const Position to = std::min(length, at + below(3));
            buffer.Replace(at, to, "xy");
            model.Replace(at, to, "xy");
        } else if (op == 4 && model.CanUndo()) {
            QVERIFY(buffer.Undo());
            // The model's step is undone inside the comparison, so leaving this line out would put
            // the two out of step. When there is nothing to undo or redo, the operation falls
            // through and only the checks below run.
            QCOMPARE(buffer.Selected(), model.Undo());
        } else if (op == 5 && model.CanRedo()) {
            QVERIFY(buffer.Redo());
            QCOMPARE(buffer.Selected(), model.Redo());
        } else if (op == 6) {
            // Six bytes of the text as it is now, looked for in the text as the snapshot had it.
            // They may since have been added, so a miss is as valid as a match; it only has to
            // agree with the model.
            const std::string pattern = model.Text().substr(size_t(below(length - 8)), 6);
            const Position from = below(Position(snapshotText.size()));
            QCOMPARE(snapshot->Length(), Position(snapshotText.size()));
            QCOMPARE(snapshot->Find(from, pattern, true), reference::Find(snapshotText, from, pattern, true));
            // Renewed only here, so each snapshot has lived through all the edits since the last
            // operation of this kind before it is searched.
            snapshot = doc.Snapshot();
            snapshotText = model.Text();
        }
        QCOMPARE(model.CanUndo(), buffer.History().CanUndo());
        QVERIFY2(doc.Text() == model.Text(), qPrintable(QString("step %1, op %2").arg(step).arg(op)));
    }
    // The starts of all lines are compared once at the end, while each step compares just the
    // text.
    CompareWithModel(doc, model.Text());
    doc.RemoveObserver(&handOvers);
    // Shows that the random steps did reach the handing over. The count follows from the seed and
    // the order of the random picks, so a change to the operations can alter it.
    QVERIFY2(handOvers.count >= 5, qPrintable(QString::number(handOvers.count)));
}

QTEST_GUILESS_MAIN(TextDocumentTest)
#include "tst_text_document.moc"
