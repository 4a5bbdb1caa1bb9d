// The byte <-> character mapping behind every text typed, pasted or shown.
#include "platform/qt/Codec.h"

#include <QtTest>

namespace {

// Builds a string from raw UTF-16 units, appended one by one with no check that surrogates pair
// up. {0xD83D, 0xDE00} gives one emoji in two units, while a lone 0xD800 stays a broken half, as
// the rows on half pairs need.
QString Chars(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t u : units)
        text += QChar(u);
    return text;
}

} // namespace

// Lets test data columns hold the enum, for addColumn and QFETCH. The macro specialises a Qt
// template, so it stands outside any namespace.
Q_DECLARE_METATYPE(text::CodePage)

class TestCodec : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name: a "_data" slot runs first to fill the table, then the slot
    // without the suffix runs once per row.
    void toText_data();
    void toText();
    void typedToBytes_data();
    void typedToBytes();
    void everyByteMapsAndBack();
    void byCodePage_data();
    void byCodePage();
    void utf8Decoded_data();
    void utf8Decoded();
    void positionsInText_data();
    void positionsInText();
};

// The rows are converted without naming a code page, so they also pin down the default: 0x80 must
// give U+20AC, as in Windows-1252.
void TestCodec::toText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("line breaks stay as they are") << QByteArray("a\r\nb\rc\n") << QStringLiteral("a\r\nb\rc\n");
    // The explicit length matters: given the literal alone, QByteArray would stop at the first NUL
    // and the row would hold no bytes.
    QTest::newRow("NUL kept") << QByteArray("\0x\0", 3) << QString(QChar(0)) + u'x' + QChar(0);
    QTest::newRow("0x80 euro sign") << QByteArray("\x80") << Chars({0x20AC});
    QTest::newRow("0x92 right quote, 0x9F Y diaeresis") << QByteArray("\x92\x9F") << Chars({0x2019, 0x0178});
    // Windows-1252 assigns no character to these five bytes. Each becomes the control of the same
    // number, 0x81 to U+0081, so that it survives the way to text and back.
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
    // Bytes 0x80, 0x85 and 0x9F already stand for other characters, so the controls of the same
    // number become '?'. Were U+0080 stored as 0x80, it would come back as a euro sign.
    QTest::newRow("assigned C1 controls have no byte") << Chars({0x80, 0x85, 0x9F}) << QByteArray("???");
    QTest::newRow("beyond the code page") << Chars({0x0100, 0x4E2D, 0x2028}) << QByteArray("???");
    // A surrogate pair is replaced as a whole, by one '?' and not one per unit.
    QTest::newRow("beyond 16 bits is one character") << Chars({'a', 0xD83D, 0xDE00, 'b'}) << QByteArray("a?b");
    QTest::newRow("half a surrogate pair") << Chars({0xDC00, 'a', 0xD800}) << QByteArray("?a?");
}

// Representable first replaces what the code page lacks, and ToBytes then encodes the result. The
// way back is compared with the replaced string, not the typed one: U+0100 becomes "?", is stored
// as that byte and reads back as "?".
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
    // The second pass converts all 256 values as one string. It starts with a NUL, so a conversion
    // that stops there fails here even if the single bytes pass.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    QCOMPARE(codec::ToBytes(codec::ToText(all)), all);
}

// What typing, pasting or a screen reader puts into a document of each code page, and what the
// document's bytes show as and give to other programs.
void TestCodec::byCodePage_data()
{
    QTest::addColumn<text::CodePage>("page");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("external"); // the bytes as other programs get them

    const auto utf8 = text::CodePage::Utf8;
    const auto cp1252 = text::CodePage::Windows1252;
    QTest::newRow("UTF-8: e acute") << utf8 << Chars({0xE9}) << QByteArray("\xC3\xA9") << Chars({0xE9});
    QTest::newRow("UTF-8: arrow") << utf8 << Chars({0x2192}) << QByteArray("\xE2\x86\x92") << Chars({0x2192});
    QTest::newRow("UTF-8: euro sign, CJK")
        << utf8 << Chars({0x20AC, 0x4E2D}) << QByteArray("\xE2\x82\xAC\xE4\xB8\xAD") << Chars({0x20AC, 0x4E2D});
    QTest::newRow("UTF-8: an emoji is four bytes")
        << utf8 << Chars({'a', 0xD83D, 0xDE00}) << QByteArray("a\xF0\x9F\x98\x80") << Chars({'a', 0xD83D, 0xDE00});
    // Each half becomes its own U+FFFD, EF BF BD in UTF-8. The byte literal is split before the
    // "a" because a hex escape takes every hex digit that follows, and "\xBDa" would be read as
    // one number.
    QTest::newRow("UTF-8: half a surrogate pair is U+FFFD") << utf8 << Chars({0xDC00, 'a', 0xD800})
                                                            << QByteArray("\xEF\xBF\xBD"
                                                                          "a\xEF\xBF\xBD")
                                                            << Chars({0xFFFD, 'a', 0xFFFD});
    QTest::newRow("UTF-8: a paragraph separator is a line break")
        << utf8 << Chars({0xE9, 0x2029, 'b'}) << QByteArray("\xC3\xA9\nb") << Chars({0xE9, '\n', 'b'});
    QTest::newRow("UTF-8: a line separator is a character")
        << utf8 << Chars({0x2028}) << QByteArray("\xE2\x80\xA8") << Chars({0x2028});
    // U+0085 has a UTF-8 form, C2 85, though Windows-1252 can only give '?' for it.
    QTest::newRow("UTF-8: NUL, C1 control")
        << utf8 << Chars({0, 0x85}) << QByteArray("\0\xC2\x85", 3) << Chars({0, 0x85});
    QTest::newRow("Windows-1252: e acute") << cp1252 << Chars({0xE9}) << QByteArray("\xE9") << Chars({0xE9});
    QTest::newRow("Windows-1252: euro sign, '?' for the arrow and the emoji")
        << cp1252 << Chars({0x20AC, 0x2192, 0xD83D, 0xDE00}) << QByteArray("\x80??") << Chars({0x20AC, '?', '?'});
    QTest::newRow("Windows-1252: a paragraph separator is a line break")
        << cp1252 << Chars({'a', 0x2029}) << QByteArray("a\n") << Chars({'a', '\n'});
}

