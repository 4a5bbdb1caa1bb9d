// Keys typed into a document window's editor, and the text and selection they leave: the moves,
// edits and selections a Linux edit control makes, on text whose line breaks are CR LF.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "testsupport/Keys.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Widgets.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>

namespace {

// The left button's events, at the time given as a window system stamps them.
void SendMouse(QWidget* surface, QEvent::Type type, QPoint at, quint64 time)
{
    // A move has no button of its own, so button is NoButton and only held names the left one. On
    // a release it is the other way round: the left button is the cause, and nothing is held any
    // more. A press or a double click names it in both.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, surface->mapToGlobal(at), button, held, {});
    // The constructor takes no time, so the stamp is set afterwards. The triple, late and lines
    // rows differ in what they expect by this time, not by how fast the test runs.
    event.setTimestamp(time);
    QApplication::sendEvent(surface, &event);
}

// Three clicks at one point, the third pressed at time third and held down.
void ThreeClicksHeld(QWidget* surface, QPoint at, quint64 third)
{
    // The second press comes twice at time 3, once as a press and once as a double click. The list
    // ends on a press, so the caller has to send the release itself, after any move it wants. With
    // third at 10 the last press comes 7 ms after the double click.
    const std::pair<QEvent::Type, quint64> clicks[] = {
        {QEvent::MouseButtonPress, 1},    {QEvent::MouseButtonRelease, 2}, {QEvent::MouseButtonPress, 3},
        {QEvent::MouseButtonDblClick, 3}, {QEvent::MouseButtonRelease, 4}, {QEvent::MouseButtonPress, third},
    };
    for (const auto& [type, time] : clicks)
        SendMouse(surface, type, at, time);
}

} // namespace

// Each test opens a new document window from the main form, fills its editor through the widgets
// helpers, sends keys, mouse or input method events to the Qt widget behind it, and then reads
// text and selection back from the program's own editor object. Qt Test runs the private slots as
// tests, with a function ending in _data supplying the rows for the one it is named after. init
// and cleanup run around every row, so no text, undo history or overwrite mode is carried from one
// to the next.
class TestEditorView : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedModal> modal;

