// The byte <-> character mapping behind every text typed, pasted or shown.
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
    void toText_data();
    void toText();
    void typedToBytes_data();
    void typedToBytes();
    void everyByteMapsAndBack();
};

void TestCodec::toText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("line breaks stay as they are") << QByteArray("a\r\nb\rc\n") << QStringLiteral("a\r\nb\rc\n");
    QTest::newRow("NUL kept") << QByteArray("\0x\0", 3) << QString(QChar(0)) + u'x' + QChar(0);
    QTest::newRow("0x80 euro sign") << QByteArray("\x80") << Chars({0x20AC});
    QTest::newRow("0x92 right quote, 0x9F Y diaeresis") << QByteArray("\x92\x9F") << Chars({0x2019, 0x0178});
    QTest::newRow("unassigned bytes map to their C1 control")
        << QByteArray("\x81\x8D\x8F\x90\x9D") << Chars({0x81, 0x8D, 0x8F, 0x90, 0x9D});
    QTest::newRow("0xA0..0xFF are Latin-1") << QByteArray("\xA0\xE9\xFF") << Chars({0xA0, 0xE9, 0xFF});
}

void TestCodec::toText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(codec::ToText(std::string_view(bytes.constData(), size_t(bytes.size()))), text);
}

// What typing or pasting puts into the document, and what it shows afterwards.
void TestCodec::typedToBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("line breaks kept") << QStringLiteral("a\r\nb\n") << QByteArray("a\r\nb\n");
    QTest::newRow("NUL kept") << QString(QChar(0)) << QByteArray("\0", 1);
    QTest::newRow("euro sign and quotes") << Chars({0x20AC, 0x201C, 0x201D}) << QByteArray("\x80\x93\x94");
    QTest::newRow("C1 controls of the unassigned bytes")
        << Chars({0x81, 0x8D, 0x8F, 0x90, 0x9D}) << QByteArray("\x81\x8D\x8F\x90\x9D");
    QTest::newRow("assigned C1 controls have no byte") << Chars({0x80, 0x85, 0x9F}) << QByteArray("???");
    QTest::newRow("beyond the code page") << Chars({0x0100, 0x4E2D, 0x2028}) << QByteArray("???");
    QTest::newRow("beyond 16 bits is one character") << Chars({'a', 0xD83D, 0xDE00, 'b'}) << QByteArray("a?b");
    QTest::newRow("half a surrogate pair") << Chars({0xDC00, 'a', 0xD800}) << QByteArray("?a?");
}

void TestCodec::typedToBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const QString representable = codec::Representable(text);
    QCOMPARE(QByteArray::fromStdString(codec::ToBytes(representable)), bytes);
    QCOMPARE(codec::ToText(bytes.toStdString()), representable);
}

void TestCodec::everyByteMapsAndBack()
{
    for (int b = 0; b < 256; ++b) {
        const QChar ch = codec::ByteToChar(uchar(b));
        QVERIFY2(codec::HasByte(ch), qPrintable(QString::number(b, 16)));
        QCOMPARE(QByteArray::fromStdString(codec::ToBytes(QString(ch))), QByteArray(1, char(b)));
    }
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    QCOMPARE(codec::ToBytes(codec::ToText(all)), all);
}

QTEST_MAIN(TestCodec)
#include "tst_codec.moc"
