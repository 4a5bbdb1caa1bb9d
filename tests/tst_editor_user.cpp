// A person at the editor with the mouse and the keys together: clicks, double and triple
// clicks, Shift+click, drags that select, and keys on wrapped lines, each row a
// script of steps and the text and selection it leaves.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethod>
#include <QMainWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

namespace {

// The text as a person reads it, line breaks as "\n", with the selection marked "[...]" or the
// caret as "|".
QString Marked(const TRichEdit& edit)
{
    // The selection is counted in bytes of this text, where a line break is the two bytes CR LF,
    // so the text stays a byte array until both marks are in.
    const QByteArray text = QByteArray::fromStdString(edit.GetTextBuf());
    const int from = edit.SelStart();
    const int to = from + edit.SelLength();
    // The mark at the far end goes in first, since putting in '[' first would shift `to` by one.
    // With "alpha beta" and a selection from 6 to 10 this gives "alpha beta]", then "alpha
    // [beta]". With nothing selected from equals to, and a lone "|" stands there.
    QByteArray marked = text.left(to) + (from == to ? "|" : "]") + text.mid(to);
    if (from != to)
        marked.insert(from, '[');
    // Breaks are shortened last, as the offsets above count both of their bytes. A mark that fell
    // between CR and LF would keep the pair from matching, so the row would fail with the stray CR
    // in its text. Latin-1 turns each byte into one character.
    return QString::fromLatin1(marked).replace("\r\n", "\n");
}

// Where a person points at a character: a quarter into its cell, or dx and dy cells further.
// The offset counts a line break as one character, as assistive technologies count.
QPoint PointAt(QWidget* editor, QWidget* surface, const QString& where)
{
    // "7" gives one part and "1:-0.1,0" gives two, the offset and the shift in cells.
    const QStringList parts = where.split(':');
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(editor);
    // The rectangle comes in screen coordinates, and its width is that of the character itself, so
    // for a tab a shift in cells is measured in the tab's own width.
    const QRect cell = a->textInterface()->characterRect(parts[0].toInt());
    // The left quarter is on the side of a character where a click puts the caret before it, so
    // "click@N" leaves the caret at N. Half the height keeps the point clear of the neighbouring
    // lines.
    qreal dx = 0.25, dy = 0.5;
    if (parts.size() > 1) {
        const QStringList d = parts[1].split(',');
        dx += d[0].toDouble();
        // value(1) yields an empty string when no dy is given, and that converts to 0, so
        // "offset:dx" alone works too.
        dy += d.value(1).toDouble();
    }
    // For "0:20,0" the point is 20.25 cells right of the first character's left edge, on the same
    // line; for "1:0,5" it is 5.5 line heights below the top of the character's line.
    const QPointF global = QPointF(cell.topLeft()) + QPointF(dx * cell.width(), dy * cell.height());
    return surface->mapFromGlobal(global.toPoint());
}

} // namespace

// Most tests open a document with Document(), play a script on it with Run() and then read the
// outcome from the editor, the status bar or the painted pixels. Run() sends keys to the editor
// widget and mouse events to its surface, at points PointAt() works out from the layout of that
// moment, so an offset in a step refers to the text as the steps before it left it. Qt Test calls
// init() and cleanup() around each data row, so no row inherits text, undo steps or word wrap from
// another.
class TestEditorUser : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedModal> modal;

