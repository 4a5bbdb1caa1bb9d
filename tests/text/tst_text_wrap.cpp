// The wrap index and the unwrapped columns against a wrapper that lays every line out from its
// start: random texts, edits, widths and tab widths, short lines and lines long enough for
// checkpoints.
#include "Reference.h"
#include "text/LineColumns.h"
#include "text/TextDocument.h"
#include "text/WrapIndex.h"

#include <QTest>

#include <random>

using text::Position;
using text::TextDocument;

namespace {

// Every lookup of the index against the naive layout of the whole text.
void CompareAll(const TextDocument& doc, const text::WrapIndex& wrap)
{
    // The document is read out whole and laid out from scratch once per call; every check below
    // compares the index with that one layout.
    const std::string text = doc.Text();
    const std::vector<Position> starts = reference::AllScreenLineStarts(text, wrap.Width(), wrap.Metrics());
    // A failed QCOMPARE leaves this helper but not its caller, which is why randomEdits() and
    // longLines() ask QTest::currentTestFailed() after the call. The count goes first because the
    // loops below index the naive starts and the wrap index with the same numbers.
    QCOMPARE(wrap.ScreenLineCount(), Position(starts.size()));
    for (Position s = 0; s < Position(starts.size()); ++s) {
        QCOMPARE(wrap.ScreenLineStart(s), starts[size_t(s)]);
        const Position line = doc.LineOf(starts[size_t(s)]);
        // A screen line ends where the next one starts if both lie on the same document line, and
        // otherwise at the document line's end. "abc def" at width 4 starts at 0 and 4: the first
        // screen line ends at 4, the second at 7.
        const Position end = s + 1 < Position(starts.size()) && doc.LineOf(starts[size_t(s) + 1]) == line
                                 ? starts[size_t(s) + 1]
                                 : doc.LineEnd(line);
        QCOMPARE(wrap.ScreenLineEnd(s), end);
    }
    Position screenLine = 0;
    // The walk includes text.size(), the place of a caret behind the last byte. screenLine only
    // moves forward, so the naive side costs one pass over the text.
    for (Position pos = 0; pos <= Position(text.size()); ++pos) {
        while (screenLine + 1 < Position(starts.size()) && starts[size_t(screenLine) + 1] <= pos)
            ++screenLine;
        QCOMPARE(wrap.ScreenLineOf(pos), screenLine);
    }
    for (Position line = 0; line < doc.LineCount(); ++line)
        QCOMPARE(wrap.FirstScreenLineOf(line), wrap.ScreenLineOf(doc.LineStart(line)));
}

// Lookups at a sample of places, for texts too long to check everywhere.
void CompareSampled(const TextDocument& doc, const text::WrapIndex& wrap, std::mt19937& random)
{
    const std::string text = doc.Text();
    const std::vector<Position> starts = reference::AllScreenLineStarts(text, wrap.Width(), wrap.Metrics());
    QCOMPARE(wrap.ScreenLineCount(), Position(starts.size()));
    for (int i = 0; i < 200; ++i) {
        // The modulo needs at least one start; even an empty text has one, at 0.
        const Position s = Position(random() % starts.size());
        QCOMPARE(wrap.ScreenLineStart(s), starts[size_t(s)]);
        const Position pos = Position(random() % (text.size() + 1));
        // upper_bound finds the first start beyond pos, so the line holding pos is the one before
        // it. With starts 0, 4, 8 and pos 4 it stops at 8, index 2, and the answer is 1.
        const auto after = std::upper_bound(starts.begin(), starts.end(), pos);
        QCOMPARE(wrap.ScreenLineOf(pos), Position(after - starts.begin()) - 1);
    }
}

// Each byte is drawn from the alphabet by index, so a character written several times there comes
// up that much more often. The alphabet must not be empty; a length of 0 gives an empty string.
std::string RandomText(std::mt19937& random, int length, std::string_view alphabet)
{
    std::string s;
    for (int i = 0; i < length; ++i)
        s += alphabet[random() % alphabet.size()];
    return s;
}

text::ColumnMetrics RandomMetrics(std::mt19937& random)
{
    // Starts from the default metrics, so the tab width, from 1 to 8, and the two byte widths
    // below are what varies. The tab width never becomes 0.
    text::ColumnMetrics metrics;
    metrics.tabWidth = 1 + int(random() % 8);
    // Some bytes drawn wider, or not at all, as a view may draw control bytes.
    metrics.widths['\0'] = std::uint8_t(random() % 4);
    // From 1 to 3 columns, so a 'W' may be wider than a whole screen line of width 1 or 2.
    metrics.widths['W'] = std::uint8_t(1 + random() % 3);
    return metrics;
}

} // namespace

// Each test builds its own document and its own index or columns, so none depends on another
// having run. The random tests seed their generators with constants, so a failing step comes back
// when the same build runs again.
class TextWrapTest : public QObject {
    Q_OBJECT
private slots:
    void breaks_data();
    void breaks();
    void randomEdits();
    void longLines();
    void wholeDocumentOnThreads();
    void columns();
    void longLineColumns();
};

