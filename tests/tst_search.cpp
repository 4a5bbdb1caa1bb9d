// Find and replace through the document window, with the dialogs pressed as a user would.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "platform/YieldClock.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Widgets.h"

#include <QTest>
#include <QTimer>

namespace {
// Enough matches that Replace All lets input through at least once: lines of a's.
QString ManyMatches() { return QString(QString("a").repeated(79) + "\n").repeated(40'000); }
// Editor text with its line breaks as LF.
QString Plain(const std::string& bytes) { return QString::fromLatin1(bytes).replace("\r\n", "\n"); }
const std::string kFinished = "Tarvik has finished searching your document.";
const std::string kFinishedReplace = "Tarvik has finished Searching your document.";
} // namespace

class TestSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedModal> modal;

    TfrmEdit* Open(const QString& text)
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::SetText(*w->Editor, text.toLatin1().toStdString());
        w->Editor->SetSelStart(0);
        return w;
    }
    static std::string Selection(TfrmEdit* w)
    {
        return std::to_string(w->Editor->SelStart()) + "+" + std::to_string(w->Editor->SelLength());
    }
    static void Setup(TFindDialog* d, const QString& pattern, bool matchCase)
    {
        d->Execute();
        d->SetFindText(pattern.toStdString());
        d->SetOptions(frDown | (matchCase ? frMatchCase : 0));
    }

private slots:
    // A second passes at every reading: Replace All lets input through at each of its checks.
    static void YieldAtEveryCheck()
    {
        YieldClock::Set([t = YieldClock::time_point()]() mutable { return t += std::chrono::seconds(1); });
    }

    void init()
    {
        modal = std::make_unique<ScriptedModal>();
        StartProgram();
    }

    void cleanup()
    {
        YieldClock::Set({});
        EndProgram();
        modal.reset();
    }

    // Presses: F = Find Next (Find dialog), f = Find Next (Replace dialog), R = Replace,
    // A = Replace All. After each press the selection "start+length" or the messages shown.
    void presses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("presses");
        QTest::addColumn<QString>("results");
        QTest::addColumn<QString>("finalText");

