// A run kept as its differences from a run like it: made back byte for byte, and kept so only
// where it is much smaller.
#include "text/ByteDelta.h"

#include <QTest>

#include <random>
#include <string>

namespace {

// Text of short lines, as the generator of a test document writes it.
std::string Lines(size_t bytes, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < bytes) {
        text += "<td class=\"c" + std::to_string(random() % 1000) + "\">";
        text += std::string(random() % 40, char('a' + random() % 26));
        text += "</td>\r\n";
    }
    text.resize(bytes);
    return text;
}

// Every n-th byte replaced by what, as Replace All does to a character.
std::string EveryNth(std::string text, size_t n, const std::string& what)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        out += i % n == n - 1 ? what : std::string(1, text[i]);
    return out;
}

} // namespace

class TestDelta : public QObject {
    Q_OBJECT

private slots:
    void madeBack_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<std::string>("base");
        QTest::addColumn<bool>("kept");
        const std::string text = Lines(200000, 1);
        QTest::newRow("one character by two") << text << EveryNth(text, 20, "#$") << true;
        QTest::newRow("two characters by one") << EveryNth(text, 20, "#$") << text << true;
        QTest::newRow("a character by nothing") << text << EveryNth(text, 37, "") << true;
        QTest::newRow("a word by a long one") << text << EveryNth(text, 500, std::string(100, 'W')) << true;
        QTest::newRow("the same") << text << text << true;
        QTest::newRow("base shorter") << text << text.substr(0, 150000) << false;
        QTest::newRow("base longer") << text.substr(0, 150000) << text << true;
        QTest::newRow("nothing alike") << text << Lines(200000, 2) << false;
        QTest::newRow("empty base") << text << std::string() << false;
    }

    void madeBack()
    {
        QFETCH(std::string, bytes);
        QFETCH(std::string, base);
        QFETCH(bool, kept);
        const auto delta = text::delta::Encode(bytes, base);
        QCOMPARE(delta.has_value(), kept);
        if (!delta)
            return;
        QVERIFY(delta->size() * 4 <= bytes.size());
        std::string made(bytes.size(), '\0');
        text::delta::Decode(*delta, base, made.data());
        QVERIFY(made == bytes);
    }
};

QTEST_GUILESS_MAIN(TestDelta)
#include "tst_text_delta.moc"