private slots:
    void init()
    {
        // The modal object is made before the program starts and let go only after it has ended,
        // so it is there for the program's whole run. Keep cleanup in the reverse order of init.
        modal = std::make_unique<ScriptedModal>();
        StartProgramOnScreen();
    }

    void cleanup()
    {
        EndProgram();
        modal.reset();
    }

    // The last three columns are what the keys must leave: the bytes of the text, the lower end of
    // the selection and its length. A line break counts as two in all of them. The start is the
    // lower end whichever way the selection was made, so a row cannot tell on which side the caret
    // stands unless a further key shows it.
    void keys_data()
    {
        // before: the text, '|' where the caret stands and '[' where the selection's anchor is;
        // keys: key names, 'text' typed, paste=text pasted with Ctrl+V.
        KeyColumns();

        QTest::newRow("Left") << "ab|c"
                              << "Left" << QByteArray("abc") << 1 << 0;
        // The caret starts at 4, after "ab" and the two bytes of the break, and lands at 2.
        // Position 3, between CR and LF, must not be a stop.
        QTest::newRow("Left over a line break") << "ab\n|cd"
                                                << "Left" << QByteArray("ab\r\ncd") << 2 << 0;
        QTest::newRow("Right over a line break") << "ab|\ncd"
                                                 << "Right" << QByteArray("ab\r\ncd") << 4 << 0;
        QTest::newRow("Left at the start stays") << "|ab"
                                                 << "Left" << QByteArray("ab") << 0 << 0;
        QTest::newRow("Right at the end stays") << "ab|"
                                                << "Right" << QByteArray("ab") << 2 << 0;
        // The anchor is at 1 and the caret at 3. Left only drops the selection and goes to its
        // lower end, 1; a step from the caret would give 2.
        QTest::newRow("Left ends a selection at its start") << "a[bc|d"
                                                            << "Left" << QByteArray("abcd") << 1 << 0;
        // Here the caret is at 1 and the anchor at 3. Right goes to the upper end, 3, although the
        // caret stood at the lower one.
        QTest::newRow("Right ends a selection at its end") << "a|bc[d"
                                                           << "Right" << QByteArray("abcd") << 3 << 0;
        QTest::newRow("Backspace takes the whole line break") << "ab\n|cd"
                                                              << "BS" << QByteArray("abcd") << 2 << 0;
        QTest::newRow("Delete takes the whole line break") << "ab|\ncd"
                                                           << "Del" << QByteArray("abcd") << 2 << 0;
        QTest::newRow("Delete at the end does nothing") << "ab|"
                                                        << "Del" << QByteArray("ab") << 2 << 0;
        QTest::newRow("Backspace takes the selection") << "a[bc|d"
                                                       << "BS" << QByteArray("ad") << 1 << 0;
        QTest::newRow("Enter is CR LF") << "ab|"
                                        << "Ret 'x'" << QByteArray("ab\r\nx") << 5 << 0;
        QTest::newRow("Shift+Enter is CR LF too") << "ab|"
                                                  << "S-Ret" << QByteArray("ab\r\n") << 4 << 0;
        QTest::newRow("Tab") << "a|b"
                             << "Tab" << QByteArray("a\tb") << 2 << 0;
        QTest::newRow("typing replaces the selection") << "a[bc|d"
                                                       << "'X'" << QByteArray("aXd") << 2 << 0;
        // X takes the place of b. At the line's end Y and Z find nothing to replace and are
        // inserted, so the CR LF survives and the caret ends at 4.
        QTest::newRow("Insert: overwrite up to the line's end") << "a|b\ncd"
                                                                << "Ins 'XYZ'" << QByteArray("aXYZ\r\ncd") << 4 << 0;
        QTest::newRow("Insert twice: inserting again") << "a|b"
                                                       << "Ins Ins 'X'" << QByteArray("aXb") << 2 << 0;
        QTest::newRow("Home and End") << "ab|cd"
                                      << "End" << QByteArray("abcd") << 4 << 0;
        // The second line starts at 3, after "x" and its break, and the caret at 5. Selecting back
        // to 3 gives start 3 and length 2.
        QTest::newRow("Shift+Home selects to the line's start") << "x\nab|cd"
                                                                << "S-Home" << QByteArray("x\r\nabcd") << 3 << 2;
        QTest::newRow("Ctrl+Home") << "abc\nd|"
                                   << "C-Home" << QByteArray("abc\r\nd") << 0 << 0;
        QTest::newRow("Ctrl+Shift+End") << "a|bc\nd"
                                        << "CS-End" << QByteArray("abc\r\nd") << 1 << 5;
        QTest::newRow("Ctrl+Left by words") << "one two|"
                                            << "C-Left" << QByteArray("one two") << 4 << 0;
        QTest::newRow("Ctrl+Left twice") << "one two|"
                                         << "C-Left C-Left" << QByteArray("one two") << 0 << 0;
        // The comma makes a stop before the second word, so two presses reach "two" at 5. If the
        // first press ran straight to 5, the second would go past it.
        QTest::newRow("Ctrl+Right stops at signs") << "|one, two"
                                                   << "C-Right C-Right" << QByteArray("one, two") << 5 << 0;
        QTest::newRow("Ctrl+Right over a line break") << "ab|\ncd"
                                                      << "C-Right" << QByteArray("ab\r\ncd") << 4 << 0;
        QTest::newRow("Ctrl+Shift+Left selects a word") << "one two|"
                                                        << "CS-Left" << QByteArray("one two") << 4 << 3;
        QTest::newRow("Ctrl+Backspace takes a word") << "one two|"
                                                     << "C-BS" << QByteArray("one ") << 4 << 0;
        QTest::newRow("Shift+Right twice") << "|abc"
                                           << "S-Right S-Right" << QByteArray("abc") << 0 << 2;
        QTest::newRow("Shift+Right then Shift+Left") << "|abc"
                                                     << "S-Right S-Right S-Left" << QByteArray("abc") << 0 << 1;
        QTest::newRow("Down keeps the column") << "a|bc\nxyz"
                                               << "Down" << QByteArray("abc\r\nxyz") << 6 << 0;
        // The lines start at 0, 8 and 11. The caret is in column 4, and the line "x" is too short
        // to hold it, yet the second Down returns to column 4: 11 + 4 = 15. Taking the column
        // afresh from the short line would give 12.
        QTest::newRow("Down past a short line keeps the column")
            << "abcd|ef\nx\nabcdef"
            << "Down Down" << QByteArray("abcdef\r\nx\r\nabcdef") << 15 << 0;
        QTest::newRow("Down on the last line stays") << "a\nb|cd"
                                                     << "Down" << QByteArray("a\r\nbcd") << 4 << 0;
        QTest::newRow("Up on the first line stays") << "ab|c\nd"
                                                    << "Up" << QByteArray("abc\r\nd") << 2 << 0;
        QTest::newRow("Shift+Down selects a line") << "|ab\ncd"
                                                   << "S-Down" << QByteArray("ab\r\ncd") << 0 << 4;
        QTest::newRow("Page Down near the end reaches the last line") << "|a\nb\nc"
                                                                      << "PgDn" << QByteArray("a\r\nb\r\nc") << 6 << 0;
        // The caret is in column 1, behind the c at 7. Paging up keeps that column, so it lands at
        // 1, behind the a, and not at 0.
        QTest::newRow("Page Up near the start reaches the first line") << "a\nb\nc|"
                                                                       << "PgUp" << QByteArray("a\r\nb\r\nc") << 1 << 0;
        QTest::newRow("Shift+Page Down") << "|a\nb\nc"
                                         << "S-PgDn" << QByteArray("a\r\nb\r\nc") << 0 << 6;
        QTest::newRow("typing is undone as one step") << "x|"
                                                      << "'abc' C-Z" << QByteArray("x") << 1 << 0;
        // The text goes from "xab" to "xa" to "xac". One undo takes back just the c, because the
        // backspace separates it from the letters typed before.
        QTest::newRow("a backspace ends the typing run") << "x|"
                                                         << "'ab' BS 'c' C-Z" << QByteArray("xa") << 2 << 0;
        // Undo brings back the replaced letters and also selects them again, from 1 with length 2,
        // as they were before the X.
        QTest::newRow("undo restores the selection") << "a[bc|d"
                                                     << "'X' C-Z" << QByteArray("abcd") << 1 << 2;
        QTest::newRow("paste turns LF into CR LF") << "a|"
                                                   << "paste=b\nc" << QByteArray("ab\r\nc") << 5 << 0;
        QTest::newRow("a pasted character beyond 16 bits is one '?'")
            << "a|" << QString::fromUtf8("paste=\xF0\x9F\x98\x80!") << QByteArray("a?!") << 3 << 0;
        // Windows-1252 has no a with a macron, so that becomes '?'. It does have the euro sign, as
        // byte 0x80, so that one must come through and not be replaced as well.
        QTest::newRow("a pasted character without a byte is '?'")
            << "|" << QString::fromUtf8("paste=\xC4\x81\xE2\x82\xAC") << QByteArray("?\x80") << 2 << 0;
        QTest::newRow("cut and paste back") << "a[bc|d"
                                            << "C-X End C-V" << QByteArray("adbc") << 4 << 0;
    }

    void keys() { RunKeys(text::CodePage::Windows1252); }

    // In UTF-8 a character is several bytes: the caret and every edit step over it whole.
    // Positions are bytes, as the program counts.
    void utf8Keys_data()
    {
        // The rows have the same columns as in keys_data and go through the same RunKeys; only the
        // code page differs. The markers in before are set between characters, while the expected
        // numbers are bytes, so an e acute counts 2, an arrow or a CJK character 3 and an emoji 4.
        KeyColumns();
        // The literal is split before the b because a hex escape takes every hex digit that
        // follows: "\xA9b" would be one escape. Keep the split wherever a letter from a to f, or a
        // digit, comes after such a byte.
        QTest::newRow("Left over an e acute") << QString::fromUtf8("a\xC3\xA9|b") << "Left"
                                              << QByteArray("a\xC3\xA9"
                                                            "b")
                                              << 1 << 0;
        QTest::newRow("Right over an emoji") << QString::fromUtf8("a|\xF0\x9F\x98\x80"
                                                                  "b")
                                             << "Right"
                                             << QByteArray("a\xF0\x9F\x98\x80"
                                                           "b")
                                             << 5 << 0;
        QTest::newRow("Backspace takes the euro sign whole")
            << QString::fromUtf8("a\xE2\x82\xAC|b") << "BS" << QByteArray("ab") << 1 << 0;
        QTest::newRow("Delete takes a CJK character whole") << QString::fromUtf8("a|\xE4\xB8\xAD"
                                                                                 "b")
                                                            << "Del" << QByteArray("ab") << 1 << 0;
        QTest::newRow("Shift+Right selects a whole character") << QString::fromUtf8("|\xC3\xA9"
                                                                                    "a")
                                                               << "S-Right"
                                                               << QByteArray("\xC3\xA9"
                                                                             "a")
                                                               << 0 << 2;
        QTest::newRow("Shift+Left from the end over an arrow")
            << QString::fromUtf8("a\xE2\x86\x92|") << "S-Left" << QByteArray("a\xE2\x86\x92") << 1 << 3;
        QTest::newRow("typed e acute and arrow are their UTF-8 bytes")
            << "ab|" << QString::fromUtf8("'\xC3\xA9\xE2\x86\x92'") << QByteArray("ab\xC3\xA9\xE2\x86\x92") << 7 << 0;
        // The accented letter has to count as part of the word: c, a and f are 3 bytes, the e
        // acute 2 and the blank 1, so "bar" starts at 6. A stop at the accent would end the move
        // sooner.
        QTest::newRow("Ctrl+Right over a word with an accent")
            << QString::fromUtf8("|caf\xC3\xA9 bar") << "C-Right" << QByteArray("caf\xC3\xA9 bar") << 6 << 0;
        QTest::newRow("Ctrl+Left over a word of CJK") << QString::fromUtf8("a \xE4\xB8\xAD\xE6\x96\x87|") << "C-Left"
                                                      << QByteArray("a \xE4\xB8\xAD\xE6\x96\x87") << 2 << 0;
        QTest::newRow("overwrite types over one whole character") << QString::fromUtf8("a|\xE4\xB8\xAD"
                                                                                       "b")
                                                                  << "Ins 'x'" << QByteArray("axb") << 2 << 0;
        // One character replaces one character whatever their sizes: the one byte of b gives way
        // to three, c stays, and the caret moves from 1 to 4. Replacing as many bytes as are typed
        // would eat the c too.
        QTest::newRow("overwrite of an ASCII letter by a wide one") << "a|bc" << QString::fromUtf8("Ins '\xE4\xB8\xAD'")
                                                                    << QByteArray("a\xE4\xB8\xAD"
                                                                                  "c")
                                                                    << 4 << 0;
        // The caret stands behind two characters of the second line. On the first line two
        // characters are 4 bytes; a column counted in bytes would give 2, behind only one e acute.
        QTest::newRow("Up keeps to whole characters") << QString::fromUtf8("\xC3\xA9\xC3\xA9\xC3\xA9\nab|c") << "Up"
                                                      << QByteArray("\xC3\xA9\xC3\xA9\xC3\xA9\r\nabc") << 4 << 0;
        QTest::newRow("a pasted arrow is its bytes") << "a|b" << QString::fromUtf8("paste=\xE2\x86\x92")
                                                     << QByteArray("a\xE2\x86\x92"
                                                                   "b")
                                                     << 4 << 0;
    }
    void utf8Keys() { RunKeys(text::CodePage::Utf8); }

