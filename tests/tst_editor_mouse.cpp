// A person at the editor with the mouse and the keys together: clicks, double and triple
// clicks, Shift+click, drags that select, and keys after them, each row a script of steps and
// the text and selection it leaves; clicks with the times a window system gives them.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "testsupport/EditorSteps.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QMainWindow>
#include <QTest>

namespace {

// The text as a person reads it, line breaks as "\n", with the selection marked "[...]" or the
// caret as "|".
QString Marked(const TRichEdit& edit)
{
    // SelStart and SelLength count bytes of this text, where a line break is CR and LF and so
    // counts as two. The text therefore stays as bytes with its CR LF until both marks are in
    // place.
    const QByteArray text = QByteArray::fromStdString(edit.GetTextBuf());
    const int from = edit.SelStart();
    const int to = from + edit.SelLength();
    // The mark at the later end goes in first, so that from still points at the right byte when
    // the opening mark follows. For "alpha beta gamma" with 6 to 10 selected, "]" goes in at 10
    // and then "[" at 6, giving "alpha [beta] gamma". In the other order the closing mark would
    // land one byte early.
    QByteArray marked = text.left(to) + (from == to ? "|" : "]") + text.mid(to);
    if (from != to)
        marked.insert(from, '[');
    // Breaks are shortened last, since doing it sooner would shift the offsets. A caret standing
    // between a CR and its LF keeps that pair from matching, so the comparison fails instead of
    // hiding it.
    return QString::fromLatin1(marked).replace("\r\n", "\n");
}

// The left button's events, at the time given as a window system stamps them.
void SendMouse(QWidget* surface, QEvent::Type type, QPoint at, quint64 time)
{
    // In a move no button changes state, so the event names none as its cause and reports the left
    // one as held. In a release it is the reverse: left is the cause and is no longer among the
    // held ones.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, surface->mapToGlobal(at), button, held, {});
    event.setTimestamp(time);
    // The event goes straight to the widget, past the step where Qt itself turns two quick presses
    // into a double click. A caller that wants a double click has to send that event too.
    QApplication::sendEvent(surface, &event);
}

// Three clicks at one point, the third pressed at time third and held down.
void ThreeClicksHeld(QWidget* surface, QPoint at, quint64 third)
{
    // The second press and its double-click event share the time 3, and the third press arrives as
    // a plain press. What tells a triple click from a new single click is then the distance from 3
    // to third, as the point stays the same.
    const std::pair<QEvent::Type, quint64> clicks[] = {
        {QEvent::MouseButtonPress, 1},    {QEvent::MouseButtonRelease, 2}, {QEvent::MouseButtonPress, 3},
        {QEvent::MouseButtonDblClick, 3}, {QEvent::MouseButtonRelease, 4}, {QEvent::MouseButtonPress, third},
    };
    // The list ends on a press, so the caller owes the release; between the two it can send moves
    // that drag with the third click held.
    for (const auto& [type, time] : clicks)
        SendMouse(surface, type, at, time);
}

} // namespace

// Drives the editor through real widget events and checks the selection it is left with. The steps
// test hands scripts to RunSteps and compares the whole marked text, while the mouse test builds
// its events itself, with offsets and timestamps, and compares start and length. The last test
// drags beyond the view, where scrolling has to go on by itself. The program is started before and
// ended after each row, so a row has to set up its own document and caret.
class TestEditorMouse : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedModal> modal;