private slots:
    void init()
    {
        // Made before the program starts and dropped after it has ended, so it is in place for the
        // whole of the program's run, start and end included.
        modal = std::make_unique<ScriptedModal>();
        StartProgramOnScreen();
    }

    void cleanup()
    {
        // The reverse of init(): the program must be gone before the object that stood by for its
        // dialogs.
        EndProgram();
        modal.reset();
    }

    // Steps: "click@N", "dclick@N", "sclick@N" (with Shift), "drag@N-M",
    // where N and M are "offset" or "offset:dx,dy"; "wrap" turns word wrap on; "'text'" is typed; anything else is a key as
    // QKeySequence spells it ("Ctrl+Shift+Left").
    void steps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("after");

        // Offset 7 is the "e" of "beta" (b is 6), and the point a quarter into it is nearer its
        // left edge, so the caret stands at 7.
        QTest::newRow("click puts the caret before the character") << "alpha beta"
                                                                   << "click@7"
                                                                   << "alpha b|eta";
        QTest::newRow("click past the line's end stands at its end") << "ab\ncd"
                                                                     << "click@0:20,0"
                                                                     << "ab|\ncd";
        QTest::newRow("click below the last line stands at the text's end") << "abc\nde"
                                                                            << "click@1:0,5"
                                                                            << "abc\nde|";
        // The row would also catch a control character put into the text by the key.
        QTest::newRow("Ctrl+Shift+Backspace does nothing") << "ab"
                                                           << "click@2 Ctrl+Shift+Backspace"
                                                           << "ab|";
        QTest::newRow("Ctrl+Return does nothing") << "ab"
                                                  << "click@1 Ctrl+Return"
                                                  << "a|b";
        QTest::newRow("double-click selects the word") << "alpha beta gamma"
                                                       << "dclick@7"
                                                       << "alpha [beta] gamma";
        QTest::newRow("double-click then type replaces the word") << "alpha beta gamma"
                                                                  << "dclick@7 'X'"
                                                                  << "alpha X| gamma";
        // The point is 5.25 cells right of the last letter's left edge, where there is no
        // character; the word that ends the line is taken.
        QTest::newRow("double-click past the line's end") << "alpha beta"
                                                          << "dclick@9:5,0"
                                                          << "alpha [beta]";
        QTest::newRow("double-click on a sign") << "alpha, beta"
                                                << "dclick@5"
                                                << "alpha[,] beta";
        QTest::newRow("double-click in a word with digits") << "ab12cd ef"
                                                            << "dclick@3"
                                                            << "[ab12cd] ef";
        QTest::newRow("double-click an underscore word") << "a_b c"
                                                         << "dclick@1"
                                                         << "[a_b] c";
        // The drag ends 5.25 cells right of the last "a" of "alpha", in the empty part of the
        // line. The selection stops at the line's end and leaves the break out.
        QTest::newRow("drag past the line's end") << "alpha\nbeta"
                                                  << "drag@1-4:5,0"
                                                  << "a[lpha]\nbeta";
        QTest::newRow("Shift+click extends from the caret") << "alpha beta gamma"
                                                            << "click@2 sclick@8"
                                                            << "al[pha be]ta gamma";
        QTest::newRow("Shift+click before the caret") << "alpha beta gamma"
                                                      << "click@8 sclick@2"
                                                      << "al[pha be]ta gamma";
        // The double-click takes 0 to 5. Offset 12 lies in "gamma", which runs from 11 to 16: 11
        // is one away and 16 is four away, so the selection ends at 11, before the word.
        QTest::newRow("Shift+click after a double-click extends to the nearer word edge") << "alpha beta gamma"
                                                                                          << "dclick@1 sclick@12"
                                                                                          << "[alpha beta ]gamma";
        // The same word as in the row above, but 15 is one away from its end at 16 and four from
        // its start at 11, so the whole word comes in.
        QTest::newRow("Shift+click after a double-click takes the whole word") << "alpha beta gamma"
                                                                               << "dclick@1 sclick@15"
                                                                               << "[alpha beta gamma]";
        // The anchor changes sides: "gamma" stays selected whole, so the fixed end is now 16, and
        // the moving end goes from 7 to the nearer edge of "beta", 6.
        QTest::newRow("Shift+click before a double-clicked word") << "alpha beta gamma"
                                                                  << "dclick@12 sclick@7"
                                                                  << "alpha [beta gamma]";
        // The plain click in between ends the selecting by words: the anchor is 3 and the end is
        // exactly 12, in the middle of "gamma".
        QTest::newRow("Shift+click after a click extends by characters") << "alpha beta gamma"
                                                                         << "dclick@1 click@3 sclick@12"
                                                                         << "alp[ha beta g]amma";
        // The anchor stays at the click's 1 and not at the 2 that Shift+Right reached, so the
        // selection is 1 to 6.
        QTest::newRow("Shift+click after a Shift+Right") << "alpha beta"
                                                         << "click@1 Shift+Right sclick@6"
                                                         << "a[lpha ]beta";
        // 0.25 less 0.1 puts the point at 0.15 of the tab's width; the next row's 0.75 is beyond
        // the middle. The two together fix the turning point between them.
        QTest::newRow("click on a tab's left half stands before it") << "a\tb"
                                                                     << "click@1:-0.1,0"
                                                                     << "a|\tb";
        QTest::newRow("click on a tab's right half stands after it") << "a\tb"
                                                                     << "click@1:0.5,0"
                                                                     << "a\t|b";
        // Seven letters fill columns 0 to 6, so the tab has only column 7 left before the stop at
        // 8. The click at 0.75 of that single column lands after it.
        QTest::newRow("a tab one column before its stop is one column wide") << "abcdefg\tb"
                                                                             << "click@7:0.5,0"
                                                                             << "abcdefg\t|b";
        QTest::newRow("drag selects") << "alpha beta gamma"
                                      << "drag@1-8"
                                      << "a[lpha be]ta gamma";
        QTest::newRow("drag backwards selects") << "alpha beta gamma"
                                                << "drag@8-1"
                                                << "a[lpha be]ta gamma";
        // A break counts as one here: "f" is offset 7, after "ab", a break, "cd", a break and "e".
        QTest::newRow("drag over lines") << "ab\ncd\nef"
                                         << "drag@1-7"
                                         << "a[b\ncd\ne]f";
        // The press falls inside the selected 1 to 8, and still the caret goes to 4 with nothing
        // selected and no text moved.
        QTest::newRow("click in the selection drops it") << "alpha beta gamma"
                                                         << "drag@1-8 click@4"
                                                         << "alph|a beta gamma";
        QTest::newRow("Shift+End after a click") << "ab\ncd"
                                                 << "click@4 Shift+End"
                                                 << "ab\nc[d]";
        // The blank after "two" goes with the word, so the caret ends up directly before "three".
        QTest::newRow("Ctrl+Delete takes to the next word") << "one two three"
                                                            << "click@4 Ctrl+Del"
                                                            << "one |three";
        QTest::newRow("Ctrl+Backspace at a line's start joins the lines") << "one\ntwo"
                                                                          << "click@4 Ctrl+Backspace"
                                                                          << "one|two";
        // Offset 3 is the line break itself, so the click points at the place just after "one".
        QTest::newRow("Ctrl+Delete at a line's end joins the lines") << "one\ntwo"
                                                                     << "click@3 Ctrl+Del"
                                                                     << "one|two";
        // The double-click takes "alpha" without the blank behind it. The cut leaves " beta", and
        // the paste at its end gives " betaalpha".
        QTest::newRow("Shift+Delete cuts, Shift+Insert pastes") << "alpha beta"
                                                                << "dclick@1 Shift+Del End Shift+Ins"
                                                                << " betaalpha|";
        QTest::newRow("Ctrl+Insert copies") << "alpha beta"
                                            << "dclick@1 Ctrl+Ins End Ctrl+V"
                                            << "alpha betaalpha|";
        QTest::newRow("Shift+Left from a click") << "alpha"
                                                 << "click@3 Shift+Left Shift+Left"
                                                 << "a[lp]ha";
        // The caret has to stop at column 2 on "ab", but the column aimed for stays 4, and the
        // next Down reaches it.
        QTest::newRow("Up and Down keep the column over a short line") << "abcdef\nab\nabcdef"
                                                                       << "click@4 Down Down"
                                                                       << "abcdef\nab\nabcd|ef";
        // Expected: the column typing left. Buggy: the column of the Down before the typing.
        QTest::newRow("Up after typing keeps the typed column") << "abcdefgh\nabcdefgh\nabcdefgh"
                                                                << "Ctrl+Home Down 'XYZ' Up"
                                                                << "abc|defgh\nXYZabcdefgh\nabcdefgh";
        // Down comes to column 4 of the second line, and Backspace removes the "d" and leaves
        // column 3. An edit sets the column anew, so the last Down goes to 3 and not to 4.
        QTest::newRow("Down after a Backspace keeps its column") << "abcdefgh\nabcdefgh\nabcdefgh"
                                                                 << "click@4 Down Backspace Down"
                                                                 << "abcdefgh\nabcefgh\nabc|defgh";
        QTest::newRow("Page Up on the first line stays") << "abc\nd"
                                                         << "click@2 PgUp"
                                                         << "ab|c\nd";
        QTest::newRow("Page Down on the last line stays") << "abc\ndef"
                                                          << "click@5 PgDown"
                                                          << "abc\nd|ef";
        // The click is at column 4 of the second line. Up can only reach column 2, the end of
        // "ab", and typing must go there, not to the column remembered.
        QTest::newRow("typing after Up on a short line") << "ab\nabcdef"
                                                         << "click@7 Up 'X'"
                                                         << "abX|\nabcdef";
        // "X" replaces the "b"; "Y" and "Z" then find the line's end and are inserted, so the
        // lines do not run together.
        QTest::newRow("Insert overwrites a CR LF not") << "ab\ncd"
                                                       << "click@1 Insert 'XYZ'"
                                                       << "aXYZ|\ncd";
        // Return replaces no character even in overwrite mode: the "c" after the caret stays.
        QTest::newRow("Enter in overwrite mode splits the line") << "abcd"
                                                                 << "click@2 Insert Return"
                                                                 << "ab\n|cd";
        // After the typing the text is "axyb", and offset 4 is its end. The undo still takes both
        // letters as one step and brings the caret back to 1, where the typing began.
        QTest::newRow("Ctrl+Z after a click undoes the typing") << "ab"
                                                                << "click@1 'xy' click@4 Ctrl+Z"
                                                                << "a|b";
        QTest::newRow("Ctrl+Shift+Z redoes") << "ab"
                                             << "click@1 'xy' Ctrl+Z Ctrl+Shift+Z"
                                             << "axy|b";
        QTest::newRow("Ctrl+Y redoes") << "ab"
                                       << "click@1 'xy' Ctrl+Z Ctrl+Y"
                                       << "axy|b";
        QTest::newRow("redo, then undo again") << "ab"
                                               << "click@1 'xy' Ctrl+Z Ctrl+Y Ctrl+Z"
                                               << "a|b";
        // Typing "z" drops the undone "xy", so Ctrl+Y has nothing to bring back.
        QTest::newRow("an edit after an undo leaves nothing to redo") << "ab"
                                                                      << "click@1 'xy' Ctrl+Z 'z' Ctrl+Y"
                                                                      << "az|b";
        // Undo takes back the Return alone; the "x" typed before it belongs to an earlier step.
        QTest::newRow("Enter ends the typing run") << "ab"
                                                   << "click@1 'x' Return Ctrl+Z"
                                                   << "ax|b";
        QTest::newRow("each Enter is a step") << "ab"
                                              << "click@1 Return Return Ctrl+Z"
                                              << "a\n|b";
        // One undo removes the tab and the "y" together but keeps the "x": the tab closes the run
        // before it and opens the one that "y" joins.
        QTest::newRow("a tab starts a typing run") << "ab"
                                                   << "click@1 'x' Tab 'y' Ctrl+Z"
                                                   << "ax|b";
        // The one step has to hold the overwritten "bcd" as well as the "XYZ", to put the old
        // letters back.
        QTest::newRow("overwriting is one undo step") << "abcdef"
                                                      << "click@1 Insert 'XYZ' Ctrl+Z"
                                                      << "a|bcdef";
        QTest::newRow("undo after Enter") << "ab"
                                          << "click@1 Return Ctrl+Z"
                                          << "a|b";
        // Home goes to column 0, not to the first character after the indent.
        QTest::newRow("Home on the second line") << "ab\n  cd"
                                                 << "click@6 Home"
                                                 << "ab\n|  cd";
        QTest::newRow("Ctrl+Right from inside a word") << "alpha beta"
                                                       << "click@2 Ctrl+Right"
                                                       << "alpha |beta";
        QTest::newRow("Ctrl+Left from inside a word") << "alpha beta"
                                                      << "click@8 Ctrl+Left"
                                                      << "alpha |beta";
        // Wrapped, a run of 30 letters fits the first screen line and 200 more break anywhere.
        const QString a30(30, 'a'), b200(200, 'b');
        // The blank is at offset 30 and the first "b" at 31. The line breaks at the blank, so the
        // second screen line starts at 31.
        const QString wrapped = a30 + ' ' + b200;
        // End stops at 30. Position 31, after the blank, is already the start of the next screen
        // line.
        QTest::newRow("wrapped: End stops before the blank that ends the screen line")
            << wrapped << "wrap click@3 End" << a30 + "| " + b200;
        // Column 3 of the second screen line is offset 31 + 3 = 34, three letters into the run of
        // "b".
        QTest::newRow("wrapped: Down goes to the next screen line")
            << wrapped << "wrap click@3 Down" << a30 + " bbb|" + b200.mid(3);
        QTest::newRow("wrapped: Down then Up comes back") << wrapped << "wrap click@3 Down Up"
                                                          << "aaa|" + a30.mid(3) + ' ' + b200;
        QTest::newRow("wrapped: Home on the second screen line")
            << wrapped << "wrap click@3 Down Right Home" << a30 + " |" + b200;
        // From 0 to 31, so the blank that ends the first screen line is part of the selection.
        QTest::newRow("wrapped: Shift+Down selects a screen line")
            << wrapped << "wrap click@0 Shift+Down" << '[' + a30 + " ]" + b200;
        QTest::newRow("wrapped: typing at the second screen line's start")
            << wrapped << "wrap click@3 Down Home 'X'" << a30 + " X|" + b200;
        QTest::newRow("Shift+Right extends a drag from its end") << "alpha beta gamma"
                                                                 << "drag@1-8 Shift+Right"
                                                                 << "a[lpha bet]a gamma";
        // The drag ran from 8 to 1, so the caret is at the left end and Shift+Left moves it on to
        // 0; the anchor stays at 8. In the next row Shift+Right moves the same end to 2.
        QTest::newRow("Shift+Left extends a backward drag from its start") << "alpha beta gamma"
                                                                           << "drag@8-1 Shift+Left"
                                                                           << "[alpha be]ta gamma";
        QTest::newRow("Shift+Right shrinks a backward drag") << "alpha beta gamma"
                                                             << "drag@8-1 Shift+Right"
                                                             << "al[pha be]ta gamma";
        // The anchor is 8, where the drag began, not the left end of the selection, so the new
        // selection runs to the other side, from 8 to 12.
        QTest::newRow("Shift+click after a backward drag keeps the drag's anchor") << "alpha beta gamma"
                                                                                   << "drag@8-1 sclick@12"
                                                                                   << "alpha be[ta g]amma";
        QTest::newRow("Shift+Right after a double-click") << "alpha beta gamma"
                                                          << "dclick@7 Shift+Right"
                                                          << "alpha [beta ]gamma";
        // A double-click leaves the caret at the word's end, 10, and the anchor at 6, so
        // Shift+Left gives up the last letter.
        QTest::newRow("Shift+Left after a double-click") << "alpha beta gamma"
                                                         << "dclick@7 Shift+Left"
                                                         << "alpha [bet]a gamma";
        // Left drops the selection and stands at its start, 6; it does not step one character back
        // from the caret at 10.
        QTest::newRow("Left after a double-click goes to the word's start") << "alpha beta gamma"
                                                                            << "dclick@7 Left"
                                                                            << "alpha |beta gamma";
        QTest::newRow("Right after a double-click goes to the word's end") << "alpha beta gamma"
                                                                           << "dclick@7 Right"
                                                                           << "alpha beta| gamma";
        QTest::newRow("Ctrl+Right after a double-click") << "alpha beta gamma"
                                                         << "dclick@7 Ctrl+Right"
                                                         << "alpha beta |gamma";
        // The anchor stays at 3 while the other end moves from 8 across it to 1, so 1 to 3 is
        // left.
        QTest::newRow("a second Shift+click moves the same end") << "alpha beta gamma"
                                                                 << "click@3 sclick@8 sclick@1"
                                                                 << "a[lp]ha beta gamma";
        QTest::newRow("Delete takes a double-clicked word") << "alpha beta gamma"
                                                            << "dclick@7 Delete"
                                                            << "alpha | gamma";
        // A sign is a stop of its own: the first Ctrl+Right stands before the ".", the second
        // after it.
        QTest::newRow("Ctrl+Right over signs") << "a.b"
                                               << "click@0 Ctrl+Right Ctrl+Right"
                                               << "a.|b";
    }

    void steps()
    {
        QFETCH(QString, text);
        QFETCH(QString, steps);
        QFETCH(QString, after);

        TfrmEdit* w = Document(text);
        Run(w, steps);
        QCOMPARE(Marked(*w->Editor), after);
        // A script must also leave no dialog texts behind, so a row with the right text still
        // fails if something was reported on the way.
        QCOMPARE(modal->Texts(), std::vector<std::string>{});
    }

    // Expected: after each script the caret's screen line is among the lines in view.
    void caretInSight_data()
    {
        QTest::addColumn<QString>("steps");

        QTest::newRow("Ctrl+End") << "Ctrl+End";
        QTest::newRow("Ctrl+End, then Ctrl+Home") << "Ctrl+End Ctrl+Home";
        QTest::newRow("wrapped, Ctrl+End") << "wrap Ctrl+End";
        QTest::newRow("wrapped, Page Down twice") << "wrap PgDown PgDown";
        QTest::newRow("wrapped, typing at the end") << "wrap Ctrl+End 'x' Return 'y'";
        QTest::newRow("wrapped, Ctrl+End, Up") << "wrap Ctrl+End Up Up Up";
        QTest::newRow("Ctrl+End, then word wrap on") << "Ctrl+End wrap";
        // The menu command switches word wrap over, so the second "wrap" turns it off again. The
        // caret's line number drops with the wrapped lines gone, and the view has to follow.
        QTest::newRow("wrapped, Ctrl+End, then word wrap off") << "wrap Ctrl+End wrap";
    }

    void caretInSight()
    {
        QFETCH(QString, steps);

        QString text;
        for (int i = 0; i < 200; ++i)
            text += QString("line %1 ").arg(i) + QString(" word").repeated(25) + '\n';
        TfrmEdit* w = Document(text);
        Run(w, steps);
        // Counted in screen lines, as the view's first line is, so the two can be compared with
        // word wrap on as well as off.
        const int caretLine = w->Editor->LineFromChar(w->Editor->SelStart());
        const widgets::ShownLines shown = widgets::ShownLinesOf(*w->Editor);
        QVERIFY2(caretLine >= shown.first && caretLine < shown.first + shown.room,
                 qPrintable(QString("caret on screen line %1, lines %2 to %3 in view")
                                .arg(caretLine)
                                .arg(shown.first)
                                .arg(shown.first + shown.room - 1)));
    }

    // The input method hears of each caret move and edit, to move its window with the caret.
    void inputMethodFollowsTheCaret()
    {
        TfrmEdit* w = Document("hello world\nsecond");
        QWidget* editor = widgets::EditorOf(*w->Editor);
        // The input method hears from the focus object of the focus window.
        QVERIFY(QTest::qWaitForWindowActive(editor->window()));
        QCOMPARE(QGuiApplication::focusObject(), editor);
        QSignalSpy moved(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged);
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE_GE(moved.count(), 1);
        // Emptied, so that the signals of the Down key cannot count towards those of the typing.
        moved.clear();
        QTest::keyClicks(editor, "xy");
        // At least one for each of the two letters; more are allowed, since one edit may report
        // the rectangle more than once.
        QCOMPARE_GE(moved.count(), 2);
    }

    // Expected: the selection is painted while its editor has the focus and hidden while
    // another document's editor has it.
    void selectionShownOnlyWithTheFocus()
    {
        TfrmEdit* first = Document("alpha beta");
        widgets::Select(*first->Editor, 0, 5);
        QWidget* editor = widgets::EditorOf(*first->Editor);
        // A widget has the keyboard focus only while its window is active, so hasFocus() below
        // could fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(editor->window()));
        editor->setFocus();
        QVERIFY(editor->hasFocus());
        QVERIFY(HighlightPixels(*first->Editor) > 0);

        TfrmEdit* second = Document("other");
        QVERIFY(widgets::EditorOf(*second->Editor)->hasFocus());
        // The first editor is grabbed though another document has the focus: grab() paints the
        // widget afresh and does not depend on what covers it on the screen.
        QCOMPARE(HighlightPixels(*first->Editor), 0);
        // The selection itself is kept and only its painting is left out, so it can show again
        // when the focus returns.
        QCOMPARE(first->Editor->SelLength(), 5);

        editor->setFocus();
        QVERIFY(HighlightPixels(*first->Editor) > 0);
    }

    // Expected: the match Find Next selects is painted while the document's own Find or Replace
    // dialog has the focus, and hidden while another document's has it. Buggy: hidden.
    void selectionShownWhileItsFindDialogHasTheFocus_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Find") << false;
        QTest::newRow("Replace") << true;
    }
    void selectionShownWhileItsFindDialogHasTheFocus()
    {
        QFETCH(bool, replace);
        // Each document has a dialog of its own, all of them windows of the frame: the one that
        // opens is the one not shown before.
        const auto openDialog = [replace](TfrmEdit* w, const QWidget* before) {
            replace ? w->MenuReplaceClick(nullptr) : w->MenuFindClick(nullptr);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top != before &&
                    top->objectName() == (replace ? "ReplaceDialog" : "FindDialog")) {
                    // Made active explicitly, since the callers go on to wait for the dialog to be
                    // the active window.
                    QApplication::setActiveWindow(top);
                    return top;
                }
            // The cast gives this return the same type as the one in the loop, which a lambda with
            // a deduced return type needs.
            return static_cast<QWidget*>(nullptr);
        };
        TfrmEdit* first = Document("alpha beta");
        widgets::Select(*first->Editor, 0, 5);
        QWidget* dialog = openDialog(first, nullptr);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // With the focus inside the dialog, the highlight counted next cannot come from the editor
        // having the focus itself.
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(HighlightPixels(*first->Editor) > 0);

        TfrmEdit* second = Document("other");
        widgets::Select(*second->Editor, 0, 3);
        // The first dialog may still be open under the same object name; passing it as `before`
        // keeps it from being found again.
        QWidget* other = openDialog(second, dialog);
        QVERIFY(other && other != dialog);
        QVERIFY(QTest::qWaitForWindowActive(other));
        QCOMPARE(HighlightPixels(*first->Editor), 0);
        QVERIFY(HighlightPixels(*second->Editor) > 0);
    }

    // Expected: a byte without a glyph leaves a mark in its cell; a blank leaves none.
    void controlBytesLeaveAMark_data()
    {
        QTest::addColumn<QByteArray>("byte");
        QTest::addColumn<bool>("marked");

        // The cast matters where char is signed: '\x81' would otherwise be widened to a negative
        // int and the row be named 0xFFFFFF81.
        for (const char b : {'\x01', '\x1F', '\x7F', '\x81', '\x8D', '\x8F', '\x90', '\x9D'})
            QTest::addRow("0x%02X", static_cast<unsigned char>(b)) << QByteArray(1, b) << true;
        QTest::newRow("a blank") << QByteArray(" ") << false;
    }

    void controlBytesLeaveAMark()
    {
        QFETCH(QByteArray, byte);
        QFETCH(bool, marked);

        // Opened empty and filled on the next line, because Document() converts a QString to
        // UTF-8, which would make two bytes of 0x81. The std::string carries the one byte as it
        // is.
        TfrmEdit* w = Document(QString());
        widgets::SetText(*w->Editor, "a" + byte.toStdString() + "b");
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        // Offset 1 is the byte under test, between "a" and "b".
        const QRect cell = QAccessible::queryAccessibleInterface(editor)->textInterface()->characterRect(1);
        const QImage image = surface->grab().toImage();
        const QRgb base = surface->palette().color(QPalette::Base).rgb();
        int inked = 0;
        const QRect area(surface->mapFromGlobal(cell.topLeft()), cell.size());
        // bottom() and right() of a QRect are its last row and column, not one beyond, hence <=.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                inked += image.pixel(x, y) != base;
        QCOMPARE(inked > 0, marked);
    }

    // End on a screen line broken inside a word goes to the break, the position the next line
    // starts at; the caret stays at the end of its own line, as a person sees it: drawn there,
    // the input method's window put there, the status bar counting that line, and Home goes
    // back to its start.
    void endOfAWordBrokenAnywhere()
    {
        QStyleHints* hints = QGuiApplication::styleHints();
        // The guard keeps the old flash time and restores it on each way out, as a failing QVERIFY
        // or QCOMPARE returns from the middle of the test. The setting belongs to the application
        // and would otherwise reach the tests after this one.
        const auto blinking =
            qScopeGuard([hints, flash = hints->cursorFlashTime()] { hints->setCursorFlashTime(flash); });
        // A blinking caret could be in its dark phase when the surface is grabbed, and the ink
        // counts below would then mean nothing.
        hints->setCursorFlashTime(0);
        // With no blank among the 300 letters, the line can break only inside the word.
        TfrmEdit* w = Document(QString(300, 'b'));
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        QVERIFY(QTest::qWaitForWindowActive(editor->window()));
        Run(w, "wrap click@3 End");
        const int second = w->Editor->LineIndex(1);
        QCOMPARE(widgets::ScreenLineAt(*w->Editor, second).start, second);
        // The caret's offset is the same number as the start of the second screen line, so it
        // cannot tell on which line the caret stands. The checks from here on ask that of the
        // status bar, the input method and the pixels.
        QCOMPARE(w->Editor->SelStart(), second);
        const std::string endOfFirst = "Line 1    Col " + std::to_string(second + 1);
        QCOMPARE(frmMain->StatusBar->Panels(0)->Text(), endOfFirst);

        // In global coordinates: the caret's rectangle after the last character of the first line.
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(editor)->textInterface();
        const QRect last = text->characterRect(second - 1);
        const QRect caret = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The input method's rectangle is in the editor's own coordinates, while characterRect()
        // answers in the screen's.
        const QRect shownAt(editor->mapToGlobal(caret.topLeft()), caret.size());
        // right() is the last column inside the character, so the caret is expected at right() +
        // 1. One pixel of difference is allowed each way.
        QVERIFY2(std::abs(shownAt.top() - last.top()) <= 1 && std::abs(shownAt.left() - last.right() - 1) <= 1,
                 qPrintable(QString("caret at %1,%2; the first line's last character ends at %3,%4")
                                .arg(shownAt.left())
                                .arg(shownAt.top())
                                .arg(last.right() + 1)
                                .arg(last.top())));
        // Kept in surface coordinates so that the same spot can be counted again once the caret
        // has left it.
        const QRect onSurface(surface->mapFromGlobal(shownAt.topLeft()), shownAt.size());
        const int drawn = InkPixels(*w->Editor, onSurface);

        // A second End must not go on to the end of the next screen line, though the offset is
        // that line's start.
        Run(w, "End");
        QCOMPARE(w->Editor->SelStart(), second);
        QCOMPARE(frmMain->StatusBar->Panels(0)->Text(), endOfFirst);
        QCOMPARE(editor->inputMethodQuery(Qt::ImCursorRectangle).toRect(), caret);
        Run(w, "Home");
        QCOMPARE(w->Editor->SelStart(), 0);
        QCOMPARE(frmMain->StatusBar->Panels(0)->Text(), std::string("Line 1    Col 1"));
        // The caret gone from there leaves fewer pixels of ink.
        QCOMPARE_GT(drawn, InkPixels(*w->Editor, onSurface));
    }

