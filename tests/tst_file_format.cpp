#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "platform/qt/Codec.h"
#include "testsupport/Files.h"
#include "testsupport/ScriptedModal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every byte value once, the line break as CR LF so that it is already in its saved form.
QByteArray EveryByte()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        if (b == '\r')
            continue;
        if (b == '\n')
            bytes += '\r';
        bytes += char(b);
    }
    return bytes;
}

QString Chars(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t u : units)
        text += QChar(u);
    return text;
}

} // namespace

class TestFileFormat : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void fileToText_data();
    void fileToText();
    void textToCrLf_data();
    void textToCrLf();
    void everyByteMapsAndBack();

private:
    ScriptedModal modal;
    QTemporaryDir dir;
};

void TestFileFormat::init()
{
    QVERIFY(dir.isValid());
    Application->SetTitle("Tarvik");
    Application->CreateForm(frmMain);
}

void TestFileFormat::cleanup()
{
    delete frmMain;
    frmMain = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    modal.Messages.clear();
    modal.FileRequests.clear();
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
    QTest::newRow("NUL bytes inside and at both ends")
        << QByteArray("\0a\0\0b\r\n\0", 8) << QByteArray("\0a\0\0b\r\n\0", 8);
    QTest::newRow("LF becomes CR LF") << QByteArray("one\ntwo\nthree") << QByteArray("one\r\ntwo\r\nthree");
    QTest::newRow("CR becomes CR LF") << QByteArray("one\rtwo\rthree") << QByteArray("one\r\ntwo\r\nthree");
    QTest::newRow("CR LF stays") << QByteArray("one\r\ntwo\r\nthree") << QByteArray("one\r\ntwo\r\nthree");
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
    modal.Files.push_back({true, path.toStdString(), 4});
    frmMain->MenuOpenClick(nullptr);
    auto* child = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
    QVERIFY(child);
    QCOMPARE(child->PathName, path.toStdString());
    QCOMPARE(modal.Texts(), std::vector<std::string>{});

    // What the program counts as its text is the file as it will be saved.
    QCOMPARE(QByteArray::fromStdString(child->Editor->GetTextBuf()), saved);
    QCOMPARE(child->Editor->GetTextLen(), int(saved.size()));

    child->MenuSaveClick(nullptr);
    QCOMPARE(ReadFile(path), saved);
    QVERIFY(!child->Editor->Modified());

    // A second round changes nothing more.
    modal.Files.push_back({true, path.toStdString(), 4});
    frmMain->MenuOpenClick(nullptr);
    static_cast<TfrmEdit*>(frmMain->ActiveMDIChild())->MenuSaveClick(nullptr);
    QCOMPARE(ReadFile(path), saved);
}

void TestFileFormat::fileToText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("LF") << QByteArray("a\nb") << QStringLiteral("a\nb");
    QTest::newRow("CR") << QByteArray("a\rb") << QStringLiteral("a\nb");
    QTest::newRow("CR LF is one break") << QByteArray("a\r\nb") << QStringLiteral("a\nb");
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringLiteral("a\n\nb");
    QTest::newRow("CR CR LF is two breaks") << QByteArray("\r\r\n") << QStringLiteral("\n\n");
    QTest::newRow("CR at the very end") << QByteArray("a\r") << QStringLiteral("a\n");
    QTest::newRow("NUL kept") << QByteArray("\0x\0", 3) << QString(QChar(0)) + u'x' + QChar(0);
    QTest::newRow("0x80 euro sign") << QByteArray("\x80") << Chars({0x20AC});
    QTest::newRow("0x92 right quote, 0x9F Y diaeresis") << QByteArray("\x92\x9F") << Chars({0x2019, 0x0178});
    QTest::newRow("unassigned bytes map to their C1 control")
        << QByteArray("\x81\x8D\x8F\x90\x9D") << Chars({0x81, 0x8D, 0x8F, 0x90, 0x9D});
    QTest::newRow("0xA0..0xFF are Latin-1") << QByteArray("\xA0\xE9\xFF") << Chars({0xA0, 0xE9, 0xFF});
}

void TestFileFormat::fileToText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(codec::FileToText(std::string_view(bytes.constData(), size_t(bytes.size()))), text);
}

void TestFileFormat::textToCrLf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("LF") << QStringLiteral("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("paragraph separator") << Chars({'a', 0x2029, 'b'}) << QByteArray("a\r\nb");
    QTest::newRow("break at the end") << QStringLiteral("a\n") << QByteArray("a\r\n");
    QTest::newRow("NUL kept") << QString(QChar(0)) << QByteArray("\0", 1);
    QTest::newRow("euro sign and quotes") << Chars({0x20AC, 0x201C, 0x201D}) << QByteArray("\x80\x93\x94");
    QTest::newRow("C1 controls of the unassigned bytes")
        << Chars({0x81, 0x8D, 0x8F, 0x90, 0x9D}) << QByteArray("\x81\x8D\x8F\x90\x9D");
    QTest::newRow("assigned C1 controls have no byte") << Chars({0x80, 0x85, 0x9F}) << QByteArray("???");
    QTest::newRow("beyond the code page") << Chars({0x0100, 0x4E2D, 0x2028}) << QByteArray("???");
}

void TestFileFormat::textToCrLf()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(QByteArray::fromStdString(codec::TextToCrLf(text)), bytes);
}

void TestFileFormat::everyByteMapsAndBack()
{
    for (int b = 0; b < 256; ++b) {
        const QChar ch = codec::ByteToChar(uchar(b));
        QVERIFY2(codec::HasByte(ch), qPrintable(QString::number(b, 16)));
        QCOMPARE(uchar(codec::CharToByte(ch)), uchar(b));
    }
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    QCOMPARE(codec::ToBytes(codec::ToText(all)), all);
}

QTEST_MAIN(TestFileFormat)
#include "tst_file_format.moc"
