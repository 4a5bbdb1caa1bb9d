/*
 * Checks GetQuote against the expected texts for each index of the table, then for indexes past
 * its end, which must give an empty string. Random indexes are drawn to see that they stay inside
 * the table and reach both ends.
 */
#include "modules/Quotes.h"
#include "testsupport/Texts.h"

#include <QtTest>

#include <string>

namespace {
// Valid indexes are 0 to 39. The row for 40 in noQuoteBeyondTheTable_data is written out and has
// to change with this count.
constexpr uint32_t kQuoteCount = 40;

QByteArray Quote(size_t index) { return QByteArray::fromStdString(texts::kQuotes[index]); }
} // namespace

class TestQuotes : public QObject {
    Q_OBJECT

private slots:
    void everyQuoteAsWritten();
    void noQuoteBeyondTheTable_data();
    void noQuoteBeyondTheTable();
    void randomIndexCoversWholeRange();
};

void TestQuotes::everyQuoteAsWritten()
{
    for (uint32_t i = 0; i < kQuoteCount; ++i)
        QCOMPARE(QByteArray::fromStdString(GetQuote(i)), Quote(i));
}

void TestQuotes::noQuoteBeyondTheTable_data()
{
    QTest::addColumn<uint>("index");
    QTest::newRow("one past the end") << 40u;
    // A bounds check that added one to the index would wrap to 0 here and let it through.
    QTest::newRow("all bits set, uint32_t(-1)") << uint(uint32_t(-1));
}

void TestQuotes::noQuoteBeyondTheTable()
{
    QFETCH(uint, index);
    QCOMPARE(QByteArray::fromStdString(GetQuote(index)), QByteArray());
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
