// Keys typed into a document window's editor, and the text and selection they leave: the moves,
// edits and selections a Linux edit control makes, on text whose line breaks are CR LF; keys on
// wrapped lines, the page keys, and the keys the menu owns.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "testsupport/Keys.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/StatusBar.h"
#include "testsupport/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <map>

// Drives a document window's editor with simulated keys and compares what is left: the bytes of
// the text, the selection, the caret's screen line and the first line in view. Two tables of short
// rows share one runner, which turns a marked-up string into text, anchor and caret, plays the
// row's keys and checks the result, once in Windows-1252 and once in UTF-8. The tests after it
// build their own documents for wrapped lines, paging, and keys that a shortcut or the menu also
// claims. The program is started before a test row and ended after it, so no text, caret or undo
// history carries over from one row to the next.
class TestEditorKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedModal> modal;

private slots:
    // Qt Test runs this before each test function, and for a function with a data table before
    // each of its rows, so a row can count on a program just started.
    void init()
    {
        // Made before the program starts and let go only after it has ended, so that it is there
        // for the program's whole run.
        modal = std::make_unique<ScriptedModal>();
        StartProgramOnScreen();
    }

    void cleanup()
    {
        EndProgram();
        modal.reset();
    }

    void keys_data()
    {
        // before: the text, '|' where the caret stands and '[' where the selection's anchor is;
        // keys: key names, 'text' typed, paste=text pasted with Ctrl+V.
        KeyColumns();

        QTest::newRow("Left") << "ab|c"
                              << "Left" << QByteArray("abc") << 1 << 0;
        // The break is two characters but one step: the text is loaded as "ab", CR, LF, "cd", the
        // caret stands at 4, and Left puts it at 2, not at 3 between CR and LF.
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
        // Here the caret is the lower end, 1, and the anchor 3, so Right has to go by the
        // selection's ends and not by the caret, which would give 2.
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
        // The 'x' typed after Enter shows where the caret went: "ab" is 2, CR LF makes 4, and the
        // 'x' leaves it at 5.
        QTest::newRow("Enter is CR LF") << "ab|"
                                        << "Ret 'x'" << QByteArray("ab\r\nx") << 5 << 0;
        QTest::newRow("Shift+Enter is CR LF too") << "ab|"
                                                  << "S-Ret" << QByteArray("ab\r\n") << 4 << 0;
        QTest::newRow("Tab") << "a|b"
                             << "Tab" << QByteArray("a\tb") << 2 << 0;
        QTest::newRow("typing replaces the selection") << "a[bc|d"
                                                       << "'X'" << QByteArray("aXd") << 2 << 0;
        // X takes the place of b; Y and Z find only the line break ahead and are inserted before
        // it, so the second line is neither eaten nor joined on.
        QTest::newRow("Insert: overwrite up to the line's end") << "a|b\ncd"
                                                                << "Ins 'XYZ'" << QByteArray("aXYZ\r\ncd") << 4 << 0;
        QTest::newRow("Insert twice: inserting again") << "a|b"
                                                       << "Ins Ins 'X'" << QByteArray("aXb") << 2 << 0;
        QTest::newRow("Home and End") << "ab|cd"
                                      << "End" << QByteArray("abcd") << 4 << 0;
        // The line starts at 3, after "x" and its CR LF, and the caret stood at 5, so the
        // selection starts at 3 and is 2 long.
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
        // Two presses end at 5, the start of "two", so the first must stop before the comma is
        // passed; a first press that went straight to 5 would put the second at the end of the
        // text.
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
        // Shift+Left moves the caret back towards an anchor that stays at 0: the caret goes 1, 2,
        // 1, and one character is left selected.
        QTest::newRow("Shift+Right then Shift+Left") << "|abc"
                                                     << "S-Right S-Right S-Left" << QByteArray("abc") << 0 << 1;
        // The second line starts at 5, three letters and CR LF further on, so one character into
        // it is 6.
        QTest::newRow("Down keeps the column") << "a|bc\nxyz"
                                               << "Down" << QByteArray("abc\r\nxyz") << 6 << 0;
        // The lines start at 0, 8 and 11. Going down from 4, the caret can only stand at the end
        // of "x", yet the next Down gives 11 + 4 = 15: the column wanted is remembered from before
        // the short line.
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
        // The caret starts after "c", one character into its line, and keeps that column: 1 on the
        // first line, not 0.
        QTest::newRow("Page Up near the start reaches the first line") << "a\nb\nc|"
                                                                       << "PgUp" << QByteArray("a\r\nb\r\nc") << 1 << 0;
        QTest::newRow("Shift+Page Down") << "|a\nb\nc"
                                         << "S-PgDn" << QByteArray("a\r\nb\r\nc") << 0 << 6;
        QTest::newRow("typing is undone as one step") << "x|"
                                                      << "'abc' C-Z" << QByteArray("x") << 1 << 0;
        // The text goes "xab", "xa", "xac", and one undo gives "xa". Were the 'c' joined to the
        // typing before the backspace, undo would go back further than that.
        QTest::newRow("a backspace ends the typing run") << "x|"
                                                         << "'ab' BS 'c' C-Z" << QByteArray("xa") << 2 << 0;
        // Undo brings back the selection along with the text: "bc" is selected again from 1, not
        // just put back with the caret beside it.
        QTest::newRow("undo restores the selection") << "a[bc|d"
                                                     << "'X' C-Z" << QByteArray("abcd") << 1 << 2;
        QTest::newRow("paste turns LF into CR LF") << "a|"
                                                   << "paste=b\nc" << QByteArray("ab\r\nc") << 5 << 0;
        // The emoji is two UTF-16 units and has no byte in Windows-1252. It must count as one lost
        // character, so the caret ends at 3, after "a?!".
        QTest::newRow("a pasted character beyond 16 bits is one '?'")
            << "a|" << QString::fromUtf8("paste=\xF0\x9F\x98\x80!") << QByteArray("a?!") << 3 << 0;
        // The a with a macron is not in Windows-1252 and becomes '?', while the euro sign is, as
        // the byte 80 hex; a character above 255 is thus not lost merely for its number.
        QTest::newRow("a pasted character without a byte is '?'")
            << "|" << QString::fromUtf8("paste=\xC4\x81\xE2\x82\xAC") << QByteArray("?\x80") << 2 << 0;
        // The cut leaves "ad" with the caret at 1, End moves it to 2, and the paste puts "bc"
        // there, which ends at 4.
        QTest::newRow("cut and paste back") << "a[bc|d"
                                            << "C-X End C-V" << QByteArray("adbc") << 4 << 0;
    }

    // The rows above have only ASCII in their starting text, so the positions the runner counts in
    // UTF-8 bytes are right for this code page too.
    void keys() { RunKeys(text::CodePage::Windows1252); }

    // In UTF-8 a character is several bytes: the caret and every edit step over it whole.
    // Positions are bytes, as the program counts.
    void utf8Keys_data()
    {
        // Qt Test needs the columns before the first row, and a row's values must follow in their
        // order and with their types.
        KeyColumns();
        // The caret starts at byte 3, after "a" and the two bytes of the e acute, and one Left
        // takes it to 1; 2 would be inside the character.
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
        // The selection's length is in bytes as well: one arrow is 3, from 1 to 4.
        QTest::newRow("Shift+Left from the end over an arrow")
            << QString::fromUtf8("a\xE2\x86\x92|") << "S-Left" << QByteArray("a\xE2\x86\x92") << 1 << 3;
        // The e acute is two bytes and the arrow three, so the caret moves from 2 to 7 for two
        // keys.
        QTest::newRow("typed e acute and arrow are their UTF-8 bytes")
            << "ab|" << QString::fromUtf8("'\xC3\xA9\xE2\x86\x92'") << QByteArray("ab\xC3\xA9\xE2\x86\x92") << 7 << 0;
        // The word is four characters but five bytes, and the blank after it is passed too, so the
        // next word starts at 6.
        QTest::newRow("Ctrl+Right over a word with an accent")
            << QString::fromUtf8("|caf\xC3\xA9 bar") << "C-Right" << QByteArray("caf\xC3\xA9 bar") << 6 << 0;
        QTest::newRow("Ctrl+Left over a word of CJK") << QString::fromUtf8("a \xE4\xB8\xAD\xE6\x96\x87|") << "C-Left"
                                                      << QByteArray("a \xE4\xB8\xAD\xE6\x96\x87") << 2 << 0;
        // One key takes the place of one character, whatever the bytes: the three of the CJK
        // character go and one comes, which leaves the caret at 2.
        QTest::newRow("overwrite types over one whole character") << QString::fromUtf8("a|\xE4\xB8\xAD"
                                                                                       "b")
                                                                  << "Ins 'x'" << QByteArray("axb") << 2 << 0;
        // The other way round, three bytes replace the one of "b". Overwriting as many bytes as
        // are typed would have taken the "c" as well.
        QTest::newRow("overwrite of an ASCII letter by a wide one") << "a|bc" << QString::fromUtf8("Ins '\xE4\xB8\xAD'")
                                                                    << QByteArray("a\xE4\xB8\xAD"
                                                                                  "c")
                                                                    << 4 << 0;
        // The caret is two characters into the second line. Two characters into the first are 4
        // bytes; a column kept in bytes would stop at 2, after a single e acute.
        QTest::newRow("Up keeps to whole characters") << QString::fromUtf8("\xC3\xA9\xC3\xA9\xC3\xA9\nab|c") << "Up"
                                                      << QByteArray("\xC3\xA9\xC3\xA9\xC3\xA9\r\nabc") << 4 << 0;
        QTest::newRow("a pasted arrow is its bytes") << "a|b" << QString::fromUtf8("paste=\xE2\x86\x92")
                                                     << QByteArray("a\xE2\x86\x92"
                                                                   "b")
                                                     << 4 << 0;
    }
    void utf8Keys() { RunKeys(text::CodePage::Utf8); }

