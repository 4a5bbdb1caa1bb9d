// A value per line (the paragraphs' alignment) through the edits that split, join, add and
// take away lines.
#include "text/LineTags.h"

#include <QTest>

using text::Position;

class TestLineTags : public QObject {
    Q_OBJECT

private slots:
    void followsEdits_data()
    {
        // The text "a\nb\nc\nd" (CR LF breaks) with line 1 ("b") tagged 1 and line 3 ("d") 2;
        // then one edit, from..to replaced; the tags of every line after it.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QByteArray>("inserted");
        QTest::addColumn<QByteArray>("tags"); // a digit per line
        QTest::newRow("no edit of lines") << 3 << 4 << QByteArray("xyz") << QByteArray("0102");
        QTest::newRow("a line split takes its value") << 4 << 4 << QByteArray("\r\n") << QByteArray("01102");
        QTest::newRow("a line added before moves them down") << 0 << 0 << QByteArray("\r\n") << QByteArray("00102");
        QTest::newRow("lines joined keep the first one's") << 4 << 6 << QByteArray() << QByteArray("012");
        QTest::newRow("a tagged line joined onto an untagged one") << 1 << 3 << QByteArray() << QByteArray("002");
        QTest::newRow("lines taken away") << 3 << 9 << QByteArray() << QByteArray("01");
        QTest::newRow("many lines pasted into a tagged line")
            << 3 << 3 << QByteArray("x\r\ny\r\nz") << QByteArray("011102");
    }

    void followsEdits()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QByteArray, inserted);
        QFETCH(QByteArray, tags);
        text::TextDocument document;
        text::LineTags lineTags(document);
        document.Load("a\r\nb\r\nc\r\nd");
        lineTags.Set(1, 1, 1);
        lineTags.Set(3, 3, 2);
        document.Replace(from, to, inserted.toStdString());
        QByteArray got;
        for (Position line = 0; line < document.LineCount(); ++line)
            got += char('0' + lineTags.At(line));
        QCOMPARE(got, tags);
    }

    void loadingClearsThem()
    {
        text::TextDocument document;
        text::LineTags lineTags(document);
        document.Load("a\r\nb");
        lineTags.Set(0, 1, 2);
        QCOMPARE(lineTags.At(1), std::uint8_t(2));
        document.Load("a\r\nb");
        QCOMPARE(lineTags.At(0), std::uint8_t(0));
        QCOMPARE(lineTags.At(1), std::uint8_t(0));
    }
};

QTEST_MAIN(TestLineTags)
#include "tst_text_line_tags.moc"