void TextWrapTest::breaks_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("starts");
    QTest::newRow("[abc ][def]") << QByteArray("abc def") << 4 << QList<int>{0, 4};
    // The word fills all 4 columns and the blank at 4 hangs past the width instead of opening a
    // line, so the next line starts at 5.
    QTest::newRow("[abcd ][e] blanks hang") << QByteArray("abcd e") << 4 << QList<int>{0, 5};
    QTest::newRow("[abcd] exactly fits") << QByteArray("abcd") << 4 << QList<int>{0};
    // Without a blank to break after, the word is cut each time 4 columns are full: at 4 and at 8.
    QTest::newRow("[abcd][efgh][ij] long word cut") << QByteArray("abcdefghij") << 4 << QList<int>{0, 4, 8};
    // The break after the blank at 2 is taken although the word behind it is too long for a line
    // anyway; the word starts at 3 and is cut at 3 + 4 = 7.
    QTest::newRow("[ab ][cdefgh]...") << QByteArray("ab cdefghij") << 4 << QList<int>{0, 3, 7};
    // The tab runs from column 1 to column 8 and fills the width, so 'b' opens a line at 2. One
    // column more, as in the next row, and 'b' still fits.
    QTest::newRow("[a\t][b] tab to 8") << QByteArray("a\tb") << 8 << QList<int>{0, 2};
    QTest::newRow("[a\tb] tab fits") << QByteArray("a\tb") << 9 << QList<int>{0};
    QTest::newRow("[      ] only blanks") << QByteArray("      ") << 2 << QList<int>{0};
    QTest::newRow("empty") << QByteArray() << 3 << QList<int>{0};
    // 'a' fills the first line; 'b' fills the second with the blank at 2 hanging behind it, so 'c'
    // starts at 3.
    QTest::newRow("width 1") << QByteArray("ab c") << 1 << QList<int>{0, 1, 3};
}

void TextWrapTest::breaks()
{
    QFETCH(QByteArray, line);
    QFETCH(int, width);
    QFETCH(QList<int>, starts);
    TextDocument doc;
    doc.Load(std::string(line.constData(), size_t(line.size())));
    text::WrapIndex wrap(doc, width);
    QCOMPARE(wrap.ScreenLineCount(), Position(starts.size()));
    for (qsizetype i = 0; i < starts.size(); ++i)
        QCOMPARE(wrap.ScreenLineStart(i), Position(starts[i]));
    // The index has just matched the hand-written starts, so this call also holds the naive layout
    // to them.
    CompareAll(doc, wrap);
}

void TextWrapTest::randomEdits()
{
    std::mt19937 random(7);
    const std::string_view alphabet = "aaaabbW   \t\r\n\0";
    TextDocument doc;
    doc.Load(RandomText(random, 300, alphabet));
    text::WrapIndex wrap(doc, 6);
    reference::Following following(doc, wrap);
    for (int step = 0; step < 3000; ++step) {
        // Of the 20 values, 0 changes the width, 1 the metrics and 2 the whole text; the other 17
        // are small edits.
        const int op = int(random() % 20);
        const Position length = doc.Length();
        if (op == 0) {
            wrap.SetWidth(1 + int(random() % 24));
        } else if (op == 1) {
            wrap.SetMetrics(RandomMetrics(random));
        } else if (op == 2) {
            doc.Load(RandomText(random, int(random() % 400), alphabet));
        } else {
            const Position from = Position(random() % unsigned(length + 1));
            // from may be the document's length, so to can lie as much as 5 past the end: Replace
            // is meant to be tried with such ranges too. With from equal to to, the step is a
            // plain insertion.
            const Position to = from + Position(random() % 6);
            doc.Replace(from, to, RandomText(random, int(random() % 8), alphabet));
        }
        CompareAll(doc, wrap);
        if (QTest::currentTestFailed())
            return;
    }
}

void TextWrapTest::longLines()
{
    // Lines past the checkpoint stretch: one of words, one without a blank, one of blanks.
    std::mt19937 random(11);
    // The alphabet has no CR or LF, so these 300000 bytes are a single document line.
    std::string text = RandomText(random, 300000, "aaaaaaaabcd   \t");
    text += "\r\n" + std::string(200000, 'x') + "\r\nshort\r\n" + std::string(150000, ' ') + "y";
    TextDocument doc;
    doc.Load(text);
    text::WrapIndex wrap(doc, 40);
    reference::Following following(doc, wrap);
    // Checked before the first edit, so that a failure inside the loop belongs to an edit or a
    // width change.
    CompareSampled(doc, wrap, random);
    for (int step = 0; step < 120; ++step) {
        const int op = int(random() % 10);
        if (op == 0)
            wrap.SetWidth(1 + int(random() % 100));
        const Position from = Position(random() % unsigned(doc.Length() + 1));
        const Position to = from + Position(random() % 3);
        // Mostly one byte, as typing does; sometimes a break that splits a line, or words.
        const std::string_view bytes = op == 1 ? "\r\n" : op == 2 ? "ab cd\tef" : op < 6 ? "q" : op < 8 ? " " : "";
        // Values 8 and 9 pass no bytes, so they delete up to 2 or change nothing. Value 0 goes on
        // to an edit after its width change and inserts "q".
        doc.Replace(from, to, bytes);
        CompareSampled(doc, wrap, random);
        if (QTest::currentTestFailed())
            return;
    }
}

