// Find and replace through the document window, with the dialogs pressed as a user would.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "testsupport/LongCommand.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Texts.h"
#include "testsupport/Widgets.h"

#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

namespace {
// Replace All writes this in several edits, letting input through between.
const std::string kManyMatches = LinesOfA(4'000);
} // namespace

// Drives find and replace through a real document window and compares selections, message boxes
// and document bytes with expected values. QTest runs init and cleanup around each test function
// and each data row, so no row sees another's window or messages. A test opens a document with
// Open, fills a dialog with Setup, then presses its buttons and reads the editor and
// modal->Messages. The tests of a long Replace All first choose when input is let through and
// create a WhenLetThrough; its action then runs inside the later Press call, which is why Done()
// is checked once Press returns.
class TestSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedModal> modal;

    // Returns a new document window holding the text, with the caret at 0 so that each test starts
    // from a known selection.
    TfrmEdit* Open(const std::string& text)
    {
        frmMain->MenuNewClick(nullptr);
        // The cast is unchecked: it relies on MenuNewClick having just made the new document the
        // active child.
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::SetText(*w->Editor, text);
        w->Editor->SetSelStart(0);
        return w;
    }
    // Types into a field of the window's one dialog of that name, as typing or pasting would.
    static void Type(const char* dialog, const char* field, const QString& text)
    {
        // Neither lookup is checked for null, so the dialog and its field must exist by now; Setup
        // opens the dialog before it calls this. setText replaces the whole content, so a second
        // call does not append.
        widgets::FrameWindowOf(*frmMain)->findChild<QDialog*>(dialog)->findChild<QLineEdit*>(field)->setText(text);
    }

    // Gives the form used in the expected results, such as "4+3". Offsets count bytes with a line
    // break as two, so "cd" in "ab\r\ncd" is "4+2".
    static std::string Selection(TfrmEdit* w)
    {
        return std::to_string(w->Editor->SelStart()) + "+" + std::to_string(w->Editor->SelLength());
    }
    // Opens the dialog with an empty pattern and then types the pattern, so the search text takes
    // the path through the input field. The dialog's Name serves as the object name that Type
    // looks up.
    static void Setup(TFindDialog* d, const QString& pattern, bool matchCase)
    {
        OpenSearch(*d, "", matchCase ? frMatchCase : 0);
        Type(d->Name.c_str(), "FindWhat", pattern);
    }

private slots:
    void init()
    {
        // The modal must exist before the program starts, so that a box shown from then on finds
        // it; cleanup takes the two down in the reverse order.
        modal = std::make_unique<ScriptedModal>();
        StartProgram();
    }

    void cleanup()
    {
        // Runs after a failed test too, so a test may return early from a QCOMPARE without tidying
        // up.
        EndProgram();
        modal.reset();
    }

    // Checks GetTextRange for each pair from <= to over the 10 bytes, 66 ranges in all, including
    // the empty ones and those that split a CR LF: from 3 to 4 must give the LF alone.
    void textRangeIsThatOfTheWholeText()
    {
        TfrmEdit* w = Open("ab\r\n\r\ncd\r\n");
        const std::string whole = w->Editor->GetTextBuf();
        // The expected slices are cut from this same string, so it is pinned to a literal first;
        // otherwise the loop could agree with a wrong text.
        QCOMPARE(whole, std::string("ab\r\n\r\ncd\r\n"));
        for (int from = 0; from <= int(whole.size()); ++from)
            for (int to = from; to <= int(whole.size()); ++to)
                QCOMPARE(w->Editor->GetTextRange(from, to), whole.substr(size_t(from), size_t(to - from)));
    }

