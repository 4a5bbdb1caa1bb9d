// A UTF-8 document's characters in the engine: the columns each takes (wide East Asian two
// cells, combining marks none), the word-wrap breaks between them, and the edit buffer's
// selection and edits, which never stand inside one.
#include "text/EditBuffer.h"
#include "text/LineColumns.h"
#include "text/WrapLayout.h"

#include <QTest>

using text::CodePage;
using text::Position;

namespace {

// One column a cell, tabs every 8; in UTF-8.
text::ColumnMetrics Utf8Metrics() { return text::ColumnMetrics().ForPage(CodePage::Utf8); }

} // namespace

class TestUtf8Layout : public QObject {
    Q_OBJECT

private slots:
    // The column at each byte offset of one line, and where a column lands.
    void columns_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("column");
        QTest::newRow("after an e acute") << QByteArray("\xC3\xA9x") << 2 << 1;
        QTest::newRow("after a CJK character: two cells") << QByteArray("\xE4\xB8\xAD"
                                                                        "a")
                                                          << 3 << 2;
        QTest::newRow("after an emoji: two cells") << QByteArray("\xF0\x9F\x98\x80"
                                                                 "a")
                                                   << 4 << 2;
        QTest::newRow("a combining mark takes none") << QByteArray("e\xCC\x81"
                                                                   "a")
                                                     << 3 << 1;
        QTest::newRow("the euro sign and an arrow: one each") << QByteArray("\xE2\x82\xAC\xE2\x86\x92") << 6 << 2;
        QTest::newRow("a tab after a wide character") << QByteArray("\xE4\xB8\xAD\tb") << 4 << 8;
        QTest::newRow("a byte-order mark takes none") << QByteArray("\xEF\xBB\xBFz") << 3 << 0;
    }
    void columns()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, offset);
        QFETCH(int, column);
        text::TextDocument document;
        document.Load(line.toStdString());
        text::LineColumns columns(document, Utf8Metrics());
        QCOMPARE(columns.ColumnOf(offset), Position(column));
        QCOMPARE(columns.PositionAtColumn(0, column), Position(offset));
    }

    // Where a column lands within a wide character: before it, never inside.
    void columnInsideAWideCharacter()
    {
        text::TextDocument document;
        document.Load("a\xE4\xB8\xAD"
                      "b");
        text::LineColumns columns(document, Utf8Metrics());
        QCOMPARE(columns.PositionAtColumn(0, 2), Position(1));
        QCOMPARE(columns.PositionAtColumn(0, 3), Position(4));
    }

    // Past a checkpoint of a long line that falls inside a character: the same columns as a
    // walk from the line's start would give.
    void longLineOfWideCharacters()
    {
        std::string line;
        for (int i = 0; i < 3000; ++i)
            line += "\xE4\xB8\xAD";
        text::TextDocument document;
        document.Load(line);
        text::LineColumns columns(document, Utf8Metrics());
        QCOMPARE(columns.ColumnOf(Position(line.size())), Position(6000));
        QCOMPARE(columns.ColumnOf(4098), Position(2732)); // 1366 characters before 4098
        QCOMPARE(columns.PositionAtColumn(0, 5001), Position(7500));
    }

    // Word wrap breaks between characters, counting their cells.
    void wrapBreaks_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("next");
        QTest::newRow("wide characters: two to four cells")
            << QByteArray("\xE4\xB8\xAD\xE6\x96\x87\xE6\x97\xA5\xE6\x9C\xAC") << 4 << 6;
        QTest::newRow("a wide character that does not fit goes to the next line")
            << QByteArray("abc\xE4\xB8\xAD") << 4 << 3;
        QTest::newRow("accents count one cell each") << QByteArray("\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9") << 3 << 7;
        QTest::newRow("a mark stays with its letter") << QByteArray("abe\xCC\x81xyz") << 3 << 5;
        QTest::newRow("a wide character wider than the line: alone") << QByteArray("\xE4\xB8\xAD"
                                                                                   "a")
                                                                     << 1 << 3;
    }
    void wrapBreaks()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, width);
        QFETCH(int, next);
        QCOMPARE(text::NextScreenLine(line.toStdString(), 0, width, Utf8Metrics()), std::size_t(next));
    }

    // Positions given inside a character stand at its start; edits remove whole characters.
    void bufferKeepsToCharacters()
    {
        text::EditBuffer buffer;
        buffer.Document().Load("a\xE2\x82\xAC"
                               "b");
        buffer.Select(2, 3);
        QCOMPARE(buffer.Selected(), (text::Selection{1, 1}));
        buffer.Select(5, 5);
        buffer.Delete(text::CaretMove::CharLeft);
        QCOMPARE(buffer.Document().Text(), std::string("a\xE2\x82\xAC"));
        buffer.Delete(text::CaretMove::CharLeft);
        QCOMPARE(buffer.Document().Text(), std::string("a"));
        // In Windows-1252 every byte is a character.
        buffer.SetPage(CodePage::Windows1252);
        buffer.Document().Load("a\xE2\x82\xAC");
        buffer.Select(3, 3);
        QCOMPARE(buffer.Selected(), (text::Selection{3, 3}));
        buffer.Delete(text::CaretMove::CharLeft);
        QCOMPARE(buffer.Document().Text(), std::string("a\xE2\xAC"));
    }

    // Overwrite takes as many characters as are typed.
    void overwriteByCharacters()
    {
        text::EditBuffer buffer;
        buffer.Document().Load("x\xE4\xB8\xAD\xE6\x96\x87y");
        buffer.Select(1, 1);
        buffer.Type("\xC3\xA9\xC3\xA9", true);
        QCOMPARE(buffer.Document().Text(), std::string("x\xC3\xA9\xC3\xA9y"));
    }
};

QTEST_MAIN(TestUtf8Layout)
#include "tst_text_utf8_layout.moc"