void TextWrapTest::wholeDocumentOnThreads()
{
    // Large enough to be counted in parts; the parts must add up as one count does.
    std::mt19937 random(3);
    std::string text;
    // Goes on until the text holds 6 MiB, 6291456 bytes. Lines have 0 to 119 bytes, and about one
    // in fifty ends in a lone CR, which is a break as well.
    while (text.size() < (6u << 20))
        text += RandomText(random, int(random() % 120), "aaaab \t") + (random() % 50 == 0 ? "\r" : "\r\n");
    text += std::string(300000, 'z');
    TextDocument doc;
    doc.Load(text);
    for (int width : {13, 80}) {
        text::WrapIndex wrap(doc, width);
        CompareSampled(doc, wrap, random);
        // A second count, taken line by line. It can be summed because a screen line never crosses
        // a line break, and it uses default metrics because the index was given no others.
        Position sum = 0;
        for (Position line = 0; line < doc.LineCount(); ++line)
            sum += Position(reference::ScreenLineStarts(doc.Range(doc.LineStart(line), doc.LineEnd(line)), width,
                                                        text::ColumnMetrics{})
                                .size());
        QCOMPARE(wrap.ScreenLineCount(), sum);
    }
}

void TextWrapTest::columns()
{
    std::mt19937 random(5);
    const std::string_view alphabet = "abW\t\t \r\n\0";
    TextDocument doc;
    doc.Load(RandomText(random, 200, alphabet));
    text::LineColumns columns(doc);
    reference::Following following(doc, columns);
    for (int step = 0; step < 2000; ++step) {
        if (random() % 10 == 0)
            columns.SetMetrics(RandomMetrics(random));
        const Position from = Position(random() % unsigned(doc.Length() + 1));
        doc.Replace(from, from + Position(random() % 4), RandomText(random, int(random() % 5), alphabet));
        // Tries each position of the document after each edit, laying its line out anew every
        // time; this is why the text starts at only 200 bytes.
        for (Position pos = 0; pos <= doc.Length(); ++pos) {
            const Position line = doc.LineOf(pos);
            const std::string bytes = doc.Range(doc.LineStart(line), doc.LineEnd(line));
            // A position between CR and LF lies beyond LineEnd and counts as the line's end.
            const Position offset = std::min(pos, doc.LineEnd(line)) - doc.LineStart(line);
            QCOMPARE(columns.ColumnOf(pos), reference::ColumnOf(bytes, offset, columns.Metrics()));
        }
        const Position line = Position(random() % unsigned(doc.LineCount()));
        const std::string bytes = doc.Range(doc.LineStart(line), doc.LineEnd(line));
        for (Position column = 0; column < 40; ++column) {
            // The expected offset is the last one whose column is not past the one asked for. With
            // a tab of 4 columns at the line's start, columns 0 to 3 give offset 0 and column 4
            // gives 1; a byte without width is stepped over. Columns past the line's text give its
            // end.
            Position expected = 0;
            while (expected < Position(bytes.size()) &&
                   reference::ColumnOf(bytes, expected + 1, columns.Metrics()) <= column)
                ++expected;
            QCOMPARE(columns.PositionAtColumn(line, column), doc.LineStart(line) + expected);
        }
        if (QTest::currentTestFailed())
            return;
    }
}

void TextWrapTest::longLineColumns()
{
    std::mt19937 random(9);
    TextDocument doc;
    doc.Load("first\r\n" + RandomText(random, 400000, "abcdefg\t") + "\r\nlast");
    text::LineColumns columns(doc);
    reference::Following following(doc, columns);
    for (int step = 0; step < 60; ++step) {
        const Position from = Position(random() % unsigned(doc.Length() + 1));
        // Takes away at most one byte and puts in a tab, which moves the columns behind it. Each
        // seventh step adds a break as well and so splits the line.
        doc.Replace(from, from + Position(random() % 2), step % 7 == 0 ? "\t\r\n" : "\t");
        for (int i = 0; i < 20; ++i) {
            const Position pos = Position(random() % unsigned(doc.Length() + 1));
            const Position line = doc.LineOf(pos);
            const std::string bytes = doc.Range(doc.LineStart(line), doc.LineEnd(line));
            const Position offset = std::min(pos, doc.LineEnd(line)) - doc.LineStart(line);
            // The way back below works only where each byte takes a column, since otherwise
            // several offsets share one. The metrics are left as built for that reason.
            const Position column = reference::ColumnOf(bytes, offset, columns.Metrics());
            QCOMPARE(columns.ColumnOf(pos), column);
            // Back from the column to the position: a position inside a CR LF stands at its line's end.
            QCOMPARE(columns.PositionAtColumn(line, column), doc.LineStart(line) + offset);
        }
        if (QTest::currentTestFailed())
            return;
    }
}

// Needs no windows, so a core application is enough. The moc output is included below because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TextWrapTest)
#include "tst_text_wrap.moc"