        QTest::newRow("[aa]aa a[aa]a aa[aa], then finished, then from the top") << "aaaa"
                                                                                << "aa"
                                                                                << "" << false << "FFFFF"
                                                                                << "0+2 1+2 2+2 finished 0+2"
                                                                                << "aaaa";
        QTest::newRow("abc finds ABC Abc abc") << "ABC Abc abc"
                                               << "abc"
                                               << "" << false << "FFF"
                                               << "0+3 4+3 8+3"
                                               << "ABC Abc abc";
        QTest::newRow("Match case: only abc") << "ABC Abc abc"
                                              << "abc"
                                              << "" << true << "FF"
                                              << "8+3 finished"
                                              << "ABC Abc abc";
        QTest::newRow("only a-z fold: é does not find É")
            << QString::fromUtf8("É") << QString::fromUtf8("é") << "" << false << "F"
            << "finished" << QString::fromUtf8("É");
        QTest::newRow("a match at the very end") << "xxab"
                                                 << "ab"
                                                 << "" << false << "F"
                                                 << "2+2"
                                                 << "xxab";
        QTest::newRow("a match cut off by the end") << "xxa"
                                                    << "ab"
                                                    << "" << false << "F"
                                                    << "finished"
                                                    << "xxa";
        QTest::newRow("whole word is not read: cat in concatenate") << "concatenate"
                                                                    << "cat"
                                                                    << "" << false << "F"
                                                                    << "3+3"
                                                                    << "concatenate";
        QTest::newRow("line breaks count as CR LF") << "ab\ncd"
                                                    << "cd"
                                                    << "" << false << "F"
                                                    << "4+2"
                                                    << "ab\ncd";
        QTest::newRow("empty document, Find dialog") << ""
                                                     << "x"
                                                     << "" << false << "F"
                                                     << "finished"
                                                     << "";
        QTest::newRow("empty document, Replace dialog") << ""
                                                        << "x"
                                                        << "" << false << "f"
                                                        << "notfound"
                                                        << "";
        QTest::newRow("Replace All a by aa in aaa") << "aaa"
                                                    << "a"
                                                    << "aa" << false << "A"
                                                    << "Finished"
                                                    << "aaaaaa";
        QTest::newRow("Replace All a by nothing in banana") << "banana"
                                                            << "a"
                                                            << "" << false << "A"
                                                            << "Finished"
                                                            << "bnn";
        QTest::newRow("Replace All aa by b in aaaa") << "aaaa"
                                                     << "aa"
                                                     << "b" << false << "A"
                                                     << "Finished"
                                                     << "bb";
        QTest::newRow("Replace All without a match") << "abc"
                                                     << "x"
                                                     << "y" << false << "A"
                                                     << "Finished"
                                                     << "abc";
        QTest::newRow("Replace All folds case") << "Cat cAT"
                                                << "cat"
                                                << "dog" << false << "A"
                                                << "Finished"
                                                << "dog dog";
        QTest::newRow("Replace All across lines") << "a\nab\nb"
                                                  << "b"
                                                  << "xy" << false << "A"
                                                  << "Finished"
                                                  << "a\naxy\nxy";
        QTest::newRow("Find Next, Replace, Replace, Replace on the last") << "cat cat cat"
                                                                          << "cat"
                                                                          << "dog" << false << "fRRR"
                                                                          << "0+3 4+3 8+3 Finished 11+0"
                                                                          << "dog dog dog";
        QTest::newRow("Find Next twice, then Replace the second") << "cat cat cat"
                                                                  << "cat"
                                                                  << "dog" << false << "ffR"
                                                                  << "0+3 4+3 8+3"
                                                                  << "cat dog cat";
        QTest::newRow("Replace without a match: two boxes") << "abc"
                                                            << "x"
                                                            << "y" << false << "R"
                                                            << "notfound Finished"
                                                            << "abc";
    }

    void presses()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        QFETCH(bool, matchCase);
        QFETCH(QString, presses);
        QFETCH(QString, results);
        QFETCH(QString, finalText);
        TfrmEdit* w = Open(text);
        Setup(w->FindDialog, pattern, matchCase);
        Setup(w->ReplaceDialog, pattern, matchCase);
        w->ReplaceDialog->SetReplaceText(replacement.toStdString());
        QStringList got;
        for (QChar p : presses) {
            const size_t before = modal->Messages.size();
            if (p == 'F')
                w->FindDialog->Press("FindNext");
            else if (p == 'f')
                w->ReplaceDialog->Press("FindNext");
            else if (p == 'R')
                w->ReplaceDialog->Press("Replace");
            else if (p == 'A')
                w->ReplaceDialog->Press("ReplaceAll");
            if (modal->Messages.size() == before) {
                got << QString::fromStdString(Selection(w));
                continue;
            }
            for (size_t i = before; i < modal->Messages.size(); ++i) {
                const std::string& m = modal->Messages[i].Text;
                QCOMPARE(modal->Messages[i].Caption, std::string("Information"));
                if (m == kFinished)
                    got << "finished";
                else if (m == kFinishedReplace)
                    got << "Finished";
                else if (m == "\"" + pattern.toStdString() + "\" not found")
                    got << "notfound";
                else
                    got << QString::fromStdString(m);
            }
            if (p == 'R' && presses.endsWith("RRR") && got.size() == presses.size())
                got << QString::fromStdString(Selection(w));
        }
        QCOMPARE(got.join(' '), results);
        QCOMPARE(Plain(w->Editor->GetTextBuf()), finalText);
    }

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

    void replaceAllIsOneUndoStep()
    {
        TfrmEdit* w = Open("a b a b a");
        Setup(w->ReplaceDialog, "a", false);
        w->ReplaceDialog->SetReplaceText("xyz");
        w->ReplaceDialog->Press("ReplaceAll");
        QCOMPARE(Plain(w->Editor->GetTextBuf()), QString("xyz b xyz b xyz"));
        w->MenUndoClick(nullptr);
        QCOMPARE(Plain(w->Editor->GetTextBuf()), QString("a b a b a"));
    }

    void closingTheDialogStopsReplaceAll()
    {
        YieldAtEveryCheck();
        const QString text = ManyMatches();
        TfrmEdit* w = Open(text);
        Setup(w->ReplaceDialog, "a", false);
        w->ReplaceDialog->SetReplaceText("b");
        QTimer::singleShot(0, [w] { w->ReplaceDialog->CloseDialog(); });
        w->ReplaceDialog->Press("ReplaceAll");
        const QString after = Plain(w->Editor->GetTextBuf());
        const int replaced = int(after.indexOf('a'));
        QVERIFY2(replaced > 0 && replaced < text.size(), "stopped part way");
        QCOMPARE(after.mid(replaced), text.mid(replaced));
        const std::string buffer = w->Editor->GetTextBuf();
        QCOMPARE(Plain(buffer.substr(size_t(w->Editor->SelStart()), size_t(w->Editor->SelLength()))), QString("a"));
        QCOMPARE(int(Plain(buffer.substr(0, size_t(w->Editor->SelStart()))).size()), replaced);
        QVERIFY(modal->Messages.empty());
        QCOMPARE(Screen->Cursor(), crDefault);
    }

    void replaceAllPressedAgainMeanwhileDoesNothing()
    {
        YieldAtEveryCheck();
        const QString text = ManyMatches();
        TfrmEdit* w = Open(text);
        Setup(w->ReplaceDialog, "a", false);
        w->ReplaceDialog->SetReplaceText("b");
        QTimer::singleShot(0, [w] { w->ReplaceDialog->Press("ReplaceAll"); });
        w->ReplaceDialog->Press("ReplaceAll");
        QCOMPARE(Plain(w->Editor->GetTextBuf()), QString(text).replace('a', 'b'));
        QCOMPARE(modal->Texts(), std::vector<std::string>{kFinishedReplace});
    }

    void closingTheWindowStopsReplaceAll()
    {
        YieldAtEveryCheck();
        TfrmEdit* w = Open(ManyMatches());
        Setup(w->ReplaceDialog, "a", false);
        w->ReplaceDialog->SetReplaceText("b");
        modal->Presses.push_back("&No");
        QTimer::singleShot(0, [w] { w->MenuCloseClick(nullptr); });
        w->ReplaceDialog->Press("ReplaceAll");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(modal->Texts(), std::vector<std::string>{"Save changes to Untitled?"});
        QCOMPARE(frmMain->MDIChildCount(), 0);
    }

    void typingMeanwhileIsKept()
    {
        YieldAtEveryCheck();
        TfrmEdit* w = Open(ManyMatches());
        Setup(w->ReplaceDialog, "a", false);
        w->ReplaceDialog->SetReplaceText("b");
        QTimer::singleShot(0, [w] {
            w->Editor->SetSelStart(0);
            w->Editor->SetSelTextBuf("typed");
        });
        w->ReplaceDialog->Press("ReplaceAll");
        const QString after = Plain(w->Editor->GetTextBuf());
        QVERIFY(after.startsWith("typed"));
        QVERIFY(!after.contains('a'));
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
