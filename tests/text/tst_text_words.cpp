// The word rules every part of the editor shares (caret moves, double click, screen reader),
// and the caret's moves by a character, on literal texts.
#include "text/Words.h"

#include <QTest>

using text::Position;

namespace {

// Line 0 "foo  bar,.  baz" (0..15), its CR LF, line 1 "qux" (17..20).
const QByteArray kText = "foo  bar,.  baz\r\nqux";

} // namespace

// Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
// row. Except in rows that bring their own text, positions are byte offsets into kText, so
// changing that text means working out the expected numbers again.
class TestWords : public QObject {
    Q_OBJECT

private slots:
    void classes_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("kind");
        // The classes are held as int because a column's type must be the very one QFETCH names;
        // classes() casts the result the same way.
        const int blank = int(text::ByteClass::Blank), word = int(text::ByteClass::Word),
                  other = int(text::ByteClass::Other);
        QTest::newRow("space") << int(' ') << blank;
        QTest::newRow("tab") << int('\t') << blank;
        QTest::newRow("underscore") << int('_') << word;
        QTest::newRow("digit") << int('7') << word;
        // Bytes above 0x7F are classed as Windows-1252 letters: 0x8A is a letter there, but a
        // control code in Latin-1.
        QTest::newRow("e acute") << 0xE9 << word;
        QTest::newRow("S caron") << 0x8A << word;
        // 0xD7 lies among the accented capitals, so a plain range test over them would wrongly
        // make it a word byte.
        QTest::newRow("multiplication sign") << 0xD7 << other;
        // Not a blank, so a move over blanks stops at it.
        QTest::newRow("no-break space") << 0xA0 << other;
        QTest::newRow("hyphen") << int('-') << other;
        QTest::newRow("NUL") << 0 << other;
    }

    void classes()
    {
        QFETCH(int, byte);
        QFETCH(int, kind);
        // The cast keeps 0xE9 at 233; as a signed char it would be negative.
        QCOMPARE(int(text::ClassOf(static_cast<unsigned char>(byte))), kind);
    }

    void moves_data()
    {
        QTest::addColumn<QByteArray>("move");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // "foo" is 0..3 and its blanks 3..5, so the move ends where "bar" starts.
        QTest::newRow("word right: a word and its blanks") << QByteArray("wordRight") << 0 << 5;
        QTest::newRow("word right: from blanks, over them only") << QByteArray("wordRight") << 3 << 5;
        QTest::newRow("word right: a word ends at a sign") << QByteArray("wordRight") << 5 << 8;
        QTest::newRow("word right: signs and their blanks") << QByteArray("wordRight") << 8 << 12;
        // The move stops before the CR at 15; the next row shows that crossing the break, 15 to
        // 17, is a move of its own.
        QTest::newRow("word right: to the line's end") << QByteArray("wordRight") << 12 << 15;
        QTest::newRow("word right: over the line break") << QByteArray("wordRight") << 15 << 17;
        QTest::newRow("word right: the text's end") << QByteArray("wordRight") << 20 << 20;
        QTest::newRow("word left: to the word's start") << QByteArray("wordLeft") << 20 << 17;
        QTest::newRow("word left: over the line break") << QByteArray("wordLeft") << 17 << 15;
        QTest::newRow("word left: from the line's end") << QByteArray("wordLeft") << 15 << 12;
        // Leftwards the blanks come first, 12 to 10, then the signs ",.", 10 to 8.
        QTest::newRow("word left: blanks, then signs") << QByteArray("wordLeft") << 12 << 8;
        QTest::newRow("word left: a word before a sign") << QByteArray("wordLeft") << 8 << 5;
        QTest::newRow("word left: blanks, then a word") << QByteArray("wordLeft") << 5 << 0;
        QTest::newRow("word left: inside a word") << QByteArray("wordLeft") << 2 << 0;
        QTest::newRow("word left: the text's start") << QByteArray("wordLeft") << 0 << 0;
        QTest::newRow("char right") << QByteArray("charRight") << 3 << 4;
        // CR is at 15 and LF at 16; the caret must not stop at 16, between them.
        QTest::newRow("char right: a line break is one step") << QByteArray("charRight") << 15 << 17;
        QTest::newRow("char right: the text's end") << QByteArray("charRight") << 20 << 20;
        QTest::newRow("char left") << QByteArray("charLeft") << 20 << 19;
        QTest::newRow("char left: a line break is one step") << QByteArray("charLeft") << 17 << 15;
        QTest::newRow("char left: the text's start") << QByteArray("charLeft") << 0 << 0;
    }

    void moves()
    {
        QFETCH(QByteArray, move);
        QFETCH(int, from);
        QFETCH(int, to);
        text::TextDocument document;
        document.Load(kText.toStdString());
        // Any name but the first three picks CharLeftOf, so a new kind of move needs its own
        // branch here.
        const auto step = move == "wordRight"   ? text::WordRightOf
                          : move == "wordLeft"  ? text::WordLeftOf
                          : move == "charRight" ? text::CharRightOf
                                                : text::CharLeftOf;
        QCOMPARE(step(document, from, text::CodePage::Windows1252), Position(to));
    }

    void words_data()
    {
        // WordAt, a double click's word; WithBlanks, a screen reader's, over from..to.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::newRow("at: a word") << kText << QByteArray("at") << 1 << 0 << 3;
        QTest::newRow("at: blanks") << kText << QByteArray("at") << 3 << 3 << 5;
        QTest::newRow("at: signs") << kText << QByteArray("at") << 8 << 8 << 10;
        // No byte of the line stands at 15, so the word that ends there is taken, without the line
        // break.
        QTest::newRow("at: the line's end, the word before") << kText << QByteArray("at") << 15 << 12 << 15;
        QTest::newRow("at: the text's end") << kText << QByteArray("at") << 20 << 17 << 20;
        QTest::newRow("at: an empty line") << QByteArray("a\r\n\r\nb") << QByteArray("at") << 3 << 3 << 3;
        QTest::newRow("reader: a word and its blanks") << kText << QByteArray("withBlanks") << 1 << 0 << 5;
        // The same position under "at" gives only the blanks, 3..5.
        QTest::newRow("reader: blanks are the word's before") << kText << QByteArray("withBlanks") << 3 << 0 << 5;
        QTest::newRow("reader: a word before a sign") << kText << QByteArray("withBlanks") << 6 << 5 << 8;
        QTest::newRow("reader: signs are a word") << kText << QByteArray("withBlanks") << 9 << 8 << 12;
        QTest::newRow("reader: the last word") << kText << QByteArray("withBlanks") << 13 << 12 << 15;
        // No word comes before these blanks, so they stand alone and "ab" is left out.
        QTest::newRow("reader: blanks at the start") << QByteArray("  ab") << QByteArray("withBlanks") << 0 << 0 << 2;
    }

    void words()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, rule);
        QFETCH(int, pos);
        QFETCH(int, start);
        QFETCH(int, end);
        text::TextDocument document;
        document.Load(text.toStdString());
        const Position line = document.LineOf(pos);
        // The reader's rule gets the whole line as its limits here; readerWordWithinItsPiece()
        // passes narrower ones.
        const text::Span got =
            rule == "at" ? text::WordAt(document, pos)
                         : text::WordWithBlanksAt(document, pos, document.LineStart(line), document.LineEnd(line));
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(got, (text::Span{start, end}));
    }

    void readerWordWithinItsPiece()
    {
        // A screen reader is given a long word in pieces: the one asked for, and no further.
        text::TextDocument document;
        document.Load("aaaaaa b");
        // The word with its blank is 0..7, cut at both ends to the piece 2..4.
        QCOMPARE(text::WordWithBlanksAt(document, 3, 2, 4), (text::Span{2, 4}));
        // Only the start is cut, to 4; the end stays at 7, after the blank, though the piece runs
        // on to 8.
        QCOMPARE(text::WordWithBlanksAt(document, 5, 4, 8), (text::Span{4, 7}));
    }
};

QTEST_GUILESS_MAIN(TestWords)
#include "tst_text_words.moc"
