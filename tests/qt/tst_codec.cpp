// The byte <-> character mapping behind loading, saving and every text the program shows.
#include "platform/qt/Codec.h"

#include <QtTest>

namespace {

QString Chars(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t u : units)
        text += QChar(u);
    return text;
}

} // namespace

class TestCodec : public QObject {
    Q_OBJECT

private slots:
    void fileToText_data();
    void fileToText();
    void textToCrLf_data();
    void textToCrLf();
    void everyByteMapsAndBack();
};

void TestCodec::fileToText_data()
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

void TestCodec::fileToText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(codec::FileToText(std::string_view(bytes.constData(), size_t(bytes.size()))), text);
}

void TestCodec::textToCrLf_data()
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

void TestCodec::textToCrLf()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(QByteArray::fromStdString(codec::TextToCrLf(text)), bytes);
}

void TestCodec::everyByteMapsAndBack()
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

QTEST_MAIN(TestCodec)
#include "tst_codec.moc"
