// The editor's model without a view: the selection, the edits made at it, undo and redo, the
// caret's moves that need no layout, and what its listener hears.
#include "text/EditBuffer.h"

#include <QTest>

using text::CaretMove;
using text::Position;

namespace {

// Counts the calls, so a test can tell one notification from two and not just that something was
// heard.
struct Listener : text::EditListener {
    void SelectionChanged() override { ++selections; }
    void TagsChanged() override { ++tags; }
    int selections = 0;
    int tags = 0;
};

// Lets a table row name a move in plain bytes, so the enum need not be made known to Qt's meta
// types. A misspelt name ends the program through qFatal, which does not return, so nothing has to
// be returned after it.
CaretMove MoveNamed(const QByteArray& name)
{
    static const std::pair<const char*, CaretMove> kMoves[] = {
        {"charLeft", CaretMove::CharLeft},   {"charRight", CaretMove::CharRight}, {"wordLeft", CaretMove::WordLeft},
        {"wordRight", CaretMove::WordRight}, {"textStart", CaretMove::TextStart}, {"textEnd", CaretMove::TextEnd},
    };
    for (const auto& [n, move] : kMoves)
        if (name == n)
            return move;
    qFatal("no move %s", name.constData());
}

} // namespace

class TestEditBuffer : public QObject {
    Q_OBJECT

private slots:
    void selectSnapsToTheText()
    {
        text::EditBuffer buffer;
        buffer.Document().Load("ab\r\ncd");
        // Between CR and LF is the end of the line; beyond the text its end.
        buffer.Select(3, 99);
        QCOMPARE(buffer.Selected(), (text::Selection{2, 6}));
        QCOMPARE(buffer.SelectedBytes(), std::string("\r\ncd"));
        buffer.Select(-4, 1);
        QCOMPARE(buffer.Selected(), (text::Selection{0, 1}));
    }

    void caretTargets_data()
    {
        // On "foo bar\r\nbaz" from anchor..caret.
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QByteArray>("move");
        QTest::addColumn<bool>("extend");
        QTest::addColumn<int>("target");
        QTest::newRow("left") << 2 << 2 << QByteArray("charLeft") << false << 1;
        // Without extend, a selection collapses to its edge instead of moving by a character: the
        // target is 1, not 4.
        QTest::newRow("left from a selection: its start") << 1 << 5 << QByteArray("charLeft") << false << 1;
        // The anchor is behind the caret here, so the end of the selection is the anchor, 5.
        // Taking the caret for the end would give 1 or 2.
        QTest::newRow("right from a selection: its end") << 5 << 1 << QByteArray("charRight") << false << 5;
        QTest::newRow("shift+left from a selection: the caret moves") << 1 << 5 << QByteArray("charLeft") << true << 4;
        // The break lies at 7 and 8 and is passed as one character, so the target is 9 and never
        // the place between CR and LF.
        QTest::newRow("right over a line break") << 7 << 7 << QByteArray("charRight") << false << 9;
        // Moves by words do not collapse a selection first. From the caret at 6, inside "bar", the
        // word starts at 4; from the selection's start the target would be 0.
        QTest::newRow("word left from a selection: from the caret") << 0 << 6 << QByteArray("wordLeft") << false << 4;
        QTest::newRow("word right") << 0 << 0 << QByteArray("wordRight") << false << 4;
        QTest::newRow("text start") << 5 << 5 << QByteArray("textStart") << true << 0;
        QTest::newRow("text end") << 5 << 5 << QByteArray("textEnd") << false << 12;
    }

    void caretTargets()
    {
        QFETCH(int, anchor);
        QFETCH(int, caret);
        QFETCH(QByteArray, move);
        QFETCH(bool, extend);
        QFETCH(int, target);
        text::EditBuffer buffer;
        buffer.Document().Load("foo bar\r\nbaz");
        buffer.Select(anchor, caret);
        QCOMPARE(buffer.CaretTarget(MoveNamed(move), extend), Position(target));
    }