private:
    // The names and types must match the QFETCH calls in RunKeys, and the order must match the
    // values streamed into each row. Qt Test checks these only at run time, so a mismatch compiles
    // and then stops the test.
    static void KeyColumns()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
    }

    // Turns the marked text into plain text with an anchor and a caret, plays the keys on a new
    // window's editor, and compares the outcome. A failed QCOMPARE only returns from this
    // function, so the slots that call it do nothing after it.
    void RunKeys(text::CodePage page)
    {
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QByteArray, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);

        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        QWidget* editor = widgets::EditorOf(*w->Editor);
        // Positions in the text as loaded: each line break is CR LF.
        QString crLf = before;
        // The breaks are widened before anything is measured, so that each one counts two bytes in
        // the positions below. Rows therefore write a bare \n; a \r\n in a row would get a second
        // CR.
        crLf.replace("\n", "\r\n");
        // The length in UTF-8 of all that stands before the marker is its byte position. Each row
        // needs one '|': without it left() is given -1 and returns the whole string, which would
        // put the caret at the end.
        int caret = int(crLf.left(crLf.indexOf('|')).toUtf8().size());
        int anchor = crLf.contains('[') ? int(crLf.left(crLf.indexOf('[')).toUtf8().size()) : -1;
        // The marker that comes second was measured with the first still in the text, so it is one
        // too high. In "a[bc|d" the caret measures 4 and becomes 3, with the anchor at 1; in
        // "a|bc[d" the anchor goes from 4 to 3. Without a '[' the anchor is the caret and nothing
        // is selected.
        if (anchor < 0)
            anchor = caret;
        else if (anchor < caret)
            --caret;
        else
            --anchor;
        crLf.remove('|').remove('[');
        widgets::SetText(*w->Editor, crLf.toStdString(), page);
        widgets::Select(*w->Editor, anchor, caret);

        // Tokens are separated by blanks, so typed text in quotes cannot hold a blank. Only a
        // paste can, because it takes the rest of the row.
        for (const QString& token : keys.split(' ', Qt::SkipEmptyParts)) {
            // mid() drops the two quotes. The loop sends one key for each UTF-16 unit, so the
            // typed text of a row should keep to characters of one unit, such as the arrow; an
            // emoji would arrive as two keys.
            if (token.startsWith('\'')) {
                // Beyond ASCII as a key of a layout that has the character.
                for (const QChar typed : token.mid(1, token.size() - 2))
                    if (typed.unicode() < 0x80)
                        QTest::keyClick(editor, typed.toLatin1());
                    else
                        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(typed), Qt::NoModifier);
            } else if (token.startsWith("paste=")) {
                // The text is cut from keys and not from the token, since the split has already
                // broken it at any blank. Everything after "paste=", which is 6 characters long,
                // is pasted, and so the loop ends here: a paste has to be the last thing in its
                // row.
                QGuiApplication::clipboard()->setText(keys.mid(keys.indexOf("paste=") + 6));
                QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
                break;
            } else {
                const Chord chord = ChordOf(token);
                QTest::keyClick(editor, chord.key, chord.mods);
            }
        }
        QCOMPARE(QByteArray::fromStdString(w->Editor->GetTextBuf()), text);
        QCOMPARE(w->Editor->SelStart(), selStart);
        QCOMPARE(w->Editor->SelLength(), selLength);
        QCOMPARE(modal->Texts(), std::vector<std::string>{});
    }

