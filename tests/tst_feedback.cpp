// Editing commands and what the frame's tool buttons and status panels show.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Texts.h"
#include "testsupport/Widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

// Drives the running program through menu handlers, button handlers and key presses, then compares
// the buttons' enabled states, the status texts, the editor's bytes, the clipboard and the
// messages asked for with expected values. The table-driven slots take their rows from the slot of
// the same name ending in _data. Each row gets a program of its own, started in init and ended in
// cleanup, and modal answers its dialogs and records their messages. Document windows come from
// the frame's New command, and the helpers then act on the active one or on the window they are
// handed. Caret positions count bytes, with a line break as two.
class TestFeedback : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedModal> modal;
    // One folder serves the whole run, since QTest calls all slots on the same object; a file
    // written again under the same name replaces the one from the row before.
    QTemporaryDir dir;

    TfrmEdit* Active() { return frmMain->ActiveDocument(); }
    TfrmEdit* NewDocument()
    {
        // The click returns nothing, so the new window is found by being the active one
        // afterwards.
        frmMain->MenuNewClick(nullptr);
        return Active();
    }
    // Types through real key events, with Return between the parts, so the editor's own key
    // handling runs: "ab\ncd" becomes a, b, Return, c, d. A text ending in \n ends with Return
    // pressed, as its last part is empty.
    void Type(TfrmEdit* w, const QString& text)
    {
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(widgets::EditorOf(*w->Editor), Qt::Key_Return);
            QTest::keyClicks(widgets::EditorOf(*w->Editor), lines[i]);
        }
    }
    void Key(TfrmEdit* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(widgets::EditorOf(*w->Editor), key, mods);
    }
    // One digit for each button, 1 for enabled, in the order Save, Print, Cut, Copy, Paste, Undo.
    // "110001" thus means that Save, Print and Undo can be clicked and the other three cannot.
    static std::string Buttons()
    {
        std::string s;
        for (TToolButton* b : {frmMain->SaveButton, frmMain->PrintButton, frmMain->CutButton, frmMain->CopyButton,
                               frmMain->PasteButton, frmMain->UndoButton})
            s += b->Enabled() ? '1' : '0';
        return s;
    }
    // Panel 0 holds the caret's line and column, panel 1 the document's name or a quote.
    static std::string Panel(int i) { return frmMain->StatusBar->Panels(i)->Text(); }
    std::string WriteFile(const char* name, const std::string& bytes)
    {
        const std::string path = dir.filePath(name).toStdString();
        // Binary mode keeps the CR LF pairs as they are given. The stream is a temporary, so the
        // file is flushed and closed at the end of this statement, before anyone is handed the
        // path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private slots:
    void init()
    {
        // The modal is there before the program starts and goes only after it has ended, so a
        // dialog raised during either still meets the scripted one.
        modal = std::make_unique<ScriptedModal>();
        StartProgramOnScreen();
    }

    void cleanup()
    {
        EndProgram();
        modal.reset();
    }

    // Save Print Cut Copy Paste Undo, then the two panels, after each event.
    void feedbackTable_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("panel0");
        QTest::addColumn<QString>("panel1");
        // No events at all: this is the state of a frame without documents, which closing the last
        // window must bring back.
        QTest::newRow("frame shown") << ""
                                     << "000000"
                                     << ""
                                     << "<quote>";
        // Undo is enabled in a new document although there is nothing to undo; clicking it then
        // brings a message, which undo() checks.
        QTest::newRow("new, clipboard empty") << "new"
                                              << "110001"
                                              << "Line 1    Col 1"
                                              << "Untitled";
        QTest::newRow("new, clipboard text") << "clip new"
                                             << "110011"
                                             << "Line 1    Col 1"
                                             << "Untitled";
        // The caret stands after "cd" on the second line, and columns count from 1, hence Col 3.
        QTest::newRow("typed, nothing selected") << "new type"
                                                 << "110001"
                                                 << "Line 2    Col 3"
                                                 << "Untitled";
        QTest::newRow("selection") << "new type selectall"
                                   << "111101"
                                   << "Line 1    Col 1"
                                   << "Untitled";
        // Copy puts text on the clipboard but leaves the selection alone, and the buttons are set
        // anew when the selection changes. Paste therefore stays 0 here although there is now
        // something to paste.
        QTest::newRow("copy leaves Paste stale") << "new type selectall copy"
                                                 << "111101"
                                                 << "Line 1    Col 1"
                                                 << "Untitled";
        // Ctrl+End drops the selection, and that change brings all buttons up to date: Cut and
        // Copy go off, and Paste at last comes on.
        QTest::newRow("then the selection changes") << "new type selectall copy end"
                                                    << "110011"
                                                    << "Line 2    Col 3"
                                                    << "Untitled";
        QTest::newRow("last window closed") << "new close"
                                            << "000000"
                                            << ""
                                            << "<quote>";
        // The window that is left becomes the active one, and the frame must show its state rather
        // than that of an empty frame.
        QTest::newRow("one of two closed") << "new new close"
                                           << "110001"
                                           << "Line 1    Col 1"
                                           << "Untitled";
        // The editors take the focus before the frame's window is active: the first focus
        // an editor gets counts as entering it, also when it comes with the window's activation.
        QTest::newRow("started with a file") << "start"
                                             << "110001"
                                             << "Line 1    Col 1"
                                             << "<quote>";
        QTest::newRow("loaded") << "open"
                                << "110001"
                                << "Line 1    Col 1"
                                << "<path>";
    }

    void feedbackTable()
    {
        QFETCH(QString, events);
        QFETCH(QString, buttons);
        QFETCH(QString, panel0);
        QFETCH(QString, panel1);
        // Written before the events run, as both "start" and "open" need the file to exist. The
        // other rows leave it unused.
        const std::string path = WriteFile("page.htm", "abc\r\ndef\r\n");
        // The events run in order and the feedback is looked at only once, after the last. A word
        // that matches none of the branches does nothing.
        for (const QString& e : events.split(' ', Qt::SkipEmptyParts)) {
            if (e == "clip")
                QGuiApplication::clipboard()->setText("clip");
            else if (e == "new")
                NewDocument();
            else if (e == "type")
                Type(Active(), "ab\ncd");
            else if (e == "selectall")
                Active()->MenuSelectAllClick(nullptr);
            else if (e == "copy")
                Active()->MenuCopyClick(nullptr);
            else if (e == "end")
                Key(Active(), Qt::Key_End, Qt::ControlModifier);
            else if (e == "close") {
                Active()->MenuCloseClick(nullptr);
                // Lets work put off by the close run first, so that the feedback read below is
                // that of the finished close.
                FlushDeferredEvents();
            } else if (e == "start") {
                // Ends the program that init started, so that only one runs at a time; cleanup
                // then ends the one started here with the file as its argument.
                EndProgram();
                StartProgramOnScreen({path});
            } else if (e == "open") {
                // The answer is queued before the click, because the command asks for its file
                // while the click is being handled.
                modal->Files.push_back({true, path, 2});
                frmMain->MenuOpenClick(nullptr);
            }
        }
        QCOMPARE(QString::fromStdString(Buttons()), buttons);
        QCOMPARE(QString::fromStdString(Panel(0)), panel0);
        // Two marks stand for texts a table cannot spell out: the quote may be any that
        // texts::IsQuote accepts, and the path lies in a temporary folder whose name differs from
        // run to run.
        if (panel1 == "<quote>")
            QVERIFY2(texts::IsQuote(Panel(1)), Panel(1).c_str());
        else if (panel1 == "<path>")
            QCOMPARE(Panel(1), path);
        else
            QCOMPARE(QString::fromStdString(Panel(1)), panel1);
    }

    void caretText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        // Positions count each line break as CR LF.
        QTest::newRow("empty") << "" << 0 << 0 << "Line 1    Col 1";
        // "one" and "two" take three bytes and two for the break each, so "three" starts at 10,
        // and position 12 in the next row is its third column.
        QTest::newRow("start of line 3") << "one\ntwo\nthree" << 10 << 10 << "Line 3    Col 1";
        QTest::newRow("line 3 col 3") << "one\ntwo\nthree" << 12 << 12 << "Line 3    Col 3";
        QTest::newRow("a tab is one column") << "\tx" << 2 << 2 << "Line 1    Col 3";
        // "line2" starts at 4, after "l1" and its break, so position 7 is Col 4. The selection is
        // made from its end back to its start, and the panel must show the start whichever way it
        // was made.
        QTest::newRow("backwards selection shows its start") << "l1\nline2\nl3\nline4" << 24 << 7 << "Line 2    Col 4";
    }

    void caretText()
    {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, expected);
        TfrmEdit* w = NewDocument();
        widgets::SetText(*w->Editor, text.toStdString());
        // Anchor first, then the position the caret moves to; equal values leave nothing selected.
        widgets::Select(*w->Editor, anchor, position);
        w->ShowRowColumn();
        QCOMPARE(QString::fromStdString(Panel(0)), expected);
    }

    // Words of 40 columns in a window some 60 columns wide: each word a screen line of its own.
    void caretTextCountsWrappedLines()
    {
        TfrmEdit* w = NewDocument();
        widgets::FrameWindowOf(*frmMain)->show();
        widgets::WindowOf(*w)->resize(500, 400);
        w->MenuWordWrapClick(nullptr);
        // With the space after it a word takes 40 columns, so one fits the window and two do not.
        const std::string word(39, 'x');
        widgets::SetText(*w->Editor, "first\n" + word + " " + word + " " + word + " " + word + " " + word);
        // Lets the resize and the layout that follows from it take effect before screen lines are
        // counted.
        QCoreApplication::processEvents();
        w->Editor->SetSelStart(w->Editor->GetTextLen());
        w->ShowRowColumn();
        QCOMPARE(Panel(0), std::string("Line 6    Col 40"));
        w->Editor->SetSelStart(7 + 40 * 2 + 3);
        w->ShowRowColumn();
        QCOMPARE(Panel(0), std::string("Line 4    Col 4"));
    }

    void wrappedLineNumbersMatchTheLayout_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::newRow("wide") << 800;
        QTest::newRow("narrow: most lines wrap") << 300;
        QTest::newRow("very narrow: words break anywhere") << 90;
    }

    // While wrapping, the caret's screen line and where it starts follow from the lines the
    // layout rule gives each paragraph before it.
    void wrappedLineNumbersMatchTheLayout()
    {
        QFETCH(int, windowWidth);
        TfrmEdit* w = NewDocument();
        widgets::FrameWindowOf(*frmMain)->show();
        widgets::WindowOf(*w)->resize(windowWidth, 400);
        w->MenuWordWrapClick(nullptr);
        std::string text, lastLine;
        // The remainders mix the kinds of paragraph: 0 to 36 short words, tabs, bytes above ASCII,
        // a link with punctuation to break at, and unbroken runs of up to 396 letters. Some
        // paragraphs are empty, such as number 37, which meets none of the conditions.
        for (int i = 0; i < 400; ++i) {
            std::string line;
            for (int n = 0; n < i % 37; ++n)
                line += "w" + std::to_string(i) + " ";
            line += i % 5 == 0 ? "\t\tx" : "";
            line += i % 7 == 0 ? "\xE9\x80" : ""; // é and the euro sign
            line += i % 3 == 0 ? "<a href=\"http://example.com/a-b/c.asp?x=1&y=2\">link, (text); done!</a>" : "";
            line += i % 11 == 0 ? std::string(size_t(i), 'x') : "";
            text += (i > 0 ? "\n" : "") + line;
            // Kept after the loop, because the length of the last paragraph is needed to find
            // where it starts.
            lastLine = line;
        }
        widgets::SetText(*w->Editor, text);
        w->Editor->SetSelStart(w->Editor->GetTextLen());
        // -1 asks for the line the caret is on, which was just put at the end of the text.
        const int line = w->Editor->LineFromChar(-1);
        const int lineStart = w->Editor->LineIndex(line);
        // The expected values come from the layout of the single paragraphs, apart from the line
        // numbers the editor itself reports, so the two can disagree.
        const std::vector<widgets::ParagraphLines> paragraphs = widgets::ParagraphLineCounts(*w->Editor);
        int expected = 0;
        // Leaves out the last paragraph: it holds the caret, and only its screen lines above the
        // caret count, which caretLine.line adds.
        for (size_t i = 0; i + 1 < paragraphs.size(); ++i)
            expected += paragraphs[i].laidOut;
        const widgets::LineInParagraph caretLine = widgets::ScreenLineAt(*w->Editor, w->Editor->GetTextLen());
        QCOMPARE(line, expected + caretLine.line);
        // The text's length less that of the last paragraph is where that paragraph begins;
        // caretLine.start then leads to the screen line within it. Byte sizes serve as positions
        // here because each character takes one byte.
        QCOMPARE(lineStart, w->Editor->GetTextLen() - int(lastLine.size()) + caretLine.start);
    }

    void shortCuts_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("clipboardBefore");
        QTest::addColumn<QString>("text"); // bytes, all ASCII
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("message");
        // Without a selection Cut must leave both the text and the clipboard as they were, and not
        // empty the clipboard.
        QTest::newRow("Ctrl+X without selection") << "^X"
                                                  << "old"
                                                  << "abc"
                                                  << "old"
                                                  << "";
        QTest::newRow("Ctrl+C without selection") << "^C"
                                                  << "old"
                                                  << "abc"
                                                  << "old"
                                                  << "";
        QTest::newRow("Ctrl+D without selection") << "^D"
                                                  << ""
                                                  << "abc"
                                                  << ""
                                                  << "";
        QTest::newRow("Ctrl+V without clipboard text") << "^V"
                                                       << ""
                                                       << "abc"
                                                       << ""
                                                       << "";
        QTest::newRow("Ctrl+A Ctrl+X") << "^A ^X"
                                       << ""
                                       << ""
                                       << "abc"
                                       << "";
        // Ctrl+D deletes without touching the clipboard, unlike Ctrl+X in the row before.
        QTest::newRow("Ctrl+A Ctrl+D") << "^A ^D"
                                       << "old"
                                       << ""
                                       << "old"
                                       << "";
        // The first Ctrl+V replaces the selected "abc" with itself and leaves the caret behind it;
        // the second adds another, which gives "abcabc".
        QTest::newRow("Ctrl+A Ctrl+C then Ctrl+V") << "^A ^C ^V ^V"
                                                   << ""
                                                   << "abcabc"
                                                   << "abc"
                                                   << "";
        QTest::newRow("Shift+Del is Cut too") << "^A +Del"
                                              << ""
                                              << ""
                                              << "abc"
                                              << "";
        QTest::newRow("Ctrl+Z with nothing to undo") << "^Z"
                                                     << ""
                                                     << "abc"
                                                     << "" << QString::fromStdString(texts::kNothingToUndo);
        QTest::newRow("Tab types a tab") << "Tab"
                                         << ""
                                         << "abc\t"
                                         << ""
                                         << "";
    }

    void shortCuts()
    {
        QFETCH(QString, keys);
        QFETCH(QString, clipboardBefore);
        QFETCH(QString, text);
        QFETCH(QString, clipboard);
        QFETCH(QString, message);
        TfrmEdit* w = NewDocument();
        widgets::SetText(*w->Editor, "abc");
        // At the end of "abc" with nothing selected, so that a typed tab or a paste is appended.
        w->Editor->SetSelStart(3);
        QGuiApplication::clipboard()->setText(clipboardBefore);
        // In "^X" the character after the mark is used as the key code, which works because Qt's
        // codes for letters are those of the capitals. A letter in the table must therefore be a
        // capital.
        for (const QString& k : keys.split(' ')) {
            if (k == "Tab")
                Key(w, Qt::Key_Tab);
            else if (k == "+Del")
                Key(w, Qt::Key_Delete, Qt::ShiftModifier);
            else
                Key(w, Qt::Key(k.at(1).unicode()), Qt::ControlModifier);
        }
        QCOMPARE(QString::fromStdString(w->Editor->GetTextBuf()), text);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        // Only the last message is compared, and an empty string stands for no message at all.
        QCOMPARE(QString::fromStdString(modal->Texts().empty() ? "" : modal->Texts().back()), message);
    }

    // Expected: what the editor shows is what a save writes.
    // Buggy: Shift+Enter put in a line separator and a typed character without a byte showed
    // as itself; both were saved as '?'.
    void typedTextIsWhatIsSaved()
    {
        TfrmEdit* w = NewDocument();
        // The code page is set by name because the test depends on it: it decides which characters
        // have a byte and that the euro sign's is 0x80.
        widgets::SetText(*w->Editor, "", text::CodePage::Windows1252);
        Type(w, "ab");
        Key(w, Qt::Key_Return, Qt::ShiftModifier);
        // Sent as the text of a key event without a key code, since no key stands for this
        // character. U+0101 has no byte in Windows-1252 and must become '?' as soon as it is
        // typed.
        QTest::sendKeyEvent(QTest::Press, widgets::EditorOf(*w->Editor), Qt::Key_unknown, QString(QChar(0x0101)),
                            Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Press, widgets::EditorOf(*w->Editor), Qt::Key_unknown,
                            QString::fromUtf8("\xE2\x82\xAC"), Qt::NoModifier);
        // Shift+Enter gives an ordinary CR LF, the character without a byte a question mark, and
        // the euro sign its single byte.
        QCOMPARE(w->Editor->GetTextBuf(), std::string("ab\r\n?\x80"));
        // As a screen reader is given what is shown: the euro sign is byte 0x80's character.
        QAccessibleTextInterface* shown =
            QAccessible::queryAccessibleInterface(widgets::EditorOf(*w->Editor))->textInterface();
        // The accessible text has one \n where the buffer has CR LF, and characters where the
        // buffer has bytes; otherwise the two must agree.
        QCOMPARE(shown->text(0, shown->characterCount()), QString::fromUtf8("ab\n?\xE2\x82\xAC"));
    }

    void editMenuEnabling()
    {
        TfrmEdit* w = NewDocument();
        QGuiApplication::clipboard()->setText("x");
        // The handler is called directly; it sets the items of the Edit menu and of the popup menu
        // alike, so both are checked after it.
        w->EditMenuClick(w->EditMenu);
        QVERIFY(!w->MenuCut->Enabled() && !w->MenuCopy->Enabled() && !w->MenuDelete->Enabled());
        QVERIFY(!w->PopMenuCut->Enabled() && !w->PopMenuCopy->Enabled());
        QVERIFY(w->MenuPaste->Enabled() && w->PopMenuPaste->Enabled());
        // These two are enabled even in an empty document with nothing to undo.
        QVERIFY(w->MenUndo->Enabled() && w->MenuSelectAll->Enabled());
        // Turns both conditions round: the clipboard is now empty and, after the lines below, text
        // is selected. The handler has to run again to take account of it.
        QGuiApplication::clipboard()->clear();
        Type(w, "abc");
        w->MenuSelectAllClick(nullptr);
        w->EditMenuClick(w->EditMenu);
        QVERIFY(w->MenuCut->Enabled() && w->PopMenuCopy->Enabled() && w->MenuDelete->Enabled());
        QVERIFY(!w->MenuPaste->Enabled() && !w->PopMenuPaste->Enabled());
    }

    void undo()
    {
        TfrmEdit* w = NewDocument();
        w->MenUndoClick(nullptr);
        frmMain->UndoButtonClick(frmMain->UndoButton);
        // The menu item and the tool button each brought up the message, so it is there twice.
        QCOMPARE(modal->Texts(), (std::vector<std::string>{texts::kNothingToUndo, texts::kNothingToUndo}));
        QCOMPARE(modal->Messages.back().Caption, std::string("Information"));
        QCOMPARE(modal->Messages.back().Buttons, std::vector<std::string>{"OK"});
        Type(w, "abc");
        frmMain->UndoButtonClick(frmMain->UndoButton);
        // One undo takes back all three letters, as they were typed in one go.
        QCOMPARE(w->Editor->GetTextBuf(), std::string());
    }

    void alignmentNeedsWordWrap()
    {
        TfrmEdit* w = NewDocument();
        widgets::SetText(*w->Editor, "one\ntwo");
        // Word wrap is still off, so the command must be refused with a message and leave both the
        // menu's check mark and the paragraph as they were.
        w->AlignClick(w->MenuCenter);
        QCOMPARE(modal->Texts(), std::vector<std::string>{texts::kAlignmentNeedsWordWrap});
        QCOMPARE(modal->Messages.back().Type, mtPlain);
        QCOMPARE(modal->Messages.back().Caption, std::string("Tarvik"));
        QVERIFY(w->MenuLeft->Checked() && !w->MenuCenter->Checked());
        QCOMPARE(w->Editor->Paragraph.Alignment(), taLeftJustify);

        w->MenuWordWrapClick(w->MenuWordWrap);
        QVERIFY(w->MenuWordWrap->Checked());
        QCOMPARE(w->Editor->ScrollBars(), ssVertical);
        w->AlignClick(w->MenuCenter);
        QVERIFY(w->MenuCenter->Checked() && !w->MenuLeft->Checked() && !w->MenuRight->Checked());
        QCOMPARE(w->Editor->Paragraph.Alignment(), taCenter);
        // Moves from the centred first paragraph to the second, which was never aligned. Alignment
        // belongs to the paragraph, but the menu's check mark does not follow the caret and stays
        // on Center.
        w->Editor->SetSelStart(w->Editor->GetTextLen());
        QCOMPARE(w->Editor->Paragraph.Alignment(), taLeftJustify);
        QVERIFY(w->MenuCenter->Checked());
    }

    void wordWrapKeepsTextAlignmentAndModifiedFlag()
    {
        TfrmEdit* w = NewDocument();
        Type(w, "centred\nplain");
        w->MenuWordWrapClick(nullptr);
        w->Editor->SetSelStart(0);
        w->AlignClick(w->MenuCenter);
        // Cleared after the typing and aligning, so that if the flag is set at the end, switching
        // word wrap off has set it.
        w->Editor->SetModified(false);
        w->MenuWordWrapClick(nullptr);
        QVERIFY(!w->Editor->WordWrap() && !w->MenuWordWrap->Checked());
        // Without wrapping, lines can run past the window's edge, so the horizontal scroll bar is
        // back beside the vertical one.
        QCOMPARE(w->Editor->ScrollBars(), ssBoth);
        QCOMPARE(w->Editor->GetTextBuf(), std::string("centred\r\nplain"));
        QVERIFY(!w->Editor->Modified());
        // Alignment can only be chosen while wrapping, but what was chosen outlasts it, both in
        // the paragraph and in the menu.
        QCOMPARE(w->Editor->Paragraph.Alignment(), taCenter);
        QVERIFY(w->MenuCenter->Checked());
    }
};

// Runs each test slot, once for every row if it has a _data slot, with init before and cleanup
// after each run. The moc file is included below because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