    void selectUnits_data()
    {
        // Spans of "one two three\r\nfour\r\nfive": words, or lines with their breaks.
        QTest::addColumn<int>("firstStart");
        QTest::addColumn<int>("firstEnd");
        QTest::addColumn<int>("reachedStart");
        QTest::addColumn<int>("reachedEnd");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        // The selection runs from the start of the first span to the end of the one reached, so
        // the blank between the two words is included.
        QTest::newRow("a word after the first") << 4 << 7 << 8 << 13 << 4 << 13;
        // Going backwards, the anchor changes to the end of the first span, 7, so that the word
        // first picked stays selected while the caret goes to 0.
        QTest::newRow("a word before it keeps it") << 4 << 7 << 0 << 3 << 7 << 0;
        QTest::newRow("the first word itself") << 4 << 7 << 4 << 7 << 4 << 7;
        // The span of a line includes its break, so "four" is 15..21. The last line has no break
        // and ends with the text at 25.
        QTest::newRow("a line below") << 15 << 21 << 21 << 25 << 15 << 25;
        QTest::newRow("a line above") << 15 << 21 << 0 << 15 << 21 << 0;
    }

    void selectUnits()
    {
        QFETCH(int, firstStart);
        QFETCH(int, firstEnd);
        QFETCH(int, reachedStart);
        QFETCH(int, reachedEnd);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        text::EditBuffer buffer;
        buffer.Document().Load("one two three\r\nfour\r\nfive");
        buffer.SelectUnits({firstStart, firstEnd}, {reachedStart, reachedEnd});
        QCOMPARE(buffer.Selected(), (text::Selection{anchor, caret}));
    }

