// The code page a file gets when it is loaded: its bytes as UTF-8, checked strictly, and what
// the page says of itself in its first bytes.
#include "text/CodePage.h"
#include "text/DeclaredCharset.h"
#include "text/Utf8Validator.h"

#include <QTest>

using text::CodePage;

// Lets QTest hold a CodePage in a table column, for addColumn and QFETCH in choice.
Q_DECLARE_METATYPE(CodePage)

namespace {

// The size is passed along so that a NUL does not end the text. The view borrows the array's
// bytes: one made from a temporary, as in View(bytes.left(split)), lasts only to the end of that
// statement.
std::string_view View(const QByteArray& bytes) { return {bytes.constData(), size_t(bytes.size())}; }

// ASCII around a few bytes, long enough for the 32-byte steps to pass over both ends.
QByteArray Amid(const char* bytes) { return QByteArray(40, 'a') + bytes + QByteArray(40, 'z'); }

} // namespace

// The slots go from the parts to the whole: first strict UTF-8 checking, then the search for a
// declaration, then ChooseCodePage, which combines both answers. Each name ending in _data fills
// the table for the slot without that ending, which runs once for each row.
class TestCodePage : public QObject {
    Q_OBJECT

private slots:
    void validUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("ASCII with CR LF") << QByteArray("<p>a</p>\r\n") << true;
        // The length 3 is needed, since a QByteArray made from a bare literal would stop at the
        // NUL.
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << true;
        QTest::newRow("e acute C3 A9") << QByteArray("\xC3\xA9") << true;
        QTest::newRow("euro, arrow, CJK") << QByteArray("\xE2\x82\xAC\xE2\x86\x92\xE4\xB8\xAD") << true;
        QTest::newRow("emoji F0 9F 98 80") << QByteArray("\xF0\x9F\x98\x80") << true;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFx") << true;
        // The edges in order: U+007F, U+0080 and U+07FF, U+0800 and U+FFFF, U+10000 and U+10FFFF.
        // A bound wrong by one in the checker fails here or in the overlong rows below.
        QTest::newRow("first and last of each length")
            << QByteArray("\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF") << true;
        QTest::newRow("around the surrogates: U+D7FF, U+E000") << QByteArray("\xED\x9F\xBF\xEE\x80\x80") << true;
        QTest::newRow("C1 control U+0085") << QByteArray("\xC2\x85") << true;
        QTest::newRow("amid ASCII") << Amid("\xF0\x9F\x98\x80") << true;