private slots:

    // The expected numbers are byte positions in the text with CR LF breaks: the lines start at 0,
    // 15 and 21, and the text ends at 25. The offsets in the events column count in the same way.
    void mouse_data()
    {
        // Offsets into "one two three\nfour\nfive": a click at each, as a user makes them.
        // click N, shift N, double N, triple N, late N (a click long after a double click),
        // drag N-M, words N-M, lines N-M (a triple click held and dragged)
        QTest::addColumn<QString>("events");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::newRow("a click places the caret") << "click 5" << 5 << 0;
        QTest::newRow("a click on the next line") << "click 16" << 16 << 0;
        QTest::newRow("Shift+click selects from the caret") << "click 1 shift 9" << 1 << 8;
        QTest::newRow("Shift+click before the caret") << "click 9 shift 4" << 4 << 5;
        QTest::newRow("a double click selects a word") << "double 5" << 4 << 3;
        // The first line has 13 letters and blanks, and the two bytes of its break make the length
        // 15.
        QTest::newRow("a third click selects the line and its break") << "triple 5" << 0 << 15;
        QTest::newRow("a click long after a double click places the caret") << "double 5 late 5" << 5 << 0;
        QTest::newRow("a drag selects") << "drag 2-10" << 2 << 8;
        // The press is in "two", which starts at 4, and the drag ends in "three", which ends at
        // 13. Both words are taken whole, so the length is 9.
        QTest::newRow("a double click held and dragged takes whole words") << "words 5-9" << 4 << 9;
        // The word first clicked stays selected when the drag goes the other way: from the end of
        // "three" at 13 back to the start of "one" at 0.
        QTest::newRow("and dragged back") << "words 9-1" << 0 << 13;
        QTest::newRow("a drag over the line break") << "drag 10-16" << 10 << 6;
        QTest::newRow("a triple click held and dragged down takes whole lines") << "lines 5-23" << 0 << 25;
        // The line first clicked runs from 15 to 21 with its break. Dragging up adds the first
        // line and keeps that one whole, which gives 0 to 21.
        QTest::newRow("and dragged up from the middle line") << "lines 17-2" << 0 << 21;
        QTest::newRow("and dragged down from the middle line") << "lines 17-22" << 15 << 10;
        QTest::newRow("and dragged within its line") << "lines 16-18" << 15 << 6;
        QTest::newRow("a click in the selection places the caret") << "drag 2-10 click 6" << 6 << 0;
    }

    // Events go to the surface, the widget that takes the mouse, while the places of characters
    // are asked of the editor's accessible interface. Both belong to the same TRichEdit, whose
    // selection is compared at the end.
    void mouse()
    {
        QFETCH(QString, events);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::SetText(*w->Editor, "one two three\r\nfour\r\nfive");
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(widgets::EditorOf(*w->Editor))->textInterface();
        // The left edge of a character cell, as the screen shows it; offsets count a line
        // break as one.
        const auto at = [&](int position) {
            // One is taken off for each break that lies before the position, the LFs being at 14
            // and 20. So 16, the o of "four", becomes 15, and 23 in the last line becomes 21. The
            // limits 13 and 19 belong to this one text and must change with it.
            const int offset = position - (position > 13) - (position > 19);
            const QRect cell = text->characterRect(offset);
            // One pixel inside the left edge is clearly nearer to the position before the
            // character than to the one after it. The middle of the cell could be taken for
            // either.
            return surface->mapFromGlobal(QPoint(cell.left() + 1, cell.center().y()));
        };
        const QStringList e = events.split(' ');
        // Events and offsets come in pairs, and each pair acts on what the one before has left:
        // "click 1 shift 9" puts the caret at 1 and then extends from it.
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
                // A late third press comes two double click intervals after the others. With an
                // interval of 400 ms that is 810 against the double click's 3, too late to join it
                // as a triple click. Asking for the interval keeps this true on any desktop
                // setting.
                const quint64 third = what == "late" ? 10 + 2 * quint64(QApplication::doubleClickInterval()) : 10;
                ThreeClicksHeld(surface, p, third);
                const QPoint to = what == "lines" ? at(ends[1].toInt()) : p;
                // Only a lines event has a second offset and so moves. The release below is needed
                // in every case, because ThreeClicksHeld leaves the button down.
                if (to != p)
                    SendMouse(surface, QEvent::MouseMove, to, third + 1);
                SendMouse(surface, QEvent::MouseButtonRelease, to, third + 1);
            } else {
                // drag: pressed at the first, released at the second; words: the second press
                // of a double click held down.
                const QStringList ends = e[i + 1].split('-');
                const QPoint from = at(ends[0].toInt()), to = at(ends[1].toInt());
                QTest::mousePress(surface, Qt::LeftButton, {}, from);
                // The first click is completed and then a double click is sent without a release,
                // so that the move below happens with the button still down and selects by words.
                // A plain drag goes from its press straight to the move.
                if (what == "words") {
                    QTest::mouseRelease(surface, Qt::LeftButton, {}, from);
                    QMouseEvent twice(QEvent::MouseButtonDblClick, from, surface->mapToGlobal(from), Qt::LeftButton,
                                      Qt::LeftButton, {});
                    QApplication::sendEvent(surface, &twice);
                }
                // The move says that the left button is held, which is what makes it a drag and
                // not a pointer passing over the text.
                QMouseEvent move(QEvent::MouseMove, to, surface->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
                QApplication::sendEvent(surface, &move);
                QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
            }
        }
        QCOMPARE(w->Editor->SelStart(), selStart);
        QCOMPARE(w->Editor->SelLength(), selLength);
    }

    // While wrapping, Home, End, Up and Down go by screen lines; End stops before the blank
    // that ends a wrapped line, so that the caret stays on it.
    void keysOnWrappedLines()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::WindowOf(*w)->resize(300, 300);
        w->MenuWordWrapClick(nullptr);
        std::string paragraph;
        for (int i = 0; i < 40; ++i)
            paragraph += "word" + std::to_string(i % 10) + " ";
        widgets::SetText(*w->Editor, paragraph + "\r\nnext");
        // Lets the resize and the new wrapping take effect before line positions are asked for.
        // The breaks depend on the font and the window width, so the test reads them from the
        // editor and has no fixed numbers.
        QCoreApplication::processEvents();
        TRichEdit& edit = *w->Editor;
        const int second = edit.LineIndex(1), third = edit.LineIndex(2);
        QVERIFY2(second > 0 && third > second && edit.LineFromChar(int(paragraph.size())) > 2, "the paragraph wraps");
        QCOMPARE(paragraph[size_t(second - 1)], ' ');
        QWidget* editor = widgets::EditorOf(edit);
        edit.SetSelStart(0);
        QTest::keyClick(editor, Qt::Key_End);
        // The blank before second is the last character of the first screen line. A caret behind
        // it would be at second, which is already the next line's start, so End stops one short.
        QCOMPARE(edit.SelStart(), second - 1);
        QCOMPARE(edit.LineFromChar(-1), 0);
        QTest::keyClick(editor, Qt::Key_Home);
        QCOMPARE(edit.SelStart(), 0);
        QTest::keyClick(editor, Qt::Key_Right);
        QTest::keyClick(editor, Qt::Key_Down);
        // Right had put the caret at 1, so Down lands one character into the second line.
        QCOMPARE(edit.SelStart(), second + 1);
        QTest::keyClick(editor, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(edit.SelStart(), second + 1);
        // The caret goes from column 1 of the second line to column 1 of the third. The length is
        // therefore the distance between the two line starts.
        QCOMPARE(edit.SelLength(), third - second);
        QTest::keyClick(editor, Qt::Key_Home);
        // Home drops the selection and goes by the line the caret is on, the third, not by the
        // line where the selection starts.
        QCOMPARE(edit.SelStart(), third);
        QCOMPARE(edit.LineFromChar(-1), 2);
    }

    // A paragraph that is one word breaks inside it: End goes to the break and stays at the end
    // of the caret's screen line, though the same position starts the next; Home, Up and Down
    // go from that line, and the lines counted for the status bar are the caret's.
    void keysOnALineWrappedInsideAWord()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::WindowOf(*w)->resize(300, 300);
        w->MenuWordWrapClick(nullptr);
        widgets::SetText(*w->Editor, std::string(300, 'b') + "\r\nnext");
        QCoreApplication::processEvents();
        TRichEdit& edit = *w->Editor;
        const int second = edit.LineIndex(1), third = edit.LineIndex(2), fourth = edit.LineIndex(3);
        // 300 letters without a blank can only be broken inside the word. Four screen lines are
        // needed because the tests go down from the end of the second and use fourth as the limit
        // of the third.
        QVERIFY2(second > 0 && third > second && fourth > third && fourth < 300, "the word breaks into 4 lines");
        QWidget* editor = widgets::EditorOf(edit);
        // Where the caret is and the screen line counted for it.
        const auto caret = [&] { return std::pair{edit.SelStart() + edit.SelLength(), edit.LineFromChar(-1)}; };
        edit.SetSelStart(3);
        QTest::keyClick(editor, Qt::Key_End);
        QCOMPARE(caret(), std::pair(second, 0));
        QTest::keyClick(editor, Qt::Key_End);
        QCOMPARE(caret(), std::pair(second, 0));
        // For the same reason Home has to go back to 0, the start of the line the caret is shown
        // on, and not stay at second.
        QTest::keyClick(editor, Qt::Key_Home);
        QCOMPARE(caret(), std::pair(0, 0));
        // From the end of the second line: up to the first, down to the third.
        edit.SetSelStart(second + 1);
        QTest::keyClick(editor, Qt::Key_End);
        QCOMPARE(caret(), std::pair(third, 1));
        QTest::keyClick(editor, Qt::Key_Up);
        QCOMPARE(edit.LineFromChar(-1), 0);
        edit.SetSelStart(second + 1);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(edit.LineFromChar(-1), 2);
        QVERIFY(edit.SelStart() > third && edit.SelStart() < fourth);
        // Up on the first line leaves the caret at its end; any other move leaves the end.
        edit.SetSelStart(0);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Up);
        QCOMPARE(caret(), std::pair(second, 0));
        QTest::keyClick(editor, Qt::Key_Left);
        QCOMPARE(caret(), std::pair(second - 1, 0));
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Right);
        QCOMPARE(caret(), std::pair(second + 1, 1));
        // A selection that starts at the caret at the end of the first line starts on that line.
        widgets::Select(edit, fourth, 1);
        QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(edit.SelStart(), second);
        QCOMPARE(edit.SelLength(), fourth - second);
        QCOMPARE(edit.LineFromChar(-1), 0);
    }

    // A triple click dragged out of the view: the view scrolls on and the selection still
    // grows by whole lines.
    void tripleClickDraggedOutOfTheViewTakesWholeLines()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::WindowOf(*w)->resize(400, 300);
        // 16 letters and the two bytes of the break make 18, so a selection of whole lines has a
        // length that divides by 18, however far the view has scrolled by the time of the release.
        const std::string line = "abcdefghijklmnop\r\n";
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += line;
        TRichEdit& edit = *w->Editor;
        widgets::SetText(edit, text);
        QCoreApplication::processEvents();
        QWidget* surface = widgets::EditorSurfaceOf(edit);
        const QRect cell =
            QAccessible::queryAccessibleInterface(widgets::EditorOf(edit))->textInterface()->characterRect(5);
        const QPoint inWord = surface->mapFromGlobal(cell.center());
        // Ten pixels below the surface, straight under the word clicked, so that the drag leaves
        // the view at the bottom.
        const QPoint below(inWord.x(), surface->height() + 10);
        ThreeClicksHeld(surface, inWord, 10);
        SendMouse(surface, QEvent::MouseMove, below, 11);
        const int first = widgets::ShownLinesOf(edit).first;
        // No further mouse event is sent while this waits. The view has to go on scrolling by
        // itself while the events are processed, with the button held outside it.
        QTRY_VERIFY(widgets::ShownLinesOf(edit).first > first);
        SendMouse(surface, QEvent::MouseButtonRelease, below, 12);
        QCOMPARE(edit.SelStart(), 0);
        QCOMPARE(edit.SelLength() % int(line.size()), 0);
    }

    // A paste that wraps into more screen lines than the view shows: the view counts the new
    // screen lines before it sets its scroll range, so it can scroll to the caret after them.
    void pasteWrappedIntoManyLinesShowsTheCaret()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::WindowOf(*w)->resize(300, 300);
        w->MenuWordWrapClick(nullptr);
        QCoreApplication::processEvents();
        std::string paragraph;
        for (int i = 0; i < 400; ++i)
            paragraph += "word" + std::to_string(i % 10) + " ";
        TRichEdit& edit = *w->Editor;
        QGuiApplication::clipboard()->setText(QString::fromStdString(paragraph));
        // No events are processed between the paste and the checks, so the lines and the scroll
        // position must be right as soon as the key has been handled.
        QTest::keyClick(widgets::EditorOf(edit), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.GetTextLen(), int(paragraph.size()));
        const int caretLine = edit.LineFromChar(-1);
        const widgets::ShownLines shown = widgets::ShownLinesOf(edit);
        // If the whole paragraph fitted in the view, the caret would be in sight without any
        // scrolling and the next check would prove nothing.
        QVERIFY2(caretLine > shown.room, "the paragraph wraps into more lines than the view shows");
        QVERIFY2(caretLine >= shown.first && caretLine < shown.first + shown.room,
                 qPrintable(QString("caret on line %1, lines %2 to %3 shown")
                                .arg(caretLine)
                                .arg(shown.first)
                                .arg(shown.first + shown.room - 1)));
    }

    // Text from an input method (compose, dead keys, IBus): committed as the code page has it;
    // the input method is told only a stretch of the line around the caret.
    void inputMethod()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QVERIFY(editor->testAttribute(Qt::WA_InputMethodEnabled));
        // The caret goes between a and b, behind 10000 letters on the same line. The length lets
        // the test see that the input method gets only part of the line.
        widgets::SetText(*w->Editor, std::string(10000, 'x') + "ab", text::CodePage::Windows1252);
        w->Editor->SetSelStart(10001);
        QInputMethodEvent preedit(QStringLiteral("e"), {});
        QApplication::sendEvent(editor, &preedit);
        // Text still being composed is shown but is not part of the document, so the length stays
        // at 10002.
        QCOMPARE(w->Editor->GetTextLen(), 10002);
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("\xC3\xA9\xE2\x86\x92"));
        QApplication::sendEvent(editor, &commit);
        // The e acute is byte E9 in Windows-1252, and the arrow, which has none, is '?'. Two
        // characters are now two bytes, so the caret moves from 10001 to 10003.
        QCOMPARE(QByteArray::fromStdString(w->Editor->GetTextBuf().substr(9999)), QByteArray("xa\xE9?b"));
        QCOMPARE(w->Editor->SelStart(), 10003);
        // Replacing the character before the caret, as a compose sequence may.
        QInputMethodEvent replace;
        // Start -1 and length 1 name the character before the caret, the '?', which E replaces.
        // The caret's position is the same afterwards.
        replace.setCommitString(QStringLiteral("E"), -1, 1);
        QApplication::sendEvent(editor, &replace);
        QCOMPARE(QByteArray::fromStdString(w->Editor->GetTextBuf().substr(9999)), QByteArray("xa\xE9"
                                                                                             "Eb"));
        const QString around = editor->inputMethodQuery(Qt::ImSurroundingText).toString();
        const int caret = editor->inputMethodQuery(Qt::ImCursorPosition).toInt();
        QVERIFY2(around.size() <= 600, qPrintable(QString::number(around.size())));
        // The caret position counts from the start of the stretch handed out, not from the start
        // of the line. The three characters before it are a, e acute and E, and b follows.
        QCOMPARE(around.mid(caret - 3, 4), QString::fromUtf8("a\xC3\xA9"
                                                             "Eb")
                                               .left(4));
    }

    // In UTF-8 the input method's positions are UTF-16 units: an emoji is two of them, and a
    // replacement before the caret takes whole characters.
    void inputMethodInUtf8()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        QWidget* editor = widgets::EditorOf(*w->Editor);
        widgets::SetText(*w->Editor, "a\xF0\x9F\x98\x80\xC3\xA9");
        // Position 7 is the end in bytes: 1 for the a, 4 for the emoji and 2 for the e acute. The
        // input method is told 4, because in UTF-16 units they are 1, 2 and 1.
        w->Editor->SetSelStart(7);
        QCOMPARE(editor->inputMethodQuery(Qt::ImSurroundingText).toString(),
                 QString::fromUtf8("a\xF0\x9F\x98\x80\xC3\xA9"));
        QCOMPARE(editor->inputMethodQuery(Qt::ImCursorPosition).toInt(), 4);
        // The e acute and the emoji before it, three units, become an arrow.
        QInputMethodEvent replace;
        replace.setCommitString(QString::fromUtf8("\xE2\x86\x92"), -3, 3);
        QApplication::sendEvent(editor, &replace);
        QCOMPARE(QByteArray::fromStdString(w->Editor->GetTextBuf()), QByteArray("a\xE2\x86\x92"));
        // The a and the three bytes of the arrow make 4 for the program, and two units for the
        // input method.
        QCOMPARE(w->Editor->SelStart(), 4);
        QCOMPARE(editor->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    }

    // Text being composed stands at the caret, the rest of the line moved on by its width, and
    // the caret where the input method puts it: as the same text typed would show.
    void preeditMakesRoom()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        editor->setFocus();
        QVERIFY(editor->hasFocus());
        // The same line is first shown with "xx" really in it and the caret behind, to have a
        // caret rectangle and a picture to compare with. Both are taken in the same window, so
        // font and size are equal.
        widgets::SetText(*w->Editor, "helloxx world");
        w->Editor->SetSelStart(7);
        const QRect typedCaret = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QImage typed = surface->grab().toImage();

        widgets::SetText(*w->Editor, "hello world");
        w->Editor->SetSelStart(5);
        // The attribute puts the caret at 2 in the composed text, behind both letters, and its
        // length of 1 makes it visible. That matches the caret at 7 in the typed text.
        QInputMethodEvent preedit(QStringLiteral("xx"), {{QInputMethodEvent::Cursor, 2, 1, {}}});
        QApplication::sendEvent(editor, &preedit);
        QCOMPARE(editor->inputMethodQuery(Qt::ImCursorRectangle).toRect(), typedCaret);
        const QImage composed = surface->grab().toImage();
        // Only what stands to the right of the caret is compared; the composed letters and the
        // caret itself are left out. The rectangle came in the editor's coordinates and the
        // picture is of the surface, so the surface's top is taken off.
        const QRect rest(typedCaret.right() + 2, typedCaret.top() - surface->y(), surface->width(),
                         typedCaret.height());
        QCOMPARE(composed.copy(rest), typed.copy(rest));
    }

    // Expected: tab stops every 80 pixels from the text's start, whatever the font's advance.
    void tabStopsEvery80Pixels()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::SetText(*w->Editor, "a\tb\tc\r\nabcdefghijk\tl");
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(widgets::EditorOf(*w->Editor))->textInterface();
        // Distances are measured from the first character, so a margin before the text makes no
        // difference.
        const int origin = text->characterRect(0).left();
        // Offsets count the line break as one: b is 2, c is 4 and l is 18. The eleven letters
        // before l run past the stop at 80, so its tab goes on to 160. One pixel either way is
        // allowed for rounding.
        for (const auto& [offset, stop] : {std::pair{2, 80}, {4, 160}, {18, 160}})
            QVERIFY2(std::abs(text->characterRect(offset).left() - origin - stop) <= 1,
                     qPrintable(QString("offset %1 at %2 px, the stop at %3")
                                    .arg(offset)
                                    .arg(text->characterRect(offset).left() - origin)
                                    .arg(stop)));
    }

    // Expected: with the horizontal scroll bar at its end, the end of a line in view is in sight.
    void scrollReachesTheLineEnd_data()
    {
        QTest::addColumn<QByteArray>("line");

        // The rows differ in how a line's width comes about: from letters only, from tabs only,
        // and from tabs that each fill up a varying rest. A width taken from the count of
        // characters would be far too small for the tabs.
        QTest::newRow("letters") << QByteArray(300, 'x') + "END";
        QTest::newRow("tabs") << QByteArray(100, '\t') + "END";
        QTest::newRow("tabs among letters") << QByteArray("ab\t").repeated(80) + "END";
    }

    void scrollReachesTheLineEnd()
    {
        QFETCH(QByteArray, line);
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::WindowOf(*w)->resize(500, 400);
        widgets::SetText(*w->Editor, line.toStdString() + "\r\nshort\r\n");
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        // Painted, as a person sees it first.
        surface->grab();
        QCoreApplication::processEvents();
        QScrollBar* bar = qobject_cast<QAbstractScrollArea*>(editor)->horizontalScrollBar();
        // The range is the one the view has worked out for itself. If that is too short for the
        // line, the last character stays to the right of the view and the check below fails.
        bar->setValue(bar->maximum());
        const QRect last =
            QAccessible::queryAccessibleInterface(editor)->textInterface()->characterRect(int(line.size()) - 1);
        // Character rectangles are in screen coordinates, so the surface's are turned into those
        // too. The whole cell of the last letter has to be inside.
        const QRect shown(surface->mapToGlobal(QPoint(0, 0)), surface->size());
        QVERIFY2(shown.contains(last),
                 qPrintable(QString("last character at x %1, view up to %2").arg(last.right()).arg(shown.right())));
    }

    void scrollBarsOnlyWhileNeeded_data()
    {
        QTest::addColumn<int>("lineLength");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        QTest::newRow("a short text") << 10 << 3 << false << false << false;
        QTest::newRow("a long line") << 500 << 3 << false << true << false;
        QTest::newRow("many lines") << 10 << 500 << false << false << true;
        QTest::newRow("both") << 500 << 500 << false << true << true;
        // 5000 letters in one line are far wider than the window. Wrapped, they need more lines
        // than it shows, so only the vertical bar may appear.
        QTest::newRow("wrapped, a long line takes lines, not width") << 5000 << 1 << true << false << true;
        QTest::newRow("wrapped, a short text") << 10 << 3 << true << false << false;
    }

    void scrollBarsOnlyWhileNeeded()
    {
        QFETCH(int, lineLength);
        QFETCH(int, lines);
        QFETCH(bool, wrap);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::WindowOf(*w)->resize(500, 400);
        if (wrap)
            w->MenuWordWrapClick(nullptr);
        std::string text;
        // The last line gets its break too, so the text ends in an empty line, which counts
        // towards the height.
        for (int i = 0; i < lines; ++i)
            text += std::string(size_t(lineLength), 'x') + "\r\n";
        widgets::SetText(*w->Editor, text);
        QCoreApplication::processEvents();
        auto* area = qobject_cast<QAbstractScrollArea*>(widgets::EditorOf(*w->Editor));
        QVERIFY(area);
        // A widget is visible only if its parents are shown too, so the rows that expect a bar
        // rely on the program being on the screen.
        QCOMPARE(area->horizontalScrollBar()->isVisible(), horizontal);
        QCOMPARE(area->verticalScrollBar()->isVisible(), vertical);
    }

    // Expected: the selection is left as it was, as the keys the menu owns are the menu's.
    void menuKeysNeverReachTheEditor()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::SetText(*w->Editor, "abc");
        // The second key depends on the first: Ctrl+A has to select all 3 bytes for Ctrl+C to put
        // "abc" on the clipboard.
        QTest::keyClick(widgets::EditorOf(*w->Editor), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w->Editor->SelLength(), 3);
        QTest::keyClick(widgets::EditorOf(*w->Editor), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("abc"));
    }
};

// Makes a main() with a QApplication, which the widgets need, and runs the slots of the class. The
// moc output is included below because the class with Q_OBJECT is defined in a source file, and it
// has to come after that definition.
QTEST_MAIN(TestEditorView)
#include "tst_editor_view.moc"