    void wholeLineAt_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        const QByteArray three("one\r\ntwo\r\nend");
        QTest::newRow("the first line and its break") << three << 1 << 0 << 5;
        // The place before the break still belongs to the line it ends, so position 3 gives the
        // first line, 0..5.
        QTest::newRow("at a line's end") << three << 3 << 0 << 5;
        QTest::newRow("at a line's start") << three << 5 << 5 << 10;
        QTest::newRow("the last line, to the text's end") << three << 12 << 10 << 13;
        // A text that ends with a break has one more line, which is empty, so the span has no
        // length.
        QTest::newRow("an empty last line") << QByteArray("ab\r\n") << 4 << 4 << 4;
    }

    void wholeLineAt()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, pos);
        QFETCH(int, start);
        QFETCH(int, end);
        text::EditBuffer buffer;
        buffer.Document().Load(text.toStdString());
        QCOMPARE(buffer.WholeLineAt(pos), (text::Span{start, end}));
    }

    // Set with the selection (End does), and back to the next line by any other move or edit.
    void affinity_data()
    {
        QTest::addColumn<QByteArray>("then");
        QTest::addColumn<bool>("previous");
        QTest::newRow("nothing more") << QByteArray() << true;
        QTest::newRow("set again") << QByteArray("selectPrevious") << true;
        // The caret stays at 3, but a Select that does not name an affinity sets it to Next. The
        // same place is therefore no reason to skip the call.
        QTest::newRow("a move to the same place") << QByteArray("select") << false;
        QTest::newRow("typed") << QByteArray("type") << false;
        QTest::newRow("deleted") << QByteArray("delete") << false;
        QTest::newRow("undone") << QByteArray("undo") << false;
        QTest::newRow("an edit beside") << QByteArray("beside") << false;
        QTest::newRow("an edit made on the document") << QByteArray("document") << false;
        QTest::newRow("a text loaded") << QByteArray("load") << false;
    }

    void affinity()
    {
        QFETCH(QByteArray, then);
        QFETCH(bool, previous);
        text::EditBuffer buffer;
        buffer.Document().Load("abcdef");
        // Gives the row that undoes something to undo. It has to come before the Select, as typing
        // would reset the affinity that the test is about.
        buffer.Type("x", false);
        buffer.Select(3, 3, text::Affinity::Previous);
        QCOMPARE(buffer.CaretAffinity(), text::Affinity::Previous);
        if (then == "selectPrevious")
            buffer.Select(0, 3, text::Affinity::Previous);
        else if (then == "select")
            buffer.Select(3, 3);
        else if (then == "type")
            buffer.Type("y", false);
        else if (then == "delete")
            buffer.Delete(CaretMove::CharRight);
        else if (then == "undo")
            QVERIFY(buffer.Undo());
        else if (then == "beside")
            buffer.ReplaceBeside(5, 6, "z");
        else if (then == "document")
            buffer.Document().Insert(0, "z");
        else if (then == "load")
            buffer.Document().Load("other");
        QCOMPARE(buffer.CaretAffinity(), previous ? text::Affinity::Previous : text::Affinity::Next);
    }

    void edits_data()
    {
        // From anchor..caret in text, one edit; the text and the caret after it.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("caretAfter");
        const QByteArray two("abc\r\nd");
        QTest::newRow("typed at the caret")
            << two << 1 << 1 << QByteArray("type") << QByteArray("X") << QByteArray("aXbc\r\nd") << 2;
        // The anchor is behind the caret, and 1..3 is replaced all the same, with the caret ending
        // up behind the typed byte.
        QTest::newRow("typed over a selection")
            << two << 3 << 1 << QByteArray("type") << QByteArray("X") << QByteArray("aX\r\nd") << 2;
        QTest::newRow("overtyped") << two << 1 << 1 << QByteArray("overtype") << QByteArray("XY")
                                   << QByteArray("aXY\r\nd") << 3;
        // Only the "c" is left to overwrite before the break. The other two bytes are inserted, so
        // typing over a text does not join its lines.
        QTest::newRow("overtyping stops at the line's end")
            << two << 2 << 2 << QByteArray("overtype") << QByteArray("XYZ") << QByteArray("abXYZ\r\nd") << 5;
        // Only the selected "a" goes. Nothing behind the selection is overwritten on top of that.
        QTest::newRow("overtyping a selection replaces it")
            << two << 0 << 1 << QByteArray("overtype") << QByteArray("Q") << QByteArray("Qbc\r\nd") << 1;
        QTest::newRow("backspace takes a line break whole")
            << two << 5 << 5 << QByteArray("charLeft") << QByteArray() << QByteArray("abcd") << 3;
        QTest::newRow("delete takes a line break whole")
            << two << 3 << 3 << QByteArray("charRight") << QByteArray() << QByteArray("abcd") << 3;
        QTest::newRow("backspace at the start") << two << 0 << 0 << QByteArray("charLeft") << QByteArray() << two << 0;
        // With a selection the move is not used: just the "b" goes, and the "c" that Delete would
        // otherwise take stays.
        QTest::newRow("delete with a selection: the selection")
            << two << 1 << 2 << QByteArray("charRight") << QByteArray() << QByteArray("ac\r\nd") << 1;
        QTest::newRow("ctrl+backspace: the word before")
            << QByteArray("foo bar") << 7 << 7 << QByteArray("wordLeft") << QByteArray() << QByteArray("foo ") << 4;
        QTest::newRow("ctrl+delete: the word and its blank")
            << QByteArray("foo bar") << 0 << 0 << QByteArray("wordRight") << QByteArray() << QByteArray("bar") << 0;
        // The LF is completed to CR LF, so four bytes go in and the caret stands at 4, not at the
        // 3 that the length of the given bytes suggests.
        QTest::newRow("replaced selection, breaks normalised")
            << two << 0 << 3 << QByteArray("replace") << QByteArray("x\ny") << QByteArray("x\r\ny\r\nd") << 4;
    }

    // The names "type", "overtype" and "replace" pick their own calls; any other is taken as a
    // caret move and deletes up to that move's target. After each edit the selection must be
    // empty, with anchor and caret at the same place.
    void edits()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        QFETCH(QByteArray, edit);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, after);
        QFETCH(int, caretAfter);
        text::EditBuffer buffer;
        buffer.Document().Load(text.toStdString());
        buffer.Select(anchor, caret);
        if (edit == "type" || edit == "overtype")
            buffer.Type(bytes.toStdString(), edit == "overtype");
        else if (edit == "replace")
            buffer.ReplaceSelection(bytes.toStdString());
        else
            buffer.Delete(MoveNamed(edit));
        QCOMPARE(QByteArray::fromStdString(buffer.Document().Text()), after);
        QCOMPARE(buffer.Selected(), (text::Selection{caretAfter, caretAfter}));
    }

    void undoAndRedo()
    {
        text::EditBuffer buffer;
        // With no step to take, both return false and do not fail.
        QVERIFY(!buffer.Undo());
        QVERIFY(!buffer.Redo());
        buffer.Document().Load("ab");
        buffer.Select(0, 2);
        // The first key replaces the selected "ab" and still starts the run that "y" and "z" join,
        // so one Undo brings back the replaced text together with the selection 0..2.
        buffer.Type("x", false);
        buffer.Type("y", false);
        buffer.Type("z", false);
        QCOMPARE(buffer.Document().Text(), std::string("xyz"));
        // The typing run is one step; its undo gives the text and the selection back.
        QVERIFY(buffer.Undo());
        QCOMPARE(buffer.Document().Text(), std::string("ab"));
        QCOMPARE(buffer.Selected(), (text::Selection{0, 2}));
        QVERIFY(!buffer.History().CanUndo());
        QVERIFY(buffer.Redo());
        QCOMPARE(buffer.Document().Text(), std::string("xyz"));
        QCOMPARE(buffer.Selected(), (text::Selection{3, 3}));
    }

    void selectionMovesWithTheText()
    {
        text::EditBuffer buffer;
        buffer.Document().Load("abc defg");
        buffer.Select(4, 7);
        // One byte becomes three in front of the selection, so both its ends move by two and it
        // still holds "def".
        buffer.ReplaceBeside(0, 1, "XYZ");
        QCOMPARE(buffer.Selected(), (text::Selection{6, 9}));
        QCOMPARE(buffer.SelectedBytes(), std::string("def"));
        // An edit over the caret takes it to where the edit was.
        buffer.ReplaceBeside(8, 12, "");
        // The text was "XYZbc defg", 10 bytes long, so 8..12 is cut to 8..10. The caret at 9 lay
        // within it and goes to 8, while the anchor at 6 lies before it and stays.
        QCOMPARE(buffer.Selected(), (text::Selection{6, 8}));
        buffer.Document().Load("other");
        QCOMPARE(buffer.Selected(), (text::Selection{0, 0}));
    }

    void listenerHearsSelectionsAndTags()
    {
        text::EditBuffer buffer;
        Listener listener;
        buffer.SetListener(&listener);
        buffer.Document().Load("one\r\ntwo\r\nthree");
        QCOMPARE(listener.selections, 0);
        buffer.Select(1, 1);
        // Selecting the same place again is reported again, so a listener must not take a call to
        // mean that the selection differs.
        buffer.Select(1, 1);
        QCOMPARE(listener.selections, 2);
        // The key changes the text and moves the caret, but the listener hears of the selection
        // only once.
        buffer.Type("x", false);
        QCOMPARE(listener.selections, 3);
        // Moved with the text only: the document's observers hear of that.
        buffer.Document().Insert(0, "y");
        QCOMPARE(listener.selections, 3);

        // "yoxne", "two", "three": from the middle of the second line to the third's start.
        buffer.Select(8, 12);
        // The second line is at 7..10 and the third starts at 12. Both are tagged in full: the
        // second although the selection starts in its middle, and the third although the selection
        // only touches its start.
        buffer.TagSelectedLines(2);
        QCOMPARE(listener.tags, 1);
        // Position 6 is inside the break of the first line and belongs to that line, so it stays
        // untagged.
        QCOMPARE(int(buffer.TagAt(6)), 0);
        QCOMPARE(int(buffer.TagAt(7)), 2);
        QCOMPARE(int(buffer.TagAt(buffer.Document().Length())), 2);
        // Not an edit: no undo step, the text is not modified by it.
        QVERIFY(buffer.History().CanUndo());
        // The typing before has left the text modified, so the save point is needed first; only
        // then does the check show that tagging alone does not modify it.
        buffer.History().SetSavePoint();
        buffer.TagSelectedLines(0);
        QVERIFY(!buffer.History().Modified());
    }
};

QTEST_GUILESS_MAIN(TestEditBuffer)
#include "tst_text_edit_buffer.moc"