private:
    TfrmEdit* Document(const QString& text)
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::SetText(*w->Editor, text.toStdString());
        // Moves the focus away from the document that had it, which the tests with two documents
        // rely on.
        widgets::EditorOf(*w->Editor)->setFocus();
        return w;
    }

    // How many pixels within area of the editor's surface have the text's colour.
    static int InkPixels(const TRichEdit& edit, const QRect& area)
    {
        // The area is in the surface's coordinates and is used directly to index the image, so it
        // has to lie within the surface, and one widget unit has to be one pixel.
        QWidget* surface = widgets::EditorSurfaceOf(edit);
        const QImage image = surface->grab().toImage();
        const QRgb ink = surface->palette().color(QPalette::Text).rgb();
        int count = 0;
        // Only pixels of exactly the text's colour count; smoothed edges of letters do not. The
        // result serves for comparing two paintings of the same area, not as a measure by itself.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixel(x, y) == ink;
        return count;
    }

    // How many pixels of the editor's surface have the selection's colour, as an active or an
    // inactive window paints it.
    static int HighlightPixels(const TRichEdit& edit)
    {
        QWidget* surface = widgets::EditorSurfaceOf(edit);
        const QImage image = surface->grab().toImage();
        // Both colours are looked for, so a count of 0 means that the selection is painted in
        // neither state. Where the two are equal, a pixel still counts once.
        const QRgb active = surface->palette().color(QPalette::Active, QPalette::Highlight).rgb();
        const QRgb inactive = surface->palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == active || image.pixel(x, y) == inactive;
        return count;
    }

    // Runs the steps of a script on the document's editor.
    void Run(TfrmEdit* w, const QString& steps)
    {
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        // Steps are parted at blanks, so typed text cannot contain one.
        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            // Without an "@" the index is -1: left(-1) then gives the whole step as kind, which
            // matches no mouse step, so a key name such as "End" comes through to the last branch.
            const qsizetype at = step.indexOf('@');
            const QString kind = step.left(at);
            const QString where = step.mid(at + 1);
            // Looked at before the mouse steps, so a quoted text is typed as it is, whatever it
            // contains. 'XYZ' loses its two quotes and goes in as three key clicks.
            if (step.startsWith('\'')) {
                QTest::keyClicks(editor, step.mid(1, step.size() - 2));
            } else if (step == "wrap") {
                w->MenuWordWrapClick(nullptr);
            } else if (kind == "click") {
                QTest::mouseClick(surface, Qt::LeftButton, {}, PointAt(editor, surface, where));
            } else if (kind == "sclick") {
                QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, PointAt(editor, surface, where));
            } else if (kind == "dclick") {
                QTest::mouseDClick(surface, Qt::LeftButton, {}, PointAt(editor, surface, where));
            } else if (kind == "drag") {
                // The ends are parted at "-", so a negative shift such as "1:-0.1,0" can be used
                // in a click but not in a drag.
                const QStringList ends = where.split('-');
                // Both points are worked out before the press, so scrolling or selecting during
                // the drag cannot move the target.
                const QPoint from = PointAt(editor, surface, ends[0]);
                const QPoint to = PointAt(editor, surface, ends[1]);
                QTest::mousePress(surface, Qt::LeftButton, {}, from);
                // By way of the middle, so that the editor gets two moves with the button held and
                // has to extend the selection it has already begun.
                QTest::mouseMove(surface, (from + to) / 2);
                QTest::mouseMove(surface, to);
                QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
            } else {
                // Only the first chord of the sequence is used, with its modifiers:
                // "Ctrl+Shift+Left" becomes the key Left with Ctrl and Shift. A name that
                // QKeySequence does not know ends the script with that step in the message.
                const QKeyCombination key = QKeySequence::fromString(step)[0];
                QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(step));
                QTest::keyClick(editor, key.key(), key.keyboardModifiers());
            }
        }
    }
};

QTEST_MAIN(TestEditorUser)
#include "tst_editor_user.moc"