    // Presses: F = Find Next (Find dialog), f = Find Next (Replace dialog), R = Replace,
    // A = Replace All. After each press the selection "start+length" or the messages shown.
    // The patterns are typed into Find what; the texts are the document's bytes.
    void presses_data()
    {
        // The text is a QByteArray because some rows hold bytes that are not valid UTF-8, while
        // the pattern is a QString because it is typed as characters. The values in each row must
        // follow the column order and types given here.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("presses");
        QTest::addColumn<QString>("results");
        QTest::addColumn<QByteArray>("finalText");
        // Find Next goes on one byte after the start of the last match, not after its end, so
        // overlapping matches count: 0, 1, 2. From 3 two bytes no longer fit, hence the message,
        // and the fifth press starts again at 0.
        QTest::newRow("[aa]aa a[aa]a aa[aa], then finished, then from the top")
            << QByteArray("aaaa") << QString("aa") << QString("") << false << "FFFFF"
            << "0+2 1+2 2+2 finished 0+2" << QByteArray("aaaa");
        QTest::newRow("abc finds ABC Abc abc")
            << QByteArray("ABC Abc abc") << QString("abc") << QString("") << false << "FFF"
            << "0+3 4+3 8+3" << QByteArray("ABC Abc abc");
        QTest::newRow("Match case: only abc")
            << QByteArray("ABC Abc abc") << QString("abc") << QString("") << true << "FF"
            << "8+3 finished" << QByteArray("ABC Abc abc");
        // In Windows-1252 the two letters are E9 and C9, which differ by 0x20 just as 'a' and 'A'
        // do. A fold that reached beyond A-Z would match here.
        QTest::newRow("only a-z fold: \u00e9 does not find \u00c9")
            << QByteArray("\xC9") << QString(QString::fromUtf8("\u00e9")) << QString("") << false << "F"
            << "finished" << QByteArray("\xC9");
        // The last possible start is text size minus pattern size, here 4 - 2 = 2, and it must
        // still be tried.
        QTest::newRow("a match at the very end") << QByteArray("xxab") << QString("ab") << QString("") << false << "F"
                                                 << "2+2" << QByteArray("xxab");
        QTest::newRow("a match cut off by the end") << QByteArray("xxa") << QString("ab") << QString("") << false << "F"
                                                    << "finished" << QByteArray("xxa");
        QTest::newRow("whole word is not read: cat in concatenate")
            << QByteArray("concatenate") << QString("cat") << QString("") << false << "F"
            << "3+3" << QByteArray("concatenate");
        QTest::newRow("line breaks count as CR LF")
            << QByteArray("ab\r\ncd") << QString("cd") << QString("") << false << "F"
            << "4+2" << QByteArray("ab\r\ncd");
        // The two dialogs report the same failure differently: Find says that searching is
        // finished, Replace names the pattern that was not found.
        QTest::newRow("empty document, Find dialog") << QByteArray("") << QString("x") << QString("") << false << "F"
                                                     << "finished" << QByteArray("");
        QTest::newRow("empty document, Replace dialog") << QByteArray("") << QString("x") << QString("") << false << "f"
                                                        << "notfound" << QByteArray("");
        // The search must go on after the inserted text. If it went on one byte after the match
        // start, it would find its own "aa" again and never end.
        QTest::newRow("Replace All a by aa in aaa")
            << QByteArray("aaa") << QString("a") << QString("aa") << false << "A"
            << "Finished" << QByteArray("aaaaaa");
        QTest::newRow("Replace All a by nothing in banana")
            << QByteArray("banana") << QString("a") << QString("") << false << "A"
            << "Finished" << QByteArray("bnn");
        // Unlike Find Next, replacing does not overlap: the first "aa" becomes "b", the search
        // goes on at 1 in "baa", and the second pair gives "bb".
        QTest::newRow("Replace All aa by b in aaaa")
            << QByteArray("aaaa") << QString("aa") << QString("b") << false << "A"
            << "Finished" << QByteArray("bb");
        // Replace All shows just the closing message when nothing matches, whereas a single
        // Replace shows two boxes.
        QTest::newRow("Replace All without a match")
            << QByteArray("abc") << QString("x") << QString("y") << false << "A"
            << "Finished" << QByteArray("abc");
        QTest::newRow("Replace All folds case")
            << QByteArray("Cat cAT") << QString("cat") << QString("dog") << false << "A"
            << "Finished" << QByteArray("dog dog");
        QTest::newRow("Replace All across lines")
            << QByteArray("a\r\nab\r\nb") << QString("b") << QString("xy") << false << "A"
            << "Finished" << QByteArray("a\r\naxy\r\nxy");
        // Replace changes the selected match and selects the next one. The third finds no further
        // match, so it gives the message, and the row then also expects the caret after the last
        // "dog", at 8 + 3 = 11.
        QTest::newRow("Find Next, Replace, Replace, Replace on the last")
            << QByteArray("cat cat cat") << QString("cat") << QString("dog") << false << "fRRR"
            << "0+3 4+3 8+3 Finished 11+0" << QByteArray("dog dog dog");
        QTest::newRow("Find Next twice, then Replace the second")
            << QByteArray("cat cat cat") << QString("cat") << QString("dog") << false << "ffR"
            << "0+3 4+3 8+3" << QByteArray("cat dog cat");
        // Replace looks for a match to change and then for the next one; both searches fail and
        // each has its own message.
        QTest::newRow("Replace without a match: two boxes")
            << QByteArray("abc") << QString("x") << QString("y") << false << "R"
            << "notfound Finished" << QByteArray("abc");
        // A conversion that puts '?' for a character the code page lacks would turn the pattern
        // into "?" and select 9+1 here.
        QTest::newRow("\u2192 finds no ?, Find dialog")
            << QByteArray("<% x = a ? b : c %>") << QString(QString::fromUtf8("\u2192")) << QString("") << false << "F"
            << "finished" << QByteArray("<% x = a ? b : c %>");
        QTest::newRow("\u2192 finds no ?, Replace dialog")
            << QByteArray("<% x = a ? b : c %>") << QString(QString::fromUtf8("\u2192")) << QString("") << false << "f"
            << "notfound" << QByteArray("<% x = a ? b : c %>");
        QTest::newRow("Replace of \u2192 replaces no ?")
            << QByteArray("Why?") << QString(QString::fromUtf8("\u2192")) << QString("X") << false << "R"
            << "notfound Finished" << QByteArray("Why?");
        // With the arrow turned into '?', this would overwrite the question mark in the link's
        // address as well as the one in the text.
        QTest::newRow("Replace All of \u2192 replaces no ?")
            << QByteArray("<a href=\"p.asp?id=1\">Why?</a>") << QString(QString::fromUtf8("\u2192")) << QString("X")
            << false << "A"
            << "Finished" << QByteArray("<a href=\"p.asp?id=1\">Why?</a>");
        // E9 followed by a space is not valid UTF-8, so this text cannot be taken for a UTF-8
        // page.
        QTest::newRow("\u2192 finds no ? in a Windows-1252 page")
            << QByteArray("caf\xE9 a ? b") << QString(QString::fromUtf8("\u2192")) << QString("") << false << "f"
            << "notfound" << QByteArray("caf\xE9 a ? b");
        // The letter is two bytes here, so the selection is 3+2. Replacing it by the single byte
        // 'e' moves the next match from 6 to 5.
        QTest::newRow("e acute finds its UTF-8 bytes in a UTF-8 page")
            << QByteArray("caf\xC3\xA9 \xC3\xA9") << QString(QString::fromUtf8("\u00E9")) << QString("e") << false
            << "fR"
            << "3+2 5+2" << QByteArray("cafe \xC3\xA9");
        QTest::newRow("e acute finds its Windows-1252 byte in a Windows-1252 page")
            << QByteArray("caf\xE9") << QString(QString::fromUtf8("\u00E9")) << QString("e") << false << "f"
            << "3+1" << QByteArray("caf\xE9");
        // One character that cannot be converted makes the whole pattern match nothing, even
        // though its other characters do occur in the text.
        QTest::newRow("Replace All of a?\u2192 leaves a??")
            << QByteArray("a??") << QString(QString::fromUtf8("a?\u2192")) << QString("X") << false << "A"
            << "Finished" << QByteArray("a??");
        // A lone LF or CR in the pattern stands for a full line break, so the match is two bytes
        // long and never half of a CR LF.
        QTest::newRow("LF finds the whole CR LF")
            << QByteArray("line1\r\nline2\r\n") << QString("\n") << QString("") << false << "FFF"
            << "5+2 12+2 finished" << QByteArray("line1\r\nline2\r\n");
        QTest::newRow("CR finds the whole CR LF")
            << QByteArray("line1\r\nline2\r\n") << QString("\r") << QString("") << false << "F"
            << "5+2" << QByteArray("line1\r\nline2\r\n");
        QTest::newRow("CR LF finds CR LF")
            << QByteArray("line1\r\nline2\r\n") << QString("\r\n") << QString("") << false << "F"
            << "5+2" << QByteArray("line1\r\nline2\r\n");
        // Each of the two characters becomes a CR LF, giving four bytes from 4. Searched as raw
        // bytes, LF CR would match at 5 with length 2, across the two breaks.
        QTest::newRow("LF CR is two line breaks")
            << QByteArray("a\r\nb\r\n\r\nc") << QString("\n\r") << QString("") << false << "F"
            << "4+4" << QByteArray("a\r\nb\r\n\r\nc");
        QTest::newRow("a line break within a pattern")
            << QByteArray("ab\r\ncd") << QString("b\ncd") << QString("") << false << "F"
            << "1+5" << QByteArray("ab\r\ncd");
        QTest::newRow("Replace All of LF by X")
            << QByteArray("line1\r\nline2\r\nline3\r\n") << QString("\n") << QString("X") << false << "A"
            << "Finished" << QByteArray("line1Xline2Xline3X");
        QTest::newRow("Replace All of CR by X")
            << QByteArray("line1\r\nline2\r\nline3\r\n") << QString("\r") << QString("X") << false << "A"
            << "Finished" << QByteArray("line1Xline2Xline3X");
        // The first Replace shortens the text by one byte, so the second break moves from 12 to
        // 11. The last one leaves the caret at 12, the end of "line1Xline2X".
        QTest::newRow("Replace of LF by X, twice")
            << QByteArray("line1\r\nline2\r\n") << QString("\n") << QString("X") << false << "fRR"
            << "5+2 11+2 Finished 12+0" << QByteArray("line1Xline2X");
        QTest::newRow("Replace All by a LF: CR LF")
            << QByteArray("abab") << QString("b") << QString("x\ny") << false << "A"
            << "Finished" << QByteArray("ax\r\nyax\r\ny");
        // The replacement is three bytes once written, so the search goes on at 1 + 3 = 4, the end
        // of the text. Counting "\ny" as two would resume at 3 and find the 'y' just inserted.
        QTest::newRow("Replace by a LF: the next step begins after its CR LF")
            << QByteArray("ay") << QString("y") << QString("\ny") << false << "fR"
            << "1+1 Finished" << QByteArray("a\r\ny");
    }

