// How many cells of a fixed-pitch font a character takes, whatever the locale.
#include "text/CellWidth.h"

#include <QTest>

// Q_OBJECT in a .cpp file needs the moc output included after the class, or the slots have no
// meta-object to be found through.
class TestCellWidth : public QObject {
    Q_OBJECT

private slots:
    void width_data()
    {
        QTest::addColumn<uint>("character");
        QTest::addColumn<int>("cells");
        QTest::newRow("a") << uint('a') << 1;
        QTest::newRow("e acute") << 0xE9u << 1;
        QTest::newRow("euro sign") << 0x20ACu << 1;
        QTest::newRow("arrow") << 0x2192u << 1;
        QTest::newRow("Cyrillic") << 0x0416u << 1;
        // From here five rows expect two cells, the width East Asian characters and emoji take
        // beside Latin ones.
        QTest::newRow("CJK") << 0x4E2Du << 2;
        QTest::newRow("Hangul syllable") << 0xAC00u << 2;
        QTest::newRow("ideographic space") << 0x3000u << 2;
        QTest::newRow("full-width A") << 0xFF21u << 2;
        QTest::newRow("emoji") << 0x1F600u << 2;
        QTest::newRow("combining acute") << 0x0301u << 0;
        QTest::newRow("variation selector") << 0xFE0Fu << 0;
        QTest::newRow("zero-width space") << 0x200Bu << 0;
        QTest::newRow("byte-order mark") << 0xFEFFu << 0;
        // Control characters count 0, where the C library's wcwidth gives -1 for U+0085, so
        // callers can add widths up without a check.
        QTest::newRow("NUL") << 0u << 0;
        QTest::newRow("C1 control") << 0x85u << 0;
    }

    void width()
    {
        QFETCH(uint, character);
        QFETCH(int, cells);
        QCOMPARE(text::CellWidth(char32_t(character)), cells);
    }

    // The C library's widths would need a UTF-8 locale; these do not.
    void sameUnderTheCLocale()
    {
        // Changing the variable does not touch a locale already set, so setlocale follows it. Both
        // stay changed for the rest of the process.
        qputenv("LC_ALL", "C");
        std::setlocale(LC_ALL, "C");
        QCOMPARE(text::CellWidth(0x4E2D), 2);
        QCOMPARE(text::CellWidth(0x0301), 0);
    }
};

QTEST_GUILESS_MAIN(TestCellWidth)
#include "tst_text_cell_width.moc"
