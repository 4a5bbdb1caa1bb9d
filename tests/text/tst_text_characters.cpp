// Moving by whole characters over a document's bytes, counting them, and reading one.
#include "text/CharacterCounter.h"
#include "text/Characters.h"

#include <QTest>

using text::CodePage;
using text::Position;

Q_DECLARE_METATYPE(CodePage)

namespace {

std::string_view View(const QByteArray& bytes) { return {bytes.constData(), size_t(bytes.size())}; }

const QByteArray kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\n\xE4\xB8\xAD"
                          "b";

// Where the steps stop: every boundary of the document, from 0 to its end.
QList<Position> StepsOf(const text::TextDocument& document, CodePage page)
{
    QList<Position> steps{0};
    while (steps.back() < document.Length())
        steps.push_back(text::NextCharacter(document, steps.back(), page));
    return steps;
}

} // namespace

class TestCharacters : public QObject {
    Q_OBJECT

private slots:
    void steps_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<CodePage>("page");
        QTest::addColumn<QList<Position>>("boundaries");
        QTest::addColumn<QList<uint>>("characters"); // the one after each boundary but the last
        QTest::newRow("empty") << QByteArray() << CodePage::Utf8 << QList<Position>{0} << QList<uint>{};
        QTest::newRow("line breaks are one step")
            << QByteArray("\r\n\r\nx") << CodePage::Utf8 << QList<Position>{0, 2, 4, 5} << QList<uint>{'\r', '\r', 'x'};
        QTest::newRow("a [é] [€] [😀] CR LF [中] b")
            << kMixed << CodePage::Utf8 << QList<Position>{0, 1, 3, 6, 10, 12, 15, 16}
            << QList<uint>{'a', 0xE9, 0x20AC, 0x1F600, '\r', 0x4E2D, 'b'};
        QTest::newRow("NUL and C1 control")
            << QByteArray("\0\xC2\x85", 3) << CodePage::Utf8 << QList<Position>{0, 1, 3} << QList<uint>{0, 0x85};
        QTest::newRow("Windows-1252: a byte is a character")
            << QByteArray("\xE9\x80\r\n\x81") << CodePage::Windows1252 << QList<Position>{0, 1, 2, 4, 5}
            << QList<uint>{0xE9, 0x20AC, '\r', 0x81};
        QTest::newRow("the UTF-8 bytes in Windows-1252")
            << QByteArray("\xC3\xA9\r\n") << CodePage::Windows1252 << QList<Position>{0, 1, 2, 4}
            << QList<uint>{0xC3, 0xA9, '\r'};
    }

    // From every position: the next and previous boundary, the one at or before it, and
    // the count between boundaries; the character after each.
    void steps()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(CodePage, page);
        QFETCH(QList<Position>, boundaries);
        QFETCH(QList<uint>, characters);
        text::TextDocument document;
        document.Load(View(bytes));
        QCOMPARE(StepsOf(document, page), boundaries);
        // Beyond either end counts as at that end.
        for (Position pos = -1; pos <= document.Length() + 1; ++pos) {
            const Position at = std::clamp<Position>(pos, 0, document.Length());
            const auto after = std::upper_bound(boundaries.begin(), boundaries.end(), at);
            const auto atOrBefore = after - 1;
            const auto before = std::lower_bound(boundaries.begin(), boundaries.end(), at);
            const QString where = QString("at %1").arg(pos);
            QVERIFY2(text::IsCharacterBoundary(document, pos, page) == (*atOrBefore == pos), qPrintable(where));
            QVERIFY2(text::CharacterStart(document, pos, page) == *atOrBefore, qPrintable(where));
            QVERIFY2(text::NextCharacter(document, pos, page) ==
                         (after == boundaries.end() ? document.Length() : *after),
                     qPrintable(where));
            QVERIFY2(text::PreviousCharacter(document, pos, page) == (before == boundaries.begin() ? 0 : before[-1]),
                     qPrintable(where));
        }
        for (qsizetype i = 0; i < boundaries.size(); ++i)
            for (qsizetype j = i; j < boundaries.size(); ++j)
                QCOMPARE(text::CountCharacters(document, boundaries[i], boundaries[j], page), Position(j - i));
        QList<uint> read;
        for (qsizetype i = 0; i + 1 < boundaries.size(); ++i)
            read.push_back(uint(text::CharacterAt(document, boundaries[i], page)));
        QCOMPARE(read, characters);
    }

    // The count 8 bytes at a time, from and to every boundary of a text longer than a few
    // words.
    void countOfBytes_data()
    {
        QTest::addColumn<CodePage>("page");
        QTest::newRow("UTF-8") << CodePage::Utf8;
        QTest::newRow("Windows-1252") << CodePage::Windows1252;
    }

    void countOfBytes()
    {
        QFETCH(CodePage, page);
        const QByteArray bytes = kMixed.repeated(3);
        text::TextDocument document;
        document.Load(View(bytes));
        const QList<Position> steps = StepsOf(document, page);
        for (qsizetype i = 0; i < steps.size(); ++i)
            for (qsizetype j = i; j < steps.size(); ++j)
                QCOMPARE(text::CountCharacters(View(bytes.mid(steps[i], steps[j] - steps[i])), page), size_t(j - i));
    }

    // A range longer than the pieces it is counted in, across the document's gap, with a
    // character split by the gap.
    void countAcrossTheGap()
    {
        const QByteArray line = "\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\xF0\x9F\x98\x80\r\n";
        text::TextDocument document;
        document.Load(View(line.repeated(20000)));
        const Position middle = document.Length() / 2 / line.size() * line.size() + 1;
        document.Insert(middle, "\xE2\x82\xAC");
        const Position steps = StepsOf(document, CodePage::Utf8).size() - 1;
        QCOMPARE(text::CountCharacters(document, 0, document.Length(), CodePage::Utf8), steps);
        QCOMPARE(steps, 20000 * 7 + 1);
        QCOMPARE(text::CountCharacters(document, middle, middle + 3, CodePage::Utf8), 1);
    }

    // A count kept from one question to the next gives what counting afresh gives, whatever
    // edits come between: after the range, before it, inside it, across its start.
    void counterFollowsEdits_data()
    {
        QTest::addColumn<Position>("editAt");
        QTest::addColumn<Position>("removed");
        QTest::addColumn<QByteArray>("inserted");
        QTest::addColumn<Position>("askedTo");
        // The text: "ab\r\n" then a line of "x\xC3\xA9" nine times; counted from 4 to 13.
        QTest::newRow("typed at the caret")
            << Position(13) << Position(0) << QByteArray("\xE2\x82\xAC") << Position(16);
        QTest::newRow("after the range") << Position(22) << Position(3) << QByteArray("q") << Position(13);
        QTest::newRow("before the line") << Position(1) << Position(0) << QByteArray("\xC3\xA9zz") << Position(17);
        QTest::newRow("put in inside the range")
            << Position(7) << Position(0) << QByteArray("\xE2\x82\xAC\xE2\x82\xAC") << Position(19);
        QTest::newRow("taken out inside the range") << Position(7) << Position(3) << QByteArray() << Position(10);
        QTest::newRow("across the line's start") << Position(1) << Position(4) << QByteArray("\r\n") << Position(11);
        QTest::newRow("caret back") << Position(30) << Position(0) << QByteArray() << Position(7);
    }
    void counterFollowsEdits()
    {
        QFETCH(Position, editAt);
        QFETCH(Position, removed);
        QFETCH(QByteArray, inserted);
        QFETCH(Position, askedTo);
        text::TextDocument document;
        document.Load(std::string("ab\r\n") + std::string(9 * 3, ' '));
        for (Position i = 0; i < 9; ++i)
            document.Replace(4 + 3 * i, 7 + 3 * i, "x\xC3\xA9");
        text::CharacterCounter counter(document);
        QCOMPARE(counter.Count(4, 13, CodePage::Utf8), Position(6));
        document.Replace(editAt, editAt + removed, View(inserted));
        const Position lineStart = document.LineStart(document.LineOf(askedTo));
        QCOMPARE(counter.Count(lineStart, askedTo, CodePage::Utf8),
                 text::CountCharacters(document, lineStart, askedTo, CodePage::Utf8));
    }
};

QTEST_GUILESS_MAIN(TestCharacters)
#include "tst_text_characters.moc"