    // Plays one row: each press adds either the selection or the messages it caused to a list,
    // which is then joined and compared with the row's results.
    void presses()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        QFETCH(bool, matchCase);
        QFETCH(QString, presses);
        QFETCH(QString, results);
        QFETCH(QByteArray, finalText);
        TfrmEdit* w = Open(text.toStdString());
        // Both dialogs are open with the same pattern in every row, so a row may mix presses from
        // either.
        Setup(w->FindDialog, pattern, matchCase);
        Setup(w->ReplaceDialog, pattern, matchCase);
        // Comes after the Setup of the Replace dialog, which has to be open for its field to be
        // found.
        Type("ReplaceDialog", "ReplaceWith", replacement);
        // The message names the pattern as the code page gives it: in UTF-8 as it is; in
        // Windows-1252 the table's patterns are Latin-1, or hold characters that the code page
        // lacks (each becomes '?').
        const bool utf8 = widgets::CodePageOf(*w->Editor) == text::CodePage::Utf8;
        const std::string notFound = texts::NotFound((utf8 ? pattern.toUtf8() : pattern.toLatin1()).toStdString());
        QStringList got;
        for (QChar p : presses) {
            // Messages pile up over the whole row; remembering the count separates those of this
            // press from earlier ones.
            const size_t before = modal->Messages.size();
            if (p == 'F')
                w->FindDialog->Press("FindNext");
            else if (p == 'f')
                w->ReplaceDialog->Press("FindNext");
            else if (p == 'R')
                w->ReplaceDialog->Press("Replace");
            else if (p == 'A')
                w->ReplaceDialog->Press("ReplaceAll");
            // A silent press is recorded by its selection. A press with messages is recorded by
            // those alone, so the selection after a message goes unrecorded except in the case
            // below.
            if (modal->Messages.size() == before) {
                got << QString::fromStdString(Selection(w));
                continue;
            }
            for (size_t i = before; i < modal->Messages.size(); ++i) {
                const std::string& m = modal->Messages[i].Text;
                QCOMPARE(modal->Messages[i].Caption, std::string("Information"));
                // A text that is none of the three known ones is added in full, so that a failing
                // comparison shows it.
                if (m == texts::kFinishedSearching)
                    got << "finished";
                else if (m == texts::kFinishedReplacing)
                    got << "Finished";
                else if (m == notFound)
                    got << "notfound";
                else
                    got << QString::fromStdString(m);
            }
            // Adds the final caret for rows ending in two Replaces. The size test holds after the
            // last press, when each press has given one entry: in "fRR" there are two entries
            // after the first R and three after the second.
            if (p == 'R' && presses.endsWith("RR") && got.size() == presses.size())
                got << QString::fromStdString(Selection(w));
        }
        QCOMPARE(got.join(' '), results);
        QCOMPARE(w->Editor->GetTextBuf(), finalText.toStdString());
    }

    // Find Next searches a copy of the text taken when the search began, so an edit between two
    // presses does not shift the matches it reports.
    void editsAfterFindNextAreNotSeen()
    {
        TfrmEdit* w = Open("cat cat");
        Setup(w->FindDialog, "cat", false);
        w->FindDialog->Press("FindNext");
        w->Editor->SetSelStart(0);
        w->Editor->SetSelTextBuf("xx");
        w->FindDialog->Press("FindNext");
        // The snapshot's second match was at 4; the text has moved on by two.
        QCOMPARE(Selection(w), std::string("4+3"));
    }

    // Matches close together and far apart (each an edit of its own).
    void replaceAllIsOneUndoStep_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::string>("replaced");
        QTest::newRow("near") << std::string("a b a b a") << std::string("xyz b xyz b xyz");
        // The stretches of 100 bytes keep these matches apart, in contrast to the row above. The
        // capital A shows that case folding applies here as well.
        const std::string far(100, 'b');
        QTest::newRow("far") << "a" + far + "A" + far + "\r\na"
                             << "xyz" + far + "xyz" + far + "\r\nxyz";
    }

    void replaceAllIsOneUndoStep()
    {
        QFETCH(std::string, text);
        QFETCH(std::string, replaced);
        TfrmEdit* w = Open(text);
        Setup(w->ReplaceDialog, "a", false);
        w->ReplaceDialog->SetReplaceText("xyz");
        w->ReplaceDialog->Press("ReplaceAll");
        QCOMPARE(w->Editor->GetTextBuf(), replaced);
        // Both texts end in a match, so the caret after the last replacement is at the very end.
        QCOMPARE(w->Editor->SelStart(), int(replaced.size()));
        // A single undo has to bring back the whole text, however many edits Replace All made.
        w->MenUndoClick(nullptr);
        QCOMPARE(w->Editor->GetTextBuf(), text);
    }

    // Replace All in many pieces, input let through between every two, nothing done meanwhile.
    void replaceAllInPiecesIsReplaceAll()
    {
        LetInputThroughAtEveryCheck();
        TfrmEdit* w = Open(kManyMatches);
        Setup(w->ReplaceDialog, "aa", false);
        w->ReplaceDialog->SetReplaceText("b");
        w->ReplaceDialog->Press("ReplaceAll");
        std::string expected = kManyMatches;
        // Rebuilds the expected text by the program's own rule: after a replacement the search
        // goes on behind the one-byte "b", so "aaaa" becomes "baa" and then "bb".
        for (size_t at = 0; (at = expected.find("aa", at)) != std::string::npos; ++at)
            expected.replace(at, 2, "b");
        QCOMPARE(w->Editor->GetTextBuf(), expected);
        // Comparing the whole list also proves that the message came once, not once per piece.
        QCOMPARE(modal->Texts(), std::vector<std::string>{texts::kFinishedReplacing});
        w->MenUndoClick(nullptr);
        QCOMPARE(w->Editor->GetTextBuf(), kManyMatches);
    }

    void closingTheDialogStopsReplaceAll()
    {
        LetInputThroughAtEveryCheck();
        const std::string text = kManyMatches;
        TfrmEdit* w = Open(text);
        Setup(w->ReplaceDialog, "a", false);
        w->ReplaceDialog->SetReplaceText("b");
        // The condition waits until the text has changed, so the dialog is closed after at least
        // one replacement has been written.
        WhenLetThrough meanwhile(TextChanged(*w->Editor), [w] { w->ReplaceDialog->CloseDialog(); });
        w->ReplaceDialog->Press("ReplaceAll");
        QVERIFY(meanwhile.Done());
        const std::string after = w->Editor->GetTextBuf();
        // Pattern and replacement are both one byte, so offsets agree before and after. The first
        // 'a' left is thus the point where replacing stopped, and all from there on must equal the
        // original.
        const size_t replaced = after.find('a');
        // If no 'a' is left, find gives npos, which fails the upper bound; the check therefore
        // also catches a Replace All that ran to its end.
        QVERIFY2(replaced > 0 && replaced < text.size(), "stopped part way");
        QCOMPARE(after.substr(replaced), text.substr(replaced));
        // The next match had already been selected when the dialog closed, and it stays selected
        // without being replaced.
        QCOMPARE(w->Editor->SelStart(), int(replaced));
        QCOMPARE(w->Editor->SelLength(), 1);
        QVERIFY(modal->Messages.empty());
        // The wait cursor has to be put back on the early way out too, not just after a complete
        // run.
        QCOMPARE(Screen->Cursor(), crDefault);
    }

    // Past the slice before the first replacement: input comes through with the first match
    // selected, and closing the dialog then leaves the text as it was.
    void closingTheDialogBeforeTheFirstReplacementStopsReplaceAll()
    {
        LetInputThroughAtEveryCheck();
        // The four bytes in front put the first match at 4. With the caret set to 1, a selection
        // of 4+1 can come from the search alone.
        const std::string text = "xx\r\n" + kManyMatches;
        TfrmEdit* w = Open(text);
        w->Editor->SetSelStart(1);
        Setup(w->ReplaceDialog, "a", false);
        w->ReplaceDialog->SetReplaceText("b");
        std::string selectedThen;
        // This condition holds at once, so the action runs the first time input is let through,
        // before any text has changed.
        WhenLetThrough meanwhile([] { return true; },
                                 [&] {
                                     selectedThen = Selection(w);
                                     w->ReplaceDialog->CloseDialog();
                                 });
        w->ReplaceDialog->Press("ReplaceAll");
        QVERIFY(meanwhile.Done());
        QCOMPARE(selectedThen, std::string("4+1"));
        QCOMPARE(w->Editor->GetTextBuf(), text);
        QCOMPARE(Selection(w), std::string("4+1"));
        QVERIFY(modal->Messages.empty());
        QCOMPARE(Screen->Cursor(), crDefault);
    }

    // As the program runs, on the steady clock: a text that takes eight times 50 ms here lets
    // input through.
    void theProgramsSliceLetsInputThrough()
    {
        const std::chrono::nanoseconds slice = 50ms;
        // How long Replace All takes over a sample when it never lets input through: the
        // fastest of three, so that a busy moment does not make the text too short.
        const std::string sample = LinesOfA(4'000);
        TfrmEdit* w = Open(sample);
        Setup(w->ReplaceDialog, "a", false);
        w->ReplaceDialog->SetReplaceText("b");
        // Measures an uninterrupted run; time spent on letting input through would distort the
        // speed that the text size is worked out from.
        NeverLetInputThrough();
        std::chrono::nanoseconds fastest = std::chrono::hours(1);
        for (int run = 0; run < 3; ++run) {
            // Each run turns every 'a' into 'b', so the sample is put back; a second run over the
            // result would find nothing and look far too fast.
            widgets::SetText(*w->Editor, sample);
            const auto start = std::chrono::steady_clock::now();
            w->ReplaceDialog->Press("ReplaceAll");
            fastest = std::min(fastest, std::chrono::nanoseconds(std::chrono::steady_clock::now() - start));
        }
        QCOMPARE(w->Editor->GetTextBuf().find('a'), std::string::npos);
        // Drops the closing messages of the three timed runs, so that the check for no messages at
        // the end speaks of the last run alone.
        modal->Messages.clear();
        // Long enough for eight slices at that speed.
        const int copies =
            int(std::ceil(8.0 * double(slice.count()) / double(std::max<long long>(fastest.count(), 1))));
        // Rounding up gives at least one copy. If the fastest run took 20 ms, 8 * 50 / 20 makes 20
        // copies; the lower bound of 1 ns avoids a division by zero.
        std::string text;
        for (int i = 0; i < copies; ++i)
            text += sample;
        widgets::SetText(*w->Editor, text);
        w->Editor->SetSelStart(0);
        // Ends the effect of NeverLetInputThrough and has to come before the press, or the dialog
        // would not be closed meanwhile.
        YieldClock::Set({});
        WhenLetThrough meanwhile([] { return true; }, [w] { w->ReplaceDialog->CloseDialog(); });
        w->ReplaceDialog->Press("ReplaceAll");
        QVERIFY2(meanwhile.Done(), "Replace All was over before it let input through");
        // An 'a' left over shows that closing the dialog really cut the run short.
        QVERIFY(w->Editor->GetTextBuf().find('a') != std::string::npos);
        QVERIFY(modal->Messages.empty());
    }

    void replaceAllPressedAgainMeanwhileDoesNothing()
    {
        LetInputThroughAtEveryCheck();
        const std::string text = kManyMatches;
        TfrmEdit* w = Open(text);
        Setup(w->ReplaceDialog, "a", false);
        w->ReplaceDialog->SetReplaceText("b");
        // The second press happens while the first is still running further up the call stack. It
        // must return without starting a pass of its own, which would show up as a second closing
        // message.
        WhenLetThrough meanwhile(TextChanged(*w->Editor), [w] { w->ReplaceDialog->Press("ReplaceAll"); });
        w->ReplaceDialog->Press("ReplaceAll");
        QVERIFY(meanwhile.Done());
        std::string expected = text;
        std::replace(expected.begin(), expected.end(), 'a', 'b');
        QCOMPARE(w->Editor->GetTextBuf(), expected);
        QCOMPARE(modal->Texts(), std::vector<std::string>{texts::kFinishedReplacing});
    }

    void closingTheWindowStopsReplaceAll()
    {
        LetInputThroughAtEveryCheck();
        TfrmEdit* w = Open(kManyMatches);
        Setup(w->ReplaceDialog, "a", false);
        w->ReplaceDialog->SetReplaceText("b");
        // The answer to the save question is queued beforehand, because the box comes up inside
        // the Press call below.
        modal->Presses.push_back("&No");
        WhenLetThrough meanwhile(TextChanged(*w->Editor), [w] { w->MenuCloseClick(nullptr); });
        w->ReplaceDialog->Press("ReplaceAll");
        QVERIFY(meanwhile.Done());
        // The closed window is deleted through a posted event, and no event loop runs here to
        // deliver it. From this point w must not be used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The save question is the sole message: Replace All ends silently once its window is
        // closed.
        QCOMPARE(modal->Texts(), std::vector<std::string>{texts::SaveChanges(texts::kUntitled)});
        QCOMPARE(frmMain->MDIChildCount(), 0);
    }

    // Typed before the first replacement and while matches are replaced.
    void typingMeanwhileIsKept_data()
    {
        QTest::addColumn<bool>("first");
        QTest::newRow("before the first replacement") << true;
        QTest::newRow("while replacing") << false;
    }

    void typingMeanwhileIsKept()
    {
        QFETCH(bool, first);
        LetInputThroughAtEveryCheck();
        TfrmEdit* w = Open(kManyMatches);
        Setup(w->ReplaceDialog, "a", false);
        w->ReplaceDialog->SetReplaceText("b");
        const std::function<bool()> written = TextChanged(*w->Editor);
        // With first true this holds while nothing has been written yet; with first false it holds
        // once a replacement has been made.
        WhenLetThrough meanwhile([&] { return written() != first; },
                                 [w] {
                                     // Typing at the start moves the matches still to come by five
                                     // bytes, so Replace All must go on from shifted positions.
                                     w->Editor->SetSelStart(0);
                                     w->Editor->SetSelTextBuf("typed");
                                 });
        w->ReplaceDialog->Press("ReplaceAll");
        QVERIFY(meanwhile.Done());
        const std::string after = w->Editor->GetTextBuf();
        QVERIFY(after.starts_with("typed"));
        // "typed" contains no 'a' itself, so any 'a' found here would be a match that was skipped.
        QVERIFY(after.find('a') == std::string::npos);
    }
};

// Supplies main. Because the Q_OBJECT class is defined in a .cpp file, its moc output has to be
// included after it, in this same file.
QTEST_MAIN(TestSearch)
#include "tst_search.moc"
