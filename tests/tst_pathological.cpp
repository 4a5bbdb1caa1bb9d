// Files at the edges of what a text file is: they open, scroll to the end, take a search and a
// Replace All, and go back to disk byte for byte, their line breaks as CR LF.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "testsupport/Files.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Texts.h"
#include "text/Reference.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

QByteArray Bytes(const std::string& s) { return QByteArray::fromStdString(s); }

// CR LF, lone CR and lone LF each become CR LF.
std::string CrLf(const QByteArray& file)
{
    std::string out;
    out.reserve(size_t(file.size()) * 2);
    for (qsizetype i = 0; i < file.size(); ++i) {
        if (file[i] == '\r' || file[i] == '\n') {
            if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else {
            out += file[i];
        }
    }
    return out;
}

std::string Fold(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), reference::FoldAZ);
    return s;
}

size_t FirstMatch(const std::string& text, const std::string& pattern, bool matchCase)
{
    return matchCase ? text.find(pattern) : Fold(text).find(Fold(pattern));
}

// Match after match from the left, each search going on after the replacement made.
std::string ReplacedAll(const std::string& text, const std::string& pattern, const std::string& by, bool matchCase)
{
    const std::string folded = matchCase ? text : Fold(text);
    const std::string key = matchCase ? pattern : Fold(pattern);
    std::string out;
    size_t i = 0;
    for (size_t at; (at = folded.find(key, i)) != std::string::npos; i = at + key.size())
        out.append(text, i, at - i).append(by);
    return out.append(text, i, std::string::npos);
}

// Cells of a table, lines up to 80 bytes with all three kinds of line break, to size bytes.
QByteArray HtmlLines(qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size + 100);
    static const char* const kBreaks[] = {"\r\n", "\n", "\r"};
    for (int row = 0; bytes.size() < size; ++row)
        bytes += "<tr><td class=\"n\">" + QByteArray::number(row) + "</td><td>Lorem ipsum dolor sit</td></tr>" +
                 kBreaks[row % 7 == 0 ? 1 + row / 7 % 2 : 0];
    bytes.truncate(size);
    return bytes;
}

} // namespace