private slots:
    void init()
    {
        // The modal is made before the program starts and outlives it in cleanup, so it is there
        // for the program's whole run. Keep the two orders mirrored.
        modal = std::make_unique<ScriptedModal>();
        StartProgramOnScreen();
    }

    void cleanup()
    {
        EndProgram();
        modal.reset();
    }

    // Each row's steps as RunSteps reads them.
    void steps_data()
    {
        // In text and after, a line break is "\n" and counts as one in the offsets of steps: in
        // "ab\ncd", click@4 stands before the d. This differs from the mouse test, whose offsets
        // count a break as two.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("after");

        QTest::newRow("click puts the caret before the character") << "alpha beta"
                                                                   << "click@7"
                                                                   << "alpha b|eta";
        // The pair after the colon shifts the click away from the character: 20,0 moves it far to
        // the right on the same line, and 0,5 in the next row moves it below the last line.
        QTest::newRow("click past the line's end stands at its end") << "ab\ncd"
                                                                     << "click@0:20,0"
                                                                     << "ab|\ncd";
        QTest::newRow("click below the last line stands at the text's end") << "abc\nde"
                                                                            << "click@1:0,5"
                                                                            << "abc\nde|";
        // The caret stands behind both letters, so a deletion to the left would show in the
        // result.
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
        QTest::newRow("double-click past the line's end") << "alpha beta"
                                                          << "dclick@9:5,0"
                                                          << "alpha [beta]";
        // A sign is a unit of its own: the comma at 5 is taken without the word before it or the
        // blank after it. Digits and underscores, in the two rows below, belong to the word.
        QTest::newRow("double-click on a sign") << "alpha, beta"
                                                << "dclick@5"
                                                << "alpha[,] beta";
        QTest::newRow("double-click in a word with digits") << "ab12cd ef"
                                                            << "dclick@3"
                                                            << "[ab12cd] ef";
        QTest::newRow("double-click an underscore word") << "a_b c"
                                                         << "dclick@1"
                                                         << "[a_b] c";
        QTest::newRow("drag past the line's end") << "alpha\nbeta"
                                                  << "drag@1-4:5,0"
                                                  << "a[lpha]\nbeta";
        QTest::newRow("Shift+click extends from the caret") << "alpha beta gamma"
                                                            << "click@2 sclick@8"
                                                            << "al[pha be]ta gamma";
        QTest::newRow("Shift+click before the caret") << "alpha beta gamma"
                                                      << "click@8 sclick@2"
                                                      << "al[pha be]ta gamma";
        // After a double click the selection grows by words, and the edge nearer to the click
        // wins. The word gamma runs from 11 to 16; a click at 12 is one from its start and four
        // from its end, so the selection ends at 11. The next row clicks at 15, nearer to 16, and
        // takes the word whole.
        QTest::newRow("Shift+click after a double-click extends to the nearer word edge") << "alpha beta gamma"
                                                                                          << "dclick@1 sclick@12"
                                                                                          << "[alpha beta ]gamma";
        QTest::newRow("Shift+click after a double-click takes the whole word") << "alpha beta gamma"
                                                                               << "dclick@1 sclick@15"
                                                                               << "[alpha beta gamma]";
        // Going backwards, the double-clicked word stays selected as a whole: its far end, 16,
        // becomes the fixed end, and the click at 7 snaps to 6, the start of beta.
        QTest::newRow("Shift+click before a double-clicked word") << "alpha beta gamma"
                                                                  << "dclick@12 sclick@7"
                                                                  << "alpha [beta gamma]";
        // The plain click at 3 ends the growing by words that the double click began, so the
        // Shift+click at 12 stops inside gamma instead of snapping to 11.
        QTest::newRow("Shift+click after a click extends by characters") << "alpha beta gamma"
                                                                         << "dclick@1 click@3 sclick@12"
                                                                         << "alp[ha beta g]amma";
        QTest::newRow("Shift+click after a Shift+Right") << "alpha beta"
                                                         << "click@1 Shift+Right sclick@6"
                                                         << "a[lpha ]beta";
        QTest::newRow("click on a tab's left half stands before it") << "a\tb"
                                                                     << "click@1:-0.1,0"
                                                                     << "a|\tb";
        QTest::newRow("click on a tab's right half stands after it") << "a\tb"
                                                                     << "click@1:0.5,0"
                                                                     << "a\t|b";
        // Seven letters put the tab in column 7, one short of the stop at 8. Half of such a narrow
        // tab is half a column, so the click has to be judged by the tab's real width.
        QTest::newRow("a tab one column before its stop is one column wide") << "abcdefg\tb"
                                                                             << "click@7:0.5,0"
                                                                             << "abcdefg\t|b";
        QTest::newRow("drag selects") << "alpha beta gamma"
                                      << "drag@1-8"
                                      << "a[lpha be]ta gamma";
        QTest::newRow("drag backwards selects") << "alpha beta gamma"
                                                << "drag@8-1"
                                                << "a[lpha be]ta gamma";
        QTest::newRow("drag over lines") << "ab\ncd\nef"
                                         << "drag@1-7"
                                         << "a[b\ncd\ne]f";
        QTest::newRow("click in the selection drops it") << "alpha beta gamma"
                                                         << "drag@1-8 click@4"
                                                         << "alph|a beta gamma";
        QTest::newRow("Shift+End after a click") << "ab\ncd"
                                                 << "click@4 Shift+End"
                                                 << "ab\nc[d]";
        // The blank behind the word goes with it: the deletion runs from 4 to 8, the start of
        // "three".
        QTest::newRow("Ctrl+Delete takes to the next word") << "one two three"
                                                            << "click@4 Ctrl+Del"
                                                            << "one |three";
        // One keystroke removes the break whole, both CR and LF, and takes no letters from the
        // line before.
        QTest::newRow("Ctrl+Backspace at a line's start joins the lines") << "one\ntwo"
                                                                          << "click@4 Ctrl+Backspace"
                                                                          << "one|two";
        QTest::newRow("Ctrl+Delete at a line's end joins the lines") << "one\ntwo"
                                                                     << "click@3 Ctrl+Del"
                                                                     << "one|two";
        QTest::newRow("Shift+Delete cuts, Shift+Insert pastes") << "alpha beta"
                                                                << "dclick@1 Shift+Del End Shift+Ins"
                                                                << " betaalpha|";
        QTest::newRow("Ctrl+Insert copies") << "alpha beta"
                                            << "dclick@1 Ctrl+Ins End Ctrl+V"
                                            << "alpha betaalpha|";
        QTest::newRow("Shift+Left from a click") << "alpha"
                                                 << "click@3 Shift+Left Shift+Left"
                                                 << "a[lp]ha";
        // The column aimed at outlives the short line: from column 4 the caret stands at column 2
        // on "ab", and the second Down returns it to column 4.
        QTest::newRow("Up and Down keep the column over a short line") << "abcdef\nab\nabcdef"
                                                                       << "click@4 Down Down"
                                                                       << "abcdef\nab\nabcd|ef";
        // Expected: the column typing left. Buggy: the column of the Down before the typing.
        QTest::newRow("Up after typing keeps the typed column") << "abcdefgh\nabcdefgh\nabcdefgh"
                                                                << "Ctrl+Home Down 'XYZ' Up"
                                                                << "abc|defgh\nXYZabcdefgh\nabcdefgh";
        // An edit sets a new column to aim at. The click gives column 4, Backspace on the second
        // line leaves the caret at 3, and the next Down must use 3.
        QTest::newRow("Down after a Backspace keeps its column") << "abcdefgh\nabcdefgh\nabcdefgh"
                                                                 << "click@4 Down Backspace Down"
                                                                 << "abcdefgh\nabcefgh\nabc|defgh";
        QTest::newRow("Page Up on the first line stays") << "abc\nd"
                                                         << "click@2 PgUp"
                                                         << "ab|c\nd";
        QTest::newRow("Page Down on the last line stays") << "abc\ndef"
                                                          << "click@5 PgDown"
                                                          << "abc\nd|ef";
        // The remembered column serves only vertical moves. The caret came from column 4 but
        // stands at 2, the end of "ab", and the typed letter goes there with no padding.
        QTest::newRow("typing after Up on a short line") << "ab\nabcdef"
                                                         << "click@7 Up 'X'"
                                                         << "abX|\nabcdef";
        // Overwriting stops at the line's end: X replaces the b, then Y and Z are inserted before
        // the break, so the second line stays as it was.
        QTest::newRow("Insert overwrites a CR LF not") << "ab\ncd"
                                                       << "click@1 Insert 'XYZ'"
                                                       << "aXYZ|\ncd";
        QTest::newRow("Enter in overwrite mode splits the line") << "abcd"
                                                                 << "click@2 Insert Return"
                                                                 << "ab\n|cd";
        // The click at 4 moves the caret to the text's end, yet undo puts it back at 1, where the
        // typing took place. Both letters go in one step because they were typed in one run.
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
        // Typing z after the undo drops the undone "xy" for good, so Ctrl+Y changes nothing.
        QTest::newRow("an edit after an undo leaves nothing to redo") << "ab"
                                                                      << "click@1 'xy' Ctrl+Z 'z' Ctrl+Y"
                                                                      << "az|b";
        // Enter is a step apart from the letters before it, so one undo removes the break and
        // keeps the x.
        QTest::newRow("Enter ends the typing run") << "ab"
                                                   << "click@1 'x' Return Ctrl+Z"
                                                   << "ax|b";
        QTest::newRow("each Enter is a step") << "ab"
                                              << "click@1 Return Return Ctrl+Z"
                                              << "a\n|b";
        // The tab does not join the x before it but does join the y after it: one undo takes the
        // tab and the y together and leaves "ax".
        QTest::newRow("a tab starts a typing run") << "ab"
                                                   << "click@1 'x' Tab 'y' Ctrl+Z"
                                                   << "ax|b";
        // The undo has to bring back the overwritten b, c and d as well as remove X, Y and Z, all
        // in one step.
        QTest::newRow("overwriting is one undo step") << "abcdef"
                                                      << "click@1 Insert 'XYZ' Ctrl+Z"
                                                      << "a|bcdef";
        QTest::newRow("undo after Enter") << "ab"
                                          << "click@1 Return Ctrl+Z"
                                          << "a|b";
        // Home goes to column 0, before the indenting blanks, and not to the first letter.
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
        // The text is 30 letters, a blank at offset 30, then 200 letters from 31 on. The second
        // screen line thus starts at 31, which the expected texts below rely on; a window too
        // narrow for the first 31 characters would break them.
        const QString wrapped = a30 + ' ' + b200;
        // Offset 31 is also the start of the second screen line, so a caret put there would be
        // shown one line down. End therefore stops at 30.
        QTest::newRow("wrapped: End stops before the blank that ends the screen line")
            << wrapped << "wrap click@3 End" << a30 + "| " + b200;
        // Column 3 is kept across screen lines: the second one starts at 31, so the caret lands at
        // 34, behind three of the b letters.
        QTest::newRow("wrapped: Down goes to the next screen line")
            << wrapped << "wrap click@3 Down" << a30 + " bbb|" + b200.mid(3);
        QTest::newRow("wrapped: Down then Up comes back") << wrapped << "wrap click@3 Down Up"
                                                          << "aaa|" + a30.mid(3) + ' ' + b200;
        QTest::newRow("wrapped: Home on the second screen line")
            << wrapped << "wrap click@3 Down Right Home" << a30 + " |" + b200;
        // The selection runs from 0 to 31 and so includes the blank at which the line wraps.
        QTest::newRow("wrapped: Shift+Down selects a screen line")
            << wrapped << "wrap click@0 Shift+Down" << '[' + a30 + " ]" + b200;
        QTest::newRow("wrapped: typing at the second screen line's start")
            << wrapped << "wrap click@3 Down Home 'X'" << a30 + " X|" + b200;
        QTest::newRow("Shift+Right extends a drag from its end") << "alpha beta gamma"
                                                                 << "drag@1-8 Shift+Right"
                                                                 << "a[lpha bet]a gamma";
        QTest::newRow("Shift+Left extends a backward drag from its start") << "alpha beta gamma"
                                                                           << "drag@8-1 Shift+Left"
                                                                           << "[alpha be]ta gamma";
        // After a backward drag the moving end is the left one, at 1, and the fixed end is 8.
        // Shift+Right moves 1 to 2, so the selection gets shorter instead of growing to 9.
        QTest::newRow("Shift+Right shrinks a backward drag") << "alpha beta gamma"
                                                             << "drag@8-1 Shift+Right"
                                                             << "al[pha be]ta gamma";
        // The fixed end is 8, where the drag was pressed, so the Shift+click at 12 flips the
        // selection to the other side of it, 8 to 12.
        QTest::newRow("Shift+click after a backward drag keeps the drag's anchor") << "alpha beta gamma"
                                                                                   << "drag@8-1 sclick@12"
                                                                                   << "alpha be[ta g]amma";
        // A double click leaves the fixed end at the word's start and the moving end behind its
        // last letter. Shift+arrow keys then work by characters, here from 10 to 11.
        QTest::newRow("Shift+Right after a double-click") << "alpha beta gamma"
                                                          << "dclick@7 Shift+Right"
                                                          << "alpha [beta ]gamma";
        QTest::newRow("Shift+Left after a double-click") << "alpha beta gamma"
                                                         << "dclick@7 Shift+Left"
                                                         << "alpha [bet]a gamma";
        // With a selection, a plain arrow key only drops it to the edge on its side: Left gives 6,
        // not 9, which would be one step back from the caret.
        QTest::newRow("Left after a double-click goes to the word's start") << "alpha beta gamma"
                                                                            << "dclick@7 Left"
                                                                            << "alpha |beta gamma";
        QTest::newRow("Right after a double-click goes to the word's end") << "alpha beta gamma"
                                                                           << "dclick@7 Right"
                                                                           << "alpha beta| gamma";
        QTest::newRow("Ctrl+Right after a double-click") << "alpha beta gamma"
                                                         << "dclick@7 Ctrl+Right"
                                                         << "alpha beta |gamma";
        // Both Shift+clicks measure from the first click at 3: the selection is 3 to 8, then 1 to
        // 3.
        QTest::newRow("a second Shift+click moves the same end") << "alpha beta gamma"
                                                                 << "click@3 sclick@8 sclick@1"
                                                                 << "a[lp]ha beta gamma";
        QTest::newRow("Delete takes a double-clicked word") << "alpha beta gamma"
                                                            << "dclick@7 Delete"
                                                            << "alpha | gamma";
        // The sign is a stop of its own: the first Ctrl+Right goes to 1, before the dot, and the
        // second to 2, behind it.
        QTest::newRow("Ctrl+Right over signs") << "a.b"
                                               << "click@0 Ctrl+Right Ctrl+Right"
                                               << "a.|b";
    }

    void steps()
    {
        QFETCH(QString, text);
        QFETCH(QString, steps);
        QFETCH(QString, after);

        TfrmEdit* w = NewDocument(text);
        RunSteps(w, steps);
        QCOMPARE(Marked(*w->Editor), after);
        // A row also fails if the modal has recorded any text, even when the document came out
        // right.
        QCOMPARE(modal->Texts(), std::vector<std::string>{});
    }

    void mouse_data()
    {
        // Offsets into "one two three\nfour\nfive": a click at each, as a user makes them.
        // click N, shift N, double N, triple N, late N (a click long after a double click),
        // drag N-M, words N-M, lines N-M (a triple click held and dragged)
        QTest::addColumn<QString>("events");
        // Start and length count CR and LF separately, as do the offsets in events. The lines
        // start at 0, 15 and 21, and the text ends at 25.
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::newRow("a click places the caret") << "click 5" << 5 << 0;
        QTest::newRow("a click on the next line") << "click 16" << 16 << 0;
        QTest::newRow("Shift+click selects from the caret") << "click 1 shift 9" << 1 << 8;
        QTest::newRow("Shift+click before the caret") << "click 9 shift 4" << 4 << 5;
        QTest::newRow("a double click selects a word") << "double 5" << 4 << 3;
        // The line "one two three" has 13 characters and its break two more, hence 15.
        QTest::newRow("a third click selects the line and its break") << "triple 5" << 0 << 15;
        QTest::newRow("a click long after a double click places the caret") << "double 5 late 5" << 5 << 0;
        QTest::newRow("a drag selects") << "drag 2-10" << 2 << 8;
        // Both end words are taken whole: 5 lies in "two", from 4 to 7, and 9 in "three", from 8
        // to 13, so 4 to 13 are selected. Dragging back from 9 to 1 keeps "three" whole and
        // reaches 0, giving 13.
        QTest::newRow("a double click held and dragged takes whole words") << "words 5-9" << 4 << 9;
        QTest::newRow("and dragged back") << "words 9-1" << 0 << 13;
        QTest::newRow("a drag over the line break") << "drag 10-16" << 10 << 6;
        QTest::newRow("a triple click held and dragged down takes whole lines") << "lines 5-23" << 0 << 25;
        // The line first clicked stays selected whichever way the drag goes: 17 lies in the line
        // from 15 to 21, and dragging up adds the first line, giving 0 to 21.
        QTest::newRow("and dragged up from the middle line") << "lines 17-2" << 0 << 21;
        // The last line has no break, so the selection ends with the text: 25 less 15 is 10.
        QTest::newRow("and dragged down from the middle line") << "lines 17-22" << 15 << 10;
        QTest::newRow("and dragged within its line") << "lines 16-18" << 15 << 6;
        QTest::newRow("a click in the selection places the caret") << "drag 2-10 click 6" << 6 << 0;
    }

    void mouse()
    {
        QFETCH(QString, events);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        frmMain->MenuNewClick(nullptr);
        // The cast is unchecked and relies on the new document being the active child right after
        // the menu call.
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::SetText(*w->Editor, "one two three\r\nfour\r\nfive");
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(widgets::EditorOf(*w->Editor))->textInterface();
        // The left edge of a character cell, as the screen shows it; offsets count a line
        // break as one.
        const auto at = [&](int position) {
            // The accessible text counts a break as one, so a position loses one for each break
            // before it; the comparisons yield 0 or 1. Position 16, the o of "four", becomes 15,
            // and 22, the i of "five", becomes 20. The constants 13 and 19 are where the CRs stand
            // in this text and must change with it.
            const int offset = position - (position > 13) - (position > 19);
            // The rectangle is in screen coordinates and has to be mapped back to the surface. One
            // pixel inside the left edge is near enough to that edge for the caret to go before
            // the character.
            const QRect cell = text->characterRect(offset);
            return surface->mapFromGlobal(QPoint(cell.left() + 1, cell.center().y()));
        };
        const QStringList e = events.split(' ');
        // Words are read in pairs of an action and its offsets. An action not named in the
        // branches below is handled as a drag, so a misspelt one needs two offsets or the read of
        // the second fails.
        for (qsizetype i = 0; i + 1 < e.size(); i += 2) {
            const QString& what = e[i];
            if (what == "click") {
                QTest::mouseClick(surface, Qt::LeftButton, {}, at(e[i + 1].toInt()));
            } else if (what == "shift") {
                QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, at(e[i + 1].toInt()));
            } else if (what == "double") {
                QTest::mouseDClick(surface, Qt::LeftButton, {}, at(e[i + 1].toInt()));
            } else if (what == "triple" || what == "late" || what == "lines") {
                // Clicks with the times a window system gives them: the third soon after the
                // second, or long after; for lines the third held down and dragged.
                const QStringList ends = e[i + 1].split('-');
                const QPoint p = at(ends[0].toInt());
                // The second press is at 3, so 10 is well within the double-click interval. The
                // late one adds twice the interval: with 400 ms it is 810, which is 807 after the
                // second press and so a click of its own.
                const quint64 third = what == "late" ? 10 + 2 * quint64(QApplication::doubleClickInterval()) : 10;
                ThreeClicksHeld(surface, p, third);
                // Only lines has a second offset; for the other two the list holds one entry, and
                // reading ends[1] would be out of range.
                const QPoint to = what == "lines" ? at(ends[1].toInt()) : p;
                // A triple or late click is released where it was pressed, with no move between,
                // so it cannot pass for a drag.
                if (to != p)
                    SendMouse(surface, QEvent::MouseMove, to, third + 1);
                SendMouse(surface, QEvent::MouseButtonRelease, to, third + 1);
            } else {
                // drag: pressed at the first, released at the second; words: the second press
                // of a double click held down.
                const QStringList ends = e[i + 1].split('-');
                // Both points are worked out before the press, while the view and the selection
                // are still untouched.
                const QPoint from = at(ends[0].toInt()), to = at(ends[1].toInt());
                QTest::mousePress(surface, Qt::LeftButton, {}, from);
                if (what == "words") {
                    // The first click has to be complete before the double-click event. That event
                    // then acts as the second press, and its button stays down until the release
                    // after the move.
                    QTest::mouseRelease(surface, Qt::LeftButton, {}, from);
                    QMouseEvent twice(QEvent::MouseButtonDblClick, from, surface->mapToGlobal(from), Qt::LeftButton,
                                      Qt::LeftButton, {});
                    QApplication::sendEvent(surface, &twice);
                }
                // The move reports the left button as held; without it the editor would see a
                // pointer passing over and not a drag.
                QMouseEvent move(QEvent::MouseMove, to, surface->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
                QApplication::sendEvent(surface, &move);
                QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
            }
        }
        QCOMPARE(w->Editor->SelStart(), selStart);
        QCOMPARE(w->Editor->SelLength(), selLength);
    }

    // A triple click dragged out of the view: the view scrolls on and the selection still
    // grows by whole lines.
    void tripleClickDraggedOutOfTheViewTakesWholeLines()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        // The window is kept small so that the 200 lines reach far beyond it and leave room to
        // scroll.
        widgets::WindowOf(*w)->resize(400, 300);
        const std::string line = "abcdefghijklmnop\r\n";
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += line;
        TRichEdit& edit = *w->Editor;
        widgets::SetText(edit, text);
        // The resize and the new text have to take effect before the character's rectangle and the
        // surface's height are read.
        QCoreApplication::processEvents();
        QWidget* surface = widgets::EditorSurfaceOf(edit);
        const QRect cell =
            QAccessible::queryAccessibleInterface(widgets::EditorOf(edit))->textInterface()->characterRect(5);
        const QPoint inWord = surface->mapFromGlobal(cell.center());
        // The point is straight below the word and ten pixels under the surface, outside the view,
        // with the same x.
        const QPoint below(inWord.x(), surface->height() + 10);
        ThreeClicksHeld(surface, inWord, 10);
        SendMouse(surface, QEvent::MouseMove, below, 11);
        // Taken after the one move that is sent. With no further mouse events, a later first line
        // can only come from the editor's own scrolling while the button is held.
        const int first = widgets::ShownLinesOf(edit).first;
        // The wait runs the event loop, which lets the scrolling go on, and fails if the first
        // shown line has not moved on in time.
        QTRY_VERIFY(widgets::ShownLinesOf(edit).first > first);
        SendMouse(surface, QEvent::MouseButtonRelease, below, 12);
        // The clicked line is the first one, and it must stay selected from its start although the
        // click was inside it.
        QCOMPARE(edit.SelStart(), 0);
        // How far the view scrolled depends on timing, so only whole lines are asked for: each is
        // 18 long with its break, and 30 of them, say, would give 540. Every line ends in a break,
        // so this holds even at the text's end.
        QCOMPARE(edit.SelLength() % int(line.size()), 0);
    }
};

QTEST_MAIN(TestEditorMouse)
#include "tst_editor_mouse.moc"
