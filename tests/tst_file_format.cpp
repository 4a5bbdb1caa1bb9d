/*
 * Checks that a text file keeps its bytes through opening and saving, apart from its line breaks,
 * which come out as CR LF. Each data row gives the bytes put on disk and the bytes expected back.
 * roundTrip writes the first, opens the file through the frame's menu handler with a scripted
 * dialog answer, then compares both the editor's text and the saved file with the second. init and
 * cleanup start and end the program around each row, while the temporary folder is shared by all
 * rows.
 */
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "testsupport/Files.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Every byte value once, the line break as CR LF so that it is already in its saved form.
QByteArray EveryByte()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        // CR is skipped here and put back in front of LF, so the result still has 256 bytes, in
        // the order 9, 13, 10, 11, 12, 14.
        if (b == '\r')
            continue;
        if (b == '\n')
            bytes += '\r';
        bytes += char(b);
    }
    return bytes;
}

} // namespace

class TestFileFormat : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();

private:
    std::unique_ptr<ScriptedModal> modal;
    QTemporaryDir dir;
};

void TestFileFormat::init()
{
    QVERIFY(dir.isValid());
    // The scripted dialogs are in place before the program starts, and cleanup drops them only
    // after it has ended.
    modal = std::make_unique<ScriptedModal>();
    StartProgram();
}

void TestFileFormat::cleanup()
{
    EndProgram();
    modal.reset();
}

void TestFileFormat::roundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");

    const QByteArray all = EveryByte();
    QTest::newRow("every byte value, CR LF kept") << all << all;
    QTest::newRow("the five unassigned bytes")
        << QByteArray("\x81\x8D\x8F\x90\x9D") << QByteArray("\x81\x8D\x8F\x90\x9D");
    QTest::newRow("Windows-1252 letters and signs") << QByteArray("\x80 \x85 \x8A \x93quote\x94 \x9F \xA0\xE9\xFF")
                                                    << QByteArray("\x80 \x85 \x8A \x93quote\x94 \x9F \xA0\xE9\xFF");
    // The length 8 is given because the constructor would otherwise stop at the first NUL and
    // yield an empty array.
    QTest::newRow("NUL bytes inside and at both ends")
        << QByteArray("\0a\0\0b\r\n\0", 8) << QByteArray("\0a\0\0b\r\n\0", 8);
    QTest::newRow("LF becomes CR LF") << QByteArray("one\ntwo\nthree") << QByteArray("one\r\ntwo\r\nthree");
    QTest::newRow("CR becomes CR LF") << QByteArray("one\rtwo\rthree") << QByteArray("one\r\ntwo\r\nthree");
    QTest::newRow("CR LF stays") << QByteArray("one\r\ntwo\r\nthree") << QByteArray("one\r\ntwo\r\nthree");
    // Only CR followed by LF is a single break, so the LF CR before e counts as two.
    QTest::newRow("mixed: LF, CR LF, CR, LF CR")
        << QByteArray("a\nb\r\nc\rd\n\re") << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne");
    QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("blank lines") << QByteArray("\n\n\n") << QByteArray("\r\n\r\n\r\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray();
    QTest::newRow("ends with CR LF") << QByteArray("last line\r\n") << QByteArray("last line\r\n");
    QTest::newRow("ends with LF") << QByteArray("last line\n") << QByteArray("last line\r\n");
    QTest::newRow("ends with CR") << QByteArray("last line\r") << QByteArray("last line\r\n");
    QTest::newRow("no break at the end") << QByteArray("last line") << QByteArray("last line");
    QTest::newRow("only a line break") << QByteArray("\r\n") << QByteArray("\r\n");
}

// Open through the frame, save through the window: the bytes that reach the disk.
void TestFileFormat::roundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);

    const QString path = dir.filePath("doc.txt");
    QVERIFY(WriteFile(path, file));
    // Queued before the menu handler runs, as the dialog takes its answer from here.
    modal->Files.push_back({true, path.toStdString(), 4});
    frmMain->MenuOpenClick(nullptr);
    TfrmEdit* child = frmMain->ActiveDocument();
    QVERIFY(child);
    QCOMPARE(child->PathName, path.toStdString());
    QCOMPARE(modal->Texts(), std::vector<std::string>{});

    // What the program counts as its text is the file as it will be saved.
    QCOMPARE(QByteArray::fromStdString(child->Editor->GetTextBuf()), saved);
    // The length counts a break as two bytes: "one\ntwo\nthree" is 13 bytes on disk but 15 here.
    QCOMPARE(child->Editor->GetTextLen(), int(saved.size()));

    child->MenuSaveClick(nullptr);
    QCOMPARE(ReadFile(path), saved);
    QVERIFY(!child->Editor->Modified());

    // A second round changes nothing more.
    modal->Files.push_back({true, path.toStdString(), 4});
    frmMain->MenuOpenClick(nullptr);
    frmMain->ActiveDocument()->MenuSaveClick(nullptr);
    QCOMPARE(ReadFile(path), saved);
}

QTEST_MAIN(TestFileFormat)
#include "tst_file_format.moc"