// Follows a row both ways: typed text to document bytes, then the bytes with CR LF breaks to
// external text, which has plain LF again. Latin-1 makes one character of each byte, so inserting
// the CR leaves UTF-8 sequences whole: C3 A9 0A 62 is held as C3 A9 0D 0A 62.
void TestCodec::byCodePage()
{
    QFETCH(text::CodePage, page);
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, external);
    const std::string documentBytes = codec::ToDocumentBytes(typed, page);
    QCOMPARE(QByteArray::fromStdString(documentBytes), bytes);
    // As the document holds them, with the line break as CR LF.
    const std::string held = QString::fromLatin1(bytes).replace(u'\n', QLatin1String("\r\n")).toLatin1().toStdString();
    QCOMPARE(codec::ToExternalText(held, page), external);
    if (!typed.contains(QChar::ParagraphSeparator)) {
        const QString representable = codec::Representable(typed, page);
        QCOMPARE(QByteArray::fromStdString(codec::ToBytes(representable, page)), bytes);
        QCOMPARE(codec::ToText(documentBytes, page), representable);
    }
}

void TestCodec::utf8Decoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("a page") << QByteArray("<p>Caf\xC3\xA9 \xE2\x82\xAC \xE2\x86\x92 \xE4\xB8\xAD \xF0\x9F\x98\x80</p>")
                            << QString("<p>Caf") +
                                   Chars({0xE9, ' ', 0x20AC, ' ', 0x2192, ' ', 0x4E2D, ' ', 0xD83D, 0xDE00}) + "</p>";
    QTest::newRow("line breaks stay as they are") << QByteArray("a\r\nb") << QStringLiteral("a\r\nb");
    QTest::newRow("NUL kept") << QByteArray("\0x", 2) << QString(QChar(0)) + u'x';
    // The mark has to stay in the text as U+FEFF, or encoding the text again would lose its three
    // bytes.
    QTest::newRow("a byte-order mark is a character") << QByteArray("\xEF\xBB\xBFx") << Chars({0xFEFF, 'x'});
}

// The text is encoded without Representable, since every row is well-formed Unicode and has
// nothing to replace.
void TestCodec::utf8Decoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    QCOMPARE(codec::ToText(view, text::CodePage::Utf8), text);
    QCOMPARE(QByteArray::fromStdString(codec::ToBytes(text, text::CodePage::Utf8)), bytes);
}

// Qt counts positions in UTF-16 units: a character beyond 16 bits is two of them.
void TestCodec::positionsInText_data()
{
    QTest::addColumn<text::CodePage>("page");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("bytesOfUnits"); // the bytes of the first 0, 1, 2... units
    // Seven units need eight entries, as the first is for zero units. The characters end at bytes
    // 1, 3, 6 and 10; 10 comes twice because a position between the emoji's two units counts the
    // whole character. CR and LF then add a byte each.
    QTest::newRow("UTF-8: a [e acute] [euro] [emoji] CR LF")
        << text::CodePage::Utf8 << QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\n")
        << QList<int>{0, 1, 3, 6, 10, 10, 11, 12};
    // The same C3 A9 that is one character in UTF-8 is two here, so units and bytes run in step.
    QTest::newRow("Windows-1252: a byte a unit")
        << text::CodePage::Windows1252 << QByteArray("\xC3\xA9\r\n") << QList<int>{0, 1, 2, 3, 4};
}

void TestCodec::positionsInText()
{
    QFETCH(text::CodePage, page);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, bytesOfUnits);
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    QCOMPARE(codec::TextLength(view, page), codec::ToText(view, page).size());
    QCOMPARE(codec::TextLength(view, page), bytesOfUnits.size() - 1);
    for (qsizetype units = 0; units < bytesOfUnits.size(); ++units)
        QCOMPARE(codec::BytesOfText(view, units, page), size_t(bytesOfUnits[units]));
    // A count past the end must stop at the last byte: in the UTF-8 row 13 units are asked for and
    // 12 bytes come back.
    QCOMPARE(codec::BytesOfText(view, bytesOfUnits.size() + 5, page), size_t(bytes.size()));
}

QTEST_MAIN(TestCodec)
#include "tst_codec.moc"
