#include "modules/Quotes.h"
#include "testsupport/Texts.h"

#include <QtTest>

#include <set>
#include <string>

namespace {
constexpr uint32_t kQuoteCount = 40;

QByteArray Quote(size_t index) { return QByteArray::fromStdString(texts::kQuotes[index]); }
} // namespace

class TestQuotes : public QObject {
    Q_OBJECT

private slots:
    void quoteText_data();
    void quoteText();
    void everyQuoteAsWritten();
    void quoteLength_data();
    void quoteLength();
    void tableShape();
    void randomIndexCoversWholeRange();
};

void TestQuotes::quoteText_data()
{
    QTest::addColumn<uint>("index");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("first joke") << 0u << Quote(0);
    QTest::newRow("straight quotes kept") << 3u << Quote(3);
    QTest::newRow("quotes and ellipsis") << 12u << Quote(12);
    QTest::newRow("last joke") << 36u << Quote(36);
    QTest::newRow("tip at 37") << 37u << QByteArray::fromStdString(texts::kTip);
    QTest::newRow("tip at 38") << 38u << QByteArray::fromStdString(texts::kTip);
    QTest::newRow("tip at 39") << 39u << QByteArray::fromStdString(texts::kTip);
    QTest::newRow("one past the end") << 40u << QByteArray();
    QTest::newRow("all bits set, uint32_t(-1)") << uint(uint32_t(-1)) << QByteArray();
}

void TestQuotes::quoteText()
{
    QFETCH(uint, index);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(GetQuote(index)), expected);
}

void TestQuotes::everyQuoteAsWritten()
{
    for (uint32_t i = 0; i < kQuoteCount; ++i)
        QCOMPARE(QByteArray::fromStdString(GetQuote(i)), Quote(i));
}

void TestQuotes::quoteLength_data()
{
    QTest::addColumn<uint>("index");
    QTest::addColumn<int>("length");

    QTest::newRow("row 3, quoted word") << 3u << 52;
    QTest::newRow("row 12, quotes and ellipsis") << 12u << 87;
    QTest::newRow("row 27, shortest") << 27u << 27;
    QTest::newRow("tip, longest") << 37u << 127;
}

void TestQuotes::quoteLength()
{
    QFETCH(uint, index);
    QFETCH(int, length);
    QCOMPARE(int(GetQuote(index).size()), length);
}

void TestQuotes::tableShape()
{
    std::set<std::string> distinct;
    size_t shortest = SIZE_MAX, longest = 0;
    for (uint32_t i = 0; i < kQuoteCount; ++i) {
        const std::string quote = GetQuote(i);
        QVERIFY2(!quote.empty(), qPrintable(QString::number(i)));
        if (i < 37)
            QVERIFY2(quote.starts_with("Tarvik says: "), quote.c_str());
        for (const char c : quote)
            QVERIFY2(c >= 0x20 && c <= 0x7E, quote.c_str());
        QVERIFY2(quote.back() != ' ', quote.c_str());
        distinct.insert(quote);
        shortest = std::min(shortest, quote.size());
        longest = std::max(longest, quote.size());
    }
    QCOMPARE(distinct.size(), size_t(38));
    QCOMPARE(shortest, GetQuote(27).size());
    QCOMPARE(longest, GetQuote(37).size());
}

void TestQuotes::randomIndexCoversWholeRange()
{
    // 10000 draws miss an end with odds around e^-250, so this never flakes.
    bool sawFirst = false, sawLast = false;
    for (int draw = 0; draw < 10000; ++draw) {
        const uint32_t index = RandomQuoteIndex();
        QVERIFY2(index < kQuoteCount, qPrintable(QString::number(index)));
        sawFirst |= index == 0;
        sawLast |= index == kQuoteCount - 1;
    }
    QVERIFY(sawFirst);
    QVERIFY(sawLast);
}

QTEST_APPLESS_MAIN(TestQuotes)
#include "tst_quotes.moc"