class TestPathological : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedModal> modal;
    QTemporaryDir dir;

    TfrmEdit* Open(const QString& path, bool viaDialog)
    {
        if (viaDialog) {
            modal->Files.push_back({true, path.toStdString(), 4});
            frmMain->MenuOpenClick(nullptr);
        } else {
            frmMain->MenuNewClick(nullptr);
            frmMain->ActiveDocument()->LoadDocument(path.toStdString());
        }
        auto* w = frmMain->ActiveDocument();
        return w && w->PathName == path.toStdString() ? w : nullptr;
    }

    static void ScrollToEnd(TfrmEdit* w)
    {
        w->Editor->SetSelStart(w->Editor->GetTextLen());
        w->Editor->ScrollCaret();
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        modal = std::make_unique<ScriptedModal>();
        StartProgram();
    }

    void cleanup()
    {
        EndProgram();
        modal.reset();
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("viaDialog");
        QTest::addColumn<QByteArray>("findNext");
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<bool>("matchCase");

        // Long lines take few matches: each time Replace All lets input through, the editor lays
        // the whole line out again, seconds for 10 MB (many lines of many matches: tst_search).
        QByteArray line;
        for (int mb = 0; mb < 10; ++mb)
            line += QByteArray("<td class=\"x\">cell</td>").repeated(1024 * 1024 / 23) + "<BR>";
        line += "The End";
        QTest::newRow("10 MB without a line break")
            << line << true << QByteArray("the end") << QByteArray("<br>") << QByteArray("<br />") << false;
        // The longest pattern the dialogs take.
        const QByteArray nuls(255, '\0'), ffs(255, '\xFF');
        QTest::newRow("1 MB of NUL bytes, nearly all deleted")
            << QByteArray(1024 * 1024, '\0') << false << QByteArray(2, '\0') << nuls << QByteArray() << true;
        QTest::newRow("1 MB of 0xFF bytes")
            << QByteArray(1024 * 1024, '\xFF') << true << QByteArray("\xFF") << ffs << QByteArray("y") << false;
        QTest::newRow("100 KB of CR: as many line breaks")
            << QByteArray(100 * 1024, '\r') << false << QByteArray("\r\n\r\n") << QByteArray("\r\n") << QByteArray("-")
            << false;
        QTest::newRow("empty file") << QByteArray() << true << QByteArray("a") << QByteArray("a") << QByteArray("b")
                                    << false;
    }

    void roundTrip()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, viaDialog);
        QFETCH(QByteArray, findNext);
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, replacement);
        QFETCH(bool, matchCase);

        const QString path = dir.filePath("doc.txt");
        QVERIFY(WriteFile(path, file));
        const std::string text = CrLf(file);
        TfrmEdit* w = Open(path, viaDialog);
        QVERIFY(w);
        QCOMPARE(modal->Texts(), std::vector<std::string>{});
        QCOMPARE(w->Editor->GetTextLen(), int(text.size()));
        QVERIFY(w->Editor->GetTextBuf() == text);
        ScrollToEnd(w);
        QCOMPARE(w->Editor->SelStart(), int(text.size()));

        const std::string find = findNext.toStdString();
        OpenSearch(*w->FindDialog, find, matchCase ? frMatchCase : 0);
        w->FindDialog->Press("FindNext");
        const size_t first = FirstMatch(text, find, matchCase);
        if (first == std::string::npos) {
            QCOMPARE(modal->Texts(), std::vector<std::string>{texts::kFinishedSearching});
        } else {
            QCOMPARE(modal->Texts(), std::vector<std::string>{});
            QCOMPARE(w->Editor->SelStart(), int(first));
            QCOMPARE(w->Editor->SelLength(), int(find.size()));
        }
        modal->Messages.clear();

        OpenSearch(*w->ReplaceDialog, pattern.toStdString(), matchCase ? frMatchCase : 0);
        w->ReplaceDialog->SetReplaceText(replacement.toStdString());
        w->ReplaceDialog->Press("ReplaceAll");
        QCOMPARE(modal->Texts(), std::vector<std::string>{texts::kFinishedReplacing});
        const std::string replaced = ReplacedAll(text, pattern.toStdString(), replacement.toStdString(), matchCase);
        QCOMPARE(w->Editor->GetTextLen(), int(replaced.size()));
        QVERIFY(w->Editor->GetTextBuf() == replaced);
        modal->Messages.clear();

        // Replace All is one step back; what is saved is the file as it came.
        if (replaced != text)
            w->MenUndoClick(nullptr);
        QVERIFY(w->Editor->GetTextBuf() == text);
        w->MenuSave->Click();
        QCOMPARE(modal->Texts(), std::vector<std::string>{});
        QVERIFY(!w->Editor->Modified());
        const QByteArray saved = ReadFile(path);
        QCOMPARE(saved.size(), qsizetype(text.size()));
        QVERIFY(saved == Bytes(text));
    }

    // A 100 MB page: open, scroll to the end, find the last line, save. Replace All is left to
    // the 10 MB line above: here it would take minutes in the sanitizer build for nothing new.
    void hundredMegabytes()
    {
        const QByteArray file = HtmlLines(100 * 1024 * 1024 - 9) + "</table>\n";
        const QString path = dir.filePath("big.htm");
        QVERIFY(WriteFile(path, file));
        const std::string text = CrLf(file);
        TfrmEdit* w = Open(path, true);
        QVERIFY(w);
        QCOMPARE(modal->Texts(), std::vector<std::string>{});
        QCOMPARE(w->Editor->GetTextLen(), int(text.size()));
        ScrollToEnd(w);
        QCOMPARE(w->Editor->SelStart(), int(text.size()));

        OpenSearch(*w->FindDialog, "</TABLE>");
        w->FindDialog->Press("FindNext");
        QCOMPARE(modal->Texts(), std::vector<std::string>{});
        QCOMPARE(w->Editor->SelStart(), int(text.size() - 10));

        w->MenuSave->Click();
        QCOMPARE(modal->Texts(), std::vector<std::string>{});
        const QByteArray saved = ReadFile(path);
        QCOMPARE(saved.size(), qsizetype(text.size()));
        QVERIFY(saved == Bytes(text));
    }
};

QTEST_MAIN(TestPathological)
#include "tst_pathological.moc"
