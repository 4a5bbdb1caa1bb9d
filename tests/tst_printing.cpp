/*
 * Prints documents from the edit window into a PDF, reads it back with poppler's tools, and
 * compares text, title and page count with what went in. Before each test the old PDF is removed,
 * printing is pointed at the path and the program is started with a fresh ScriptedModal. A test
 * then makes a document, queues the print dialog's answer and clicks the print item; the answer
 * has to be queued before the click that asks for it. All tests share the one PDF path, so a file
 * there is the sign that something was printed.
 */
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "testsupport/Files.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Texts.h"
#include "testsupport/Widgets.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A poppler tool's output, or a null array when it is missing or fails.
QByteArray Run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // No bound of its own, which a loaded machine could pass: ctest's timeout ends a hang.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// One line of pdfinfo's report, "Title:           Untitled" -> "Untitled".
QString InfoField(const QByteArray& info, const QString& field)
{
    // The colon is part of the match, so a longer field name with the same beginning is passed
    // over. "Pages:           1" gives "1".
    for (const QString& line : QString::fromUtf8(info).split(u'\n'))
        if (line.startsWith(field + u':'))
            return line.mid(field.size() + 1).trimmed();
    // The marker names the field when a comparison fails. As a number it is 0, so the page count
    // check in longDocumentTakesPages fails on it too.
    return "<no " + field + ">";
}

// The printed lines, as pdftotext lays them out: trailing blanks and empty lines dropped.
QStringList PrintedLines(const QByteArray& text)
{
    QStringList lines;
    // pdftotext ends a page with a form feed. Splitting there as well keeps the first line of the
    // next page free of it.
    for (QString line : QString::fromUtf8(text).split(QRegularExpression("[\n\f]"))) {
        // Only the right end is cut: the indent that -layout gives for the margin stays, and
        // callers that compare whole lines trim it. A line of blanks ends up empty and is dropped
        // below.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void printsEveryLine_data();
    void printsEveryLine();
    void longDocumentTakesPages();
    void longLineWraps();
    void cancelledDialogPrintsNothing();

private:
    TfrmEdit* Document(bool loaded, const QByteArray& bytes);
    QByteArray PrintToPdf(TfrmEdit* child);

    std::unique_ptr<ScriptedModal> modal;
    QTemporaryDir dir;
    QString pdf;
};

void TestPrinting::initTestCase()
{
    QVERIFY(dir.isValid());
    pdf = dir.filePath("out.pdf");
}

void TestPrinting::init()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdfinfo").isEmpty())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are needed to read the printed PDF");
    // PrintToPdf and the cancel test judge by whether the file exists, so one left by the test
    // before would pass for this test's.
    QFile::remove(pdf);
    widgets::PrintInto(pdf.toStdString());
    modal = std::make_unique<ScriptedModal>();
    StartProgram();
}

void TestPrinting::cleanup()
{
    EndProgram();
    modal.reset();
}

// A loaded document goes through a file and the Open dialog and so has a path for its title; a new
// one gets the bytes as inserted text and stays untitled. Null when the file cannot be written.
TfrmEdit* TestPrinting::Document(bool loaded, const QByteArray& bytes)
{
    if (loaded) {
        const QString path = dir.filePath("letter.txt");
        if (!WriteFile(path, bytes))
            return nullptr;
        modal->Files.push_back({true, path.toStdString(), 3});
        frmMain->MenuOpenClick(nullptr);
    } else {
        frmMain->MenuNewClick(nullptr);
        frmMain->ActiveDocument()->Editor->SetSelTextBuf(bytes.toStdString());
    }
    return frmMain->ActiveDocument();
}

// Answers the print dialog with a yes and returns the text of the PDF, or a null array when there
// is no file or pdftotext fails. The file is looked for right after the click, so printing has to
// be done when Click returns.
QByteArray TestPrinting::PrintToPdf(TfrmEdit* child)
{
    modal->Prints.push_back(true);
    child->MenuPrint->Click();
    return QFile::exists(pdf) ? Run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"}) : QByteArray();
}