        QTest::newRow("Windows-1252 e acute E9") << QByteArray("caf\xE9") << false;
        QTest::newRow("overlong NUL C0 80") << QByteArray("\xC0\x80") << false;
        QTest::newRow("overlong C1 BF") << QByteArray("\xC1\xBF") << false;
        // Its payload bits give U+07FF, which fits in two bytes, so after E0 the second byte must
        // be at least A0. In the next row F0 8F BF BF gives U+FFFF, which fits in three.
        QTest::newRow("overlong three bytes E0 9F BF") << QByteArray("\xE0\x9F\xBF") << false;
        QTest::newRow("overlong four bytes F0 8F BF BF") << QByteArray("\xF0\x8F\xBF\xBF") << false;
        // It would decode to U+D800. After ED the second byte may go no higher than 9F, though
        // other three-byte leads allow up to BF.
        QTest::newRow("surrogate ED A0 80") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("surrogate ED BF BF") << QByteArray("\xED\xBF\xBF") << false;
        // It would decode to U+110000, one past the last code point, so after F4 the second byte
        // may go no higher than 8F.
        QTest::newRow("beyond U+10FFFF: F4 90 80 80") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("F5 80 80 80") << QByteArray("\xF5\x80\x80\x80") << false;
        QTest::newRow("F8") << QByteArray("\xF8\x88\x80\x80\x80") << false;
        QTest::newRow("FE") << QByteArray("\xFE") << false;
        QTest::newRow("FF") << Amid("\xFF") << false;
        QTest::newRow("continuation byte alone") << QByteArray("a\x80") << false;
        QTest::newRow("a continuation byte too many") << QByteArray("\xC3\xA9\xA9") << false;
        // The literal is split because a hex escape takes in every hex digit after it, and the a
        // would become part of the number.
        QTest::newRow("lead byte before ASCII") << QByteArray("\xC3"
                                                              "a")
                                                << false;
        // E2 still waits for two continuation bytes when C3 comes. That C3 A9 is a good character
        // by itself does not make up for it.
        QTest::newRow("lead byte before a lead byte") << QByteArray("\xE2\xC3\xA9") << false;
        QTest::newRow("three-byte character cut, then ASCII") << QByteArray("\xE2\x82z") << false;
        // Nothing wrong follows the cut here, so the fault shows only once the input is known to
        // have ended.
        QTest::newRow("cut at the end: two of three") << QByteArray("caf\xC3\xA9 \xE2\x82") << false;
        QTest::newRow("cut at the end: three of four") << QByteArray("\xF0\x9F\x98") << false;
        QTest::newRow("cut at the end: lead alone") << Amid("") + "\xC3" << false;
    }

    // Whole, after ASCII that puts it at every place of the 64-byte blocks a long text is
    // checked in, then in two pieces split at every byte, then byte by byte: the same answer.
    void validUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(text::IsValidUtf8(View(bytes)), valid);
        // 140 starting places cover two whole 64-byte blocks and a little more. ASCII on either
        // side cannot complete or spoil a character, so the expected answer stays the same; a
        // sequence cut at its end is now refused because a z follows it.
        for (qsizetype before = 0; before < 140; ++before) {
            const QByteArray amid = QByteArray(before, 'a') + bytes + QByteArray(80, 'z');
            QVERIFY2(text::IsValidUtf8(View(amid)) == valid, qPrintable(QString("after %1 bytes").arg(before)));
        }
        // Splits at 0 and at the full size feed one empty piece, which must change nothing. With
        // E2 82 AC, splits at 1 and 2 leave a character open that the second piece has to finish.
        for (qsizetype split = 0; split <= bytes.size(); ++split) {
            text::Utf8Validator pieces;
            pieces.Feed(View(bytes.left(split)));
            pieces.Feed(View(bytes.mid(split)));
            QVERIFY2(pieces.Valid() == valid, qPrintable(QString("split at %1").arg(split)));
        }
        // Every multi-byte character now spans several Feed calls. The view points at the loop's
        // own copy of the byte, so the validator has to carry its state, not a pointer to earlier
        // input. For the empty row it is never fed and must still be valid.
        text::Utf8Validator bytewise;
        for (char c : bytes)
            bytewise.Feed(std::string_view(&c, 1));
        QCOMPARE(bytewise.Valid(), valid);
    }

    // A non-ASCII byte at each place of the first blocks that are checked a block at a time.
    void everyPlaceOfABlock()
    {
        for (qsizetype at = 0; at < 80; ++at) {
            QByteArray bytes(100, 'a');
            // E9 leads a three-byte character, and the a after it breaks that. With at below 80 of
            // 100 bytes, an a always follows.
            bytes[at] = char(0xE9);
            QVERIFY2(!text::IsValidUtf8(View(bytes)), qPrintable(QString("E9 at %1").arg(at)));
            // One byte becomes two, so the text grows to 101. With at 63, C3 is at 63 and A9 at
            // 64, on either side of a 64-byte edge.
            bytes.replace(at, 1, "\xC3\xA9");
            QVERIFY2(text::IsValidUtf8(View(bytes)), qPrintable(QString("C3 A9 at %1").arg(at)));
        }
    }

    void declaresWindows1252_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("declares");
        // ISO-8859-1, latin1 and us-ascii count as Windows-1252, as they do in web browsers.
        QTest::newRow("meta charset") << QByteArray("<html><head><meta charset=\"iso-8859-1\">") << true;
        QTest::newRow("capitals, no quotes") << QByteArray("<META CHARSET=Windows-1252>") << true;
        QTest::newRow("spaces and single quotes") << QByteArray("<meta charset = 'latin1' />") << true;
        QTest::newRow("Content-Type")
            << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">") << true;
        QTest::newRow("content before http-equiv")
            << QByteArray("<meta content='text/html;charset=cp1252' http-equiv='content-type'>") << true;
        QTest::newRow("meta across lines") << QByteArray("<meta\r\n  charset=\"us-ascii\"\r\n>") << true;
        QTest::newRow("ASP CodePage") << QByteArray("<%@ CodePage=1252 %>\r\n<html>") << true;
        QTest::newRow("ASP Language and CodePage") << QByteArray("<%@ Language=VBScript CodePage=1252 %>") << true;
        QTest::newRow("ASP in capitals, quoted")
            << QByteArray("<%@ LANGUAGE=\"VBSCRIPT\" CODEPAGE=\"1252\" %>") << true;
        QTest::newRow("ASP ISO-8859-1 is 28591") << QByteArray("<%@ codepage = 28591 %>") << true;
        // A directive that names no code page settles nothing, so the search goes on to the meta
        // tag.
        QTest::newRow("ASP without CodePage, then meta")
            << QByteArray("<%@ Language=VBScript %><meta charset=latin1>") << true;
        // The comment has a > of its own inside, so it must be skipped up to its --> and not to
        // the first >.
        QTest::newRow("a comment before it") << QByteArray("<!-- <p> --><meta charset=l1>") << true;

        QTest::newRow("none") << QByteArray("<html><head><title>charset=latin1</title>") << false;
        QTest::newRow("UTF-8") << QByteArray("<meta charset=\"utf-8\">") << false;
        QTest::newRow("the first one decides") << QByteArray("<meta charset=utf-8><meta charset=latin1>") << false;
        // The directive comes first and names another page, so the latin1 after it is not
        // considered.
        QTest::newRow("ASP UTF-8") << QByteArray("<%@ CodePage=65001 %><meta charset=latin1>") << false;
        // The name begins with iso-8859-1, so the whole value has to be compared, not its start.
        QTest::newRow("ISO-8859-15 is not Windows-1252") << QByteArray("<meta charset=iso-8859-15>") << false;
        QTest::newRow("inside a comment") << QByteArray("<!-- <meta charset=latin1> -->") << false;
        QTest::newRow("not a meta tag") << QByteArray("<metadata charset=latin1>") << false;
        QTest::newRow("meta without its end") << QByteArray("<meta charset=latin1") << false;
        // Here charset is the value of name, with no = after it, so latin1 belongs to content
        // alone.
        QTest::newRow("charset without a value") << QByteArray("<meta name=charset content=latin1>") << false;
        // The tag is 21 bytes long, so it ends 9 bytes before the limit.
        QTest::newRow("within the first bytes")
            << QByteArray(text::kDeclarationBytes - 30, ' ') + "<meta charset=latin1>" << true;
        // Only the 10 bytes "<meta char" lie within the limit. The function is given the whole
        // text and has to stop at the limit itself.
        QTest::newRow("across the end of the first bytes")
            << QByteArray(text::kDeclarationBytes - 10, ' ') + "<meta charset=latin1>" << false;
        QTest::newRow("after the first bytes")
            << QByteArray(text::kDeclarationBytes, ' ') + "<meta charset=latin1>" << false;
    }

    void declaresWindows1252()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, declares);
        QCOMPARE(text::DeclaresWindows1252(View(head)), declares);
    }

    // The files of every kind a user opens, and what they open as; read whole or in pieces.
    void choice_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<CodePage>("page");
        const QByteArray page = "<p>Caf\xC3\xA9 \xE2\x82\xAC \xE2\x86\x92 \xE4\xB8\xAD \xF0\x9F\x98\x80</p>\r\n";
        QTest::newRow("empty") << QByteArray() << CodePage::Utf8;
        QTest::newRow("pure ASCII") << QByteArray("<p>Cafe</p>\n") << CodePage::Utf8;
        QTest::newRow("a UTF-8 page") << page << CodePage::Utf8;
        QTest::newRow("with a byte-order mark") << "\xEF\xBB\xBF" + page << CodePage::Utf8;
        QTest::newRow("NUL in UTF-8") << page + QByteArray("\0", 1) + page << CodePage::Utf8;
        QTest::newRow("a Windows-1252 page") << QByteArray("<p>Caf\xE9 \x80</p>") << CodePage::Windows1252;
        QTest::newRow("NUL in Windows-1252") << QByteArray("caf\xE9\0", 5) << CodePage::Windows1252;
        // One character cut at the end turns the whole file to Windows-1252, however much valid
        // UTF-8 comes before it.
        QTest::newRow("valid but for its last bytes") << page + "\xF0\x9F\x98" << CodePage::Windows1252;
        QTest::newRow("an overlong form") << page + "\xC0\xAF" + page << CodePage::Windows1252;
        QTest::newRow("an overlong three-byte form") << page + "\xE0\x80\xAF" << CodePage::Windows1252;
        QTest::newRow("a surrogate") << page + "\xED\xA0\x80" << CodePage::Windows1252;
        QTest::newRow("F5") << page + "\xF5\x80\x80\x80" << CodePage::Windows1252;
        QTest::newRow("FF") << "\xFF" + page << CodePage::Windows1252;
        // ASCII bytes read the same in both pages, so the declaration alone decides.
        QTest::newRow("ASCII declaring ISO-8859-1")
            << QByteArray("<meta charset=\"ISO-8859-1\"><p>Cafe</p>") << CodePage::Windows1252;
        QTest::newRow("ASCII ASP page with CodePage 1252")
            << QByteArray("<%@ Language=VBScript CodePage=1252 %>\r\n<p>Cafe</p>") << CodePage::Windows1252;
        // The declaration wins over bytes that pass as UTF-8, so C3 A9 is then two characters.
        QTest::newRow("valid UTF-8 declaring Windows-1252")
            << "<meta charset=windows-1252>" + page << CodePage::Windows1252;
        QTest::newRow("declaring UTF-8, valid") << "<meta charset=utf-8>" + page << CodePage::Utf8;
        // A declaration of UTF-8 does not rescue bytes that fail the check.
        QTest::newRow("declaring UTF-8, not valid")
            << QByteArray("<meta charset=utf-8><p>Caf\xE9</p>") << CodePage::Windows1252;
        // The page is 31 bytes, so the tag starts at 6200 and ends at 6221. The row holds only
        // while kDeclarationBytes is less than that end.
        QTest::newRow("a declaration far down does not count")
            << page.repeated(200) + "<meta charset=latin1>" << CodePage::Utf8;
    }

    void choice()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(CodePage, page);
        QCOMPARE(text::ChooseCodePage(View(bytes)), page);
        // As a loader reading in pieces of 7 bytes would decide.
        text::Utf8Validator validator;
        // In the UTF-8 page the first piece ends between C3 and A9, at bytes 6 and 7, so
        // characters do get split. The last piece may be shorter, as mid stops at the end.
        for (qsizetype at = 0; at < bytes.size(); at += 7)
            validator.Feed(View(bytes.mid(at, 7)));
        // The first bytes and the verdict on all of them are enough, so a loader need not hold the
        // whole file to choose. Valid is asked only after the last piece, since a character may be
        // open before that.
        QCOMPARE(text::ChooseCodePage(View(bytes.left(qsizetype(text::kDeclarationBytes))), validator.Valid()), page);
    }
};

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_text_code_page.moc"