private:
    // Both tables take their columns from here because RunKeys fetches them by these names: a
    // column renamed here must be renamed there.
    static void KeyColumns()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
    }

    // Plays one row in a new document: the marks are turned into positions and taken out, the text
    // is loaded in the given code page, the keys are sent in turn, and only the final state is
    // compared.
    void RunKeys(text::CodePage page)
    {
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QByteArray, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);

        // The new document becomes the active child, which is what the unchecked cast on the next
        // line depends on.
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        QWidget* editor = widgets::EditorOf(*w->Editor);
        // Positions in the text as loaded: each line break is CR LF.
        QString crLf = before;
        // Done before any position is counted, since a break written as one character in a row is
        // two in the editor: in "ab\n|cd" the caret is at 4, not 3.
        crLf.replace("\n", "\r\n");
        // Measured as the UTF-8 size of what stands before the mark, so an e acute counts 2. A row
        // must have its '|'; a '[' is optional, and -1 says there is none.
        int caret = int(crLf.left(crLf.indexOf('|')).toUtf8().size());
        int anchor = crLf.contains('[') ? int(crLf.left(crLf.indexOf('[')).toUtf8().size()) : -1;
        // Each mark is itself one byte, so whichever comes second was counted one too far. In
        // "a[bc|d" the marks are at 1 and 4, giving anchor 1 and caret 3; in "a|bc[d" it is the
        // anchor that goes from 4 to 3. With no '[' both are the caret, an empty selection.
        if (anchor < 0)
            anchor = caret;
        else if (anchor < caret)
            --caret;
        else
            --anchor;
        crLf.remove('|').remove('[');
        widgets::SetText(*w->Editor, crLf.toStdString(), page);
        // The order of the two matters, as it says which end moves with Shift and which stays.
        widgets::Select(*w->Editor, anchor, caret);

        // Keys are split at blanks, so text typed in quotes cannot have a blank in it. It goes out
        // one UTF-16 unit at a time, which suits characters within 16 bits only.
        for (const QString& token : keys.split(' ', Qt::SkipEmptyParts)) {
            if (token.startsWith('\'')) {
                // Beyond ASCII as a key of a layout that has the character.
                for (const QChar typed : token.mid(1, token.size() - 2))
                    if (typed.unicode() < 0x80)
                        QTest::keyClick(editor, typed.toLatin1());
                    else
                        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(typed), Qt::NoModifier);
            } else if (token.startsWith("paste=")) {
                // Taken from the whole string and not from the token, so that pasted text may hold
                // blanks. For the same reason a paste has to be the last thing in a row, and the
                // loop ends after it.
                QGuiApplication::clipboard()->setText(keys.mid(keys.indexOf("paste=") + 6));
                QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
                break;
            } else {
                const Chord chord = ChordOf(token);
                QTest::keyClick(editor, chord.key, chord.mods);
            }
        }
        // Compared as raw bytes, so a wrong code page or a lone LF shows even where the text would
        // look the same on screen.
        QCOMPARE(QByteArray::fromStdString(w->Editor->GetTextBuf()), text);
        QCOMPARE(w->Editor->SelStart(), selStart);
        QCOMPARE(w->Editor->SelLength(), selLength);
        // A row also fails if the modal recorded any text, even though the editor's content came
        // out right.
        QCOMPARE(modal->Texts(), std::vector<std::string>{});
    }