void TestPrinting::printsEveryLine_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    const QByteArray plain = "Dear reader,\r\nthis is the second line.\r\n\r\nKind regards";
    // Four lines go in and three are expected, as PrintedLines drops the empty one.
    const QStringList plainLines = {"Dear reader,", "this is the second line.", "Kind regards"};
    QTest::newRow("new document") << false << plain << plainLines;
    QTest::newRow("loaded document") << true << plain << plainLines;
    QTest::newRow("loaded, LF line breaks")
        << true << QByteArray("one\ntwo\nthree\n") << QStringList{"one", "two", "three"};
    // A lone 0x80 is not valid UTF-8, so these bytes can only be read one by one.
    QTest::newRow("Windows-1252 signs") << true << QByteArray("Price: 5 \x80, \x93quoted\x94 caf\xE9")
                                        << QStringList{
                                               QString::fromUtf8("Price: 5 \u20AC, \u201Cquoted\u201D caf\u00E9")};
    // Here the e acute is two bytes, and the arrow has no place in Windows-1252.
    QTest::newRow("UTF-8 characters") << true << QByteArray("Caf\xC3\xA9 5 \xE2\x82\xAC \xE2\x86\x92 na\xC3\xAFve")
                                      << QStringList{QString::fromUtf8("Caf\u00E9 5 \u20AC \u2192 na\u00EFve")};
}

void TestPrinting::printsEveryLine()
{
    QFETCH(bool, loaded);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);

    TfrmEdit* child = Document(loaded, bytes);
    QVERIFY(child);
    const QByteArray text = PrintToPdf(child);
    QCOMPARE(modal->Texts(), std::vector<std::string>{});
    QCOMPARE(modal->PrintRequests, std::vector<TPrintDialogKind>{TPrintDialogKind::Print});
    QVERIFY2(!text.isNull(), "no PDF was printed");

    const QStringList printed = PrintedLines(text);
    // The sizes are compared first, so that printed[i] below stays in range.
    QCOMPARE(printed.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(printed[i].trimmed(), lines[i]);

    const QByteArray info = Run("pdfinfo", {pdf});
    QCOMPARE(InfoField(info, "Title"), QString::fromStdString(child->PathName));
    // The line above only ties the title to PathName; this one pins down what the name must be.
    QCOMPARE(InfoField(info, "Title"), loaded ? dir.filePath("letter.txt") : QString::fromStdString(texts::kUntitled));
    QCOMPARE(InfoField(info, "Pages"), QStringLiteral("1"));
}

void TestPrinting::longDocumentTakesPages()
{
    QByteArray bytes;
    QStringList lines;
    for (int i = 1; i <= 300; ++i) {
        // The number makes each line unlike the others, so one lost or printed twice shows in the
        // comparison.
        const QString line = QStringLiteral("Line number %1 of the long document").arg(i);
        bytes += line.toLatin1() + "\r\n";
        lines << line;
    }
    TfrmEdit* child = Document(true, bytes);
    const QByteArray text = PrintToPdf(child);
    QVERIFY2(!text.isNull(), "no PDF was printed");

    const QByteArray info = Run("pdfinfo", {pdf});
    QVERIFY2(InfoField(info, "Pages").toInt() > 1, qPrintable(InfoField(info, "Pages")));
    // Expected: each line once, none lost where a page ends.
    // Buggy: the line that starts a page was also in the page before it, hidden by the clip.
    QStringList printed = PrintedLines(text);
    for (QString& line : printed)
        line = line.trimmed();
    QCOMPARE(printed, lines);
}

void TestPrinting::longLineWraps()
{
    QStringList words;
    // Words w001 to w150 make one line of 749 characters without a break.
    for (int i = 1; i <= 150; ++i)
        words << QStringLiteral("w%1").arg(i, 3, 10, QChar(u'0'));
    TfrmEdit* child = Document(false, words.join(u' ').toLatin1());
    const QByteArray text = PrintToPdf(child);
    QVERIFY2(!text.isNull(), "no PDF was printed");

    // Nothing runs off the right edge: every word on paper, over several lines.
    QVERIFY(PrintedLines(text).size() > 1);
    // simplified() turns line breaks, indents and form feeds into single blanks, so only the words
    // and their order count, not where the lines wrap.
    QCOMPARE(QString::fromUtf8(text).simplified(), words.join(u' '));
}

void TestPrinting::cancelledDialogPrintsNothing()
{
    TfrmEdit* child = Document(false, "text");
    modal->Prints.push_back(false);
    child->MenuPrint->Click();
    // The dialog must have been asked for, or the missing PDF would prove nothing.
    QCOMPARE(modal->PrintRequests.size(), size_t(1));
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(modal->Texts(), std::vector<std::string>{});
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