private slots:

    // While wrapping, Home, End, Up and Down go by screen lines; End stops before the blank
    // that ends a wrapped line, so that the caret stays on it.
    void keysOnWrappedLines()
    {
        // The window is made narrow and wrapping turned on before the text goes in; 40 words of
        // six characters with their blanks are then far wider than a line.
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::WindowOf(*w)->resize(300, 300);
        w->MenuWordWrapClick(nullptr);
        std::string paragraph;
        for (int i = 0; i < 40; ++i)
            paragraph += "word" + std::to_string(i % 10) + " ";
        widgets::SetText(*w->Editor, paragraph + "\r\nnext");
        // Lets the resize and the wrapping settle, since the line starts read next are taken as
        // fixed for the rest of the test.
        QCoreApplication::processEvents();
        TRichEdit& edit = *w->Editor;
        // Where the lines break depends on the font, so the starts are asked of the editor and the
        // expected positions are all worked out from them.
        const int second = edit.LineIndex(1), third = edit.LineIndex(2);
        QVERIFY2(second > 0 && third > second && edit.LineFromChar(int(paragraph.size())) > 2, "the paragraph wraps");
        // The blank belongs to the end of the first screen line, and it is what End has to stop
        // before: second itself would already be on the next line.
        QCOMPARE(paragraph[size_t(second - 1)], ' ');
        QWidget* editor = widgets::EditorOf(edit);
        edit.SetSelStart(0);
        QTest::keyClick(editor, Qt::Key_End);
        QCOMPARE(edit.SelStart(), second - 1);
        QCOMPARE(edit.LineFromChar(-1), 0);
        QTest::keyClick(editor, Qt::Key_Home);
        QCOMPARE(edit.SelStart(), 0);
        QTest::keyClick(editor, Qt::Key_Right);
        QTest::keyClick(editor, Qt::Key_Down);
        // Right put the caret at 1, so Down lands one character into the second screen line,
        // though both lines are in the same paragraph.
        QCOMPARE(edit.SelStart(), second + 1);
        QTest::keyClick(editor, Qt::Key_Down, Qt::ShiftModifier);
        // The anchor stays at second + 1 and the caret goes to third + 1, so the length is the
        // distance between the two line starts.
        QCOMPARE(edit.SelStart(), second + 1);
        QCOMPARE(edit.SelLength(), third - second);
        QTest::keyClick(editor, Qt::Key_Home);
        // Home works from the caret's end of the selection, which is on the third line, and drops
        // the selection.
        QCOMPARE(edit.SelStart(), third);
        QCOMPARE(edit.LineFromChar(-1), 2);
    }

    // A paragraph that is one word breaks inside it: End goes to the break and stays at the end
    // of the caret's screen line, though the same position starts the next; Home, Up and Down
    // go from that line, and the lines counted for the status bar are the caret's.
    void keysOnALineWrappedInsideAWord()
    {
        // The same setup, but with 300 letters and no blank there is nowhere to break except
        // inside the word, and so no character for End to stop before.
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::WindowOf(*w)->resize(300, 300);
        w->MenuWordWrapClick(nullptr);
        widgets::SetText(*w->Editor, std::string(300, 'b') + "\r\nnext");
        QCoreApplication::processEvents();
        TRichEdit& edit = *w->Editor;
        const int second = edit.LineIndex(1), third = edit.LineIndex(2), fourth = edit.LineIndex(3);
        QVERIFY2(second > 0 && third > second && fourth > third && fourth < 300, "the word breaks into 4 lines");
        QWidget* editor = widgets::EditorOf(edit);
        // Where the caret is and the screen line counted for it.
        const auto caret = [&] { return std::pair{edit.SelStart() + edit.SelLength(), edit.LineFromChar(-1)}; };
        edit.SetSelStart(3);
        QTest::keyClick(editor, Qt::Key_End);
        QCOMPARE(caret(), std::pair(second, 0));
        QTest::keyClick(editor, Qt::Key_End);
        // A second End must not take the caret for one at the start of the next line and run on to
        // third.
        QCOMPARE(caret(), std::pair(second, 0));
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
        // Left steps back from the break by one letter and stays on the first line.
        QCOMPARE(caret(), std::pair(second - 1, 0));
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Right);
        QCOMPARE(caret(), std::pair(second + 1, 1));
        // A selection that starts at the caret at the end of the first line starts on that line.
        widgets::Select(edit, fourth, 1);
        // The anchor is at fourth and the caret at 1, so End moves the selection's start forward
        // to second. SelStart is read directly here, because the sum in the caret helper gives the
        // far end of a selection, which is now the anchor.
        QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(edit.SelStart(), second);
        QCOMPARE(edit.SelLength(), fourth - second);
        QCOMPARE(edit.LineFromChar(-1), 0);
    }

    // Page Down moves the caret by the lines the view shows whole, to the last line where less
    // than a page is left, and never scrolls the last line up from the bottom of the view; Page
    // Up likewise. Tried at every height within one line's spacing, since what is left over
    // below the last whole line is what the paging got wrong.
    void pageKeys_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("keys"); // E: Ctrl+End, H: Ctrl+Home, U: Up, D: Down, N: Page Down, P: Page Up
        // E: Ctrl+End, H: Ctrl+Home, U: Up, D: Down, N: Page Down, P: Page Up, S: Shift+Page Down
        QTest::addColumn<int>("caretLine"); // 0: a page below the first; -1: a page above the last
        QTest::addColumn<QString>("view");  // "end": the last line at the bottom; "start"; "page": a page down
        QTest::addColumn<int>("selected");  // characters, line breaks counted as two
        // Expected: line 120 and the view as it was. Buggy: line 119, the view one line past the end.
        QTest::newRow("two lines above the end") << 120 << "EUUN" << 120 << "end" << 0;
        QTest::newRow("one line above the end") << 120 << "EUN" << 120 << "end" << 0;
        QTest::newRow("at the end") << 120 << "EN" << 120 << "end" << 0;
        // The expected line depends on the height of the view, so 0 stands for it here and is
        // worked out once the view is measured.
        QTest::newRow("from the start") << 120 << "HN" << 0 << "page" << 0;
        QTest::newRow("two lines below the start") << 120 << "HDDP" << 1 << "start" << 0;
        QTest::newRow("a page up from the end") << 120 << "ENP" << -1 << "page before end" << 0;
        QTest::newRow("text shorter than a page") << 5 << "HN" << 5 << "start" << 0;
        // Selected from the end of line 118 to the end of line 120; the status bar names the line
        // where the selection starts.
        QTest::newRow("Shift+Page Down two lines above the end") << 120 << "EUUS" << 118 << "end" << 20;
    }
    void pageKeys()
    {
        QFETCH(int, lines);
        QFETCH(QString, keys);
        QFETCH(int, caretLine);
        QFETCH(QString, view);
        QFETCH(int, selected);
        frmMain->MenuNewClick(nullptr);
        TfrmEdit* window = frmMain->ActiveDocument();
        QVERIFY(window);
        QWidget* editor = widgets::EditorOf(*window->Editor);
        editor->setFocus();
        std::string text;
        for (int i = 1; i <= lines; ++i)
            text += "line " + std::to_string(i) + (i < lines ? "\r\n" : "");
        const int spacing = editor->fontMetrics().lineSpacing();
        // One pixel more each round, up to a full line's spacing, so that every size of the strip
        // below the last whole line comes up once.
        for (int extra = 0; extra < spacing; ++extra) {
            widgets::WindowOf(*window)->resize(600, 400 + extra);
            QCoreApplication::processEvents();
            // Loaded again each round. The key strings all begin with Ctrl+End or Ctrl+Home, so
            // the moves start from a known place whatever the round before left.
            widgets::SetText(*window->Editor, text);
            for (QChar k : keys) {
                // A letter without an entry makes the lookup throw, so a mistyped key string
                // cannot pass as a row with fewer keys.
                const std::map<char, std::pair<Qt::Key, Qt::KeyboardModifiers>> named = {
                    {'E', {Qt::Key_End, Qt::ControlModifier}},
                    {'H', {Qt::Key_Home, Qt::ControlModifier}},
                    {'U', {Qt::Key_Up, {}}},
                    {'D', {Qt::Key_Down, {}}},
                    {'N', {Qt::Key_PageDown, {}}},
                    {'P', {Qt::Key_PageUp, {}}},
                    {'S', {Qt::Key_PageDown, Qt::ShiftModifier}},
                };
                const auto& [key, mods] = named.at(k.toLatin1());
                QTest::keyClick(editor, key, mods);
            }
            const widgets::ShownLines shown = widgets::ShownLinesOf(*window->Editor);
            // The bounds keep the rows meaningful: more than 5 lines of room makes the five-line
            // text shorter than a page, and fewer than 100 leaves the 120 lines well longer than
            // one.
            QVERIFY(shown.room > 5 && shown.room < 100);
            const QByteArray where = "at a view " + QByteArray::number(shown.room) + " lines and " +
                                     QByteArray::number(extra) + " pixels high";
            const int expectedLine = caretLine > 0 ? caretLine : caretLine == 0 ? shown.room + 1 : lines - shown.room;
            QVERIFY2(CaretLine() == "Line " + std::to_string(expectedLine),
                     (CaretLine() + " " + where.toStdString()).c_str());
            // First lines are counted from zero, unlike the line in the status bar. All four are
            // worked out for any row, but only the one the row names is looked up, so a negative
            // one for the short text does no harm.
            const std::map<QString, int> firstShown = {
                {"end", lines - shown.room},
                {"start", 0},
                {"page", shown.room},
                {"page before end", lines - 2 * shown.room},
            };
            QVERIFY2(shown.first == firstShown.at(view),
                     (QByteArray::number(shown.first) + " the first line in view " + where).constData());
            QCOMPARE(window->Editor->SelLength(), selected);
        }
    }

    // Expected: the editing keys edit, though a shortcut of the whole program names them.
    void editingKeysAreTheEditors_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QByteArray>("expected");
        // The caret stands between "b" and "c", so each key leaves a different text: Backspace
        // takes the "b", Delete the "c".
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << QByteArray("ac");
        QTest::newRow("Delete") << int(Qt::Key_Delete) << QByteArray("ab");
        QTest::newRow("Return") << int(Qt::Key_Return) << QByteArray("ab\r\nc");
        QTest::newRow("x") << int(Qt::Key_X) << QByteArray("abxc");
    }
    void editingKeysAreTheEditors()
    {
        QFETCH(int, key);
        QFETCH(QByteArray, expected);
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::SetText(*w->Editor, "abc");
        w->Editor->SetSelStart(2);
        QWidget* editor = widgets::EditorOf(*w->Editor);
        // The shortcut is in force throughout the program. Qt first offers a key to the focus
        // widget as a ShortcutOverride event, and only if the widget accepts that does the key
        // arrive as typing and the shortcut stay quiet.
        QShortcut elsewhere(QKeySequence(key), editor->window(), nullptr, nullptr, Qt::ApplicationShortcut);
        QSignalSpy fired(&elsewhere, &QShortcut::activated);
        QTest::keyClick(editor, Qt::Key(key));
        // Both checks are needed: the count shows that the shortcut did not take the key, the text
        // that the editor did act on it.
        QCOMPARE(fired.count(), 0);
        QCOMPARE(QByteArray::fromStdString(w->Editor->GetTextBuf()), expected);
    }

    // Expected: the selection is left as it was, as the keys the menu owns are the menu's.
    void menuKeysNeverReachTheEditor()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::SetText(*w->Editor, "abc");
        // The key is sent to the editor's widget, as when a user types there, and judged only by
        // its effect: all three characters selected.
        QTest::keyClick(widgets::EditorOf(*w->Editor), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w->Editor->SelLength(), 3);
        // Copies the selection the Ctrl+A above made, so the order of the two keys matters.
        QTest::keyClick(widgets::EditorOf(*w->Editor), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("abc"));
    }
};

// Supplies a main that makes the QApplication and runs the tests. The moc file is included after
// it because a class with Q_OBJECT that is declared in a .cpp file needs its generated code in the
// same unit.
QTEST_MAIN(TestEditorKeys)
#include "tst_editor_keys.moc"
