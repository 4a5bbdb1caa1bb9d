/*
 * Checks the numbers behind the About box without opening a window: how a picture string formats a
 * value, and how memory figures are worked out from meminfo text. Tables of rows feed FormatFloat
 * and MemoryStatusFromMeminfo with fixed input, so their results don't depend on the machine. Two
 * further tests read the system's own separator and memory, and are skipped where these are not
 * available in the form they need.
 */
#include "platform/FormatFloat.h"
#include "platform/MemoryStatus.h"

#include <QFile>
#include <QLocale>
#include <QtTest>

namespace {
// Each # prints a digit only where the number has one, the comma asks for grouping in thousands,
// and the quoted part is copied as it stands, blank included.
const char* const kCaption = "#,###\" KB\"";
} // namespace

class TestAboutFigures : public QObject {
    Q_OBJECT

private slots:
    void memoryCaption_data();
    void memoryCaption();
    void pictureEdges_data();
    void pictureEdges();
    void systemSeparatorMatchesLocale();
    void parseMeminfo_data();
    void parseMeminfo();
    void thisMachine();
};

void TestAboutFigures::memoryCaption_data()
{
    QTest::addColumn<qulonglong>("bytes");
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("64 MB, comma") << 67108864ull << QByteArray(",") << QByteArray("65,536 KB");
    QTest::newRow("64 MB, full stop") << 67108864ull << QByteArray(".") << QByteArray("65.536 KB");
    QTest::newRow("3 GB, comma") << 3221225472ull << QByteArray(",") << QByteArray("3,145,728 KB");
    QTest::newRow("3 GB, full stop") << 3221225472ull << QByteArray(".") << QByteArray("3.145.728 KB");
    QTest::newRow("24 GiB, comma") << 25769803776ull << QByteArray(",") << QByteArray("25,165,824 KB");
    QTest::newRow("24 GiB, full stop") << 25769803776ull << QByteArray(".") << QByteArray("25.165.824 KB");
    // 8796093022208 / 1024 is 2^33, which a 32-bit count of KB could not hold.
    QTest::newRow("8 TiB, past 2^32 KB") << 8796093022208ull << QByteArray(",") << QByteArray("8,589,934,592 KB");
}

void TestAboutFigures::memoryCaption()
{
    QFETCH(qulonglong, bytes);
    QFETCH(QByteArray, separator);
    QFETCH(QByteArray, expected);
    // Dividing by 1024 is exact in a double, so no rounding enters before the formatting. The
    // separator is passed in, which keeps the system's out of these rows.
    QCOMPARE(QByteArray::fromStdString(FormatFloat(kCaption, double(bytes) / 1024.0, separator.toStdString())),
             expected);
}

void TestAboutFigures::pictureEdges_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");

    // With no 0 in the picture a zero has no digit to print, so the quoted text is left alone,
    // with its leading blank.
    QTest::newRow("zero prints no digits") << QByteArray(kCaption) << 0.0 << QByteArray(" KB");
    QTest::newRow("below half rounds to nothing") << QByteArray(kCaption) << 0.4 << QByteArray(" KB");
    // Rounding half to even would give 2 here.
    QTest::newRow("half rounds away from zero") << QByteArray(kCaption) << 2.5 << QByteArray("3 KB");
    // The value has to be rounded before it is grouped: 999.5 becomes 1000, which needs a
    // separator that 999 does not.
    QTest::newRow("999.5 carries into a group") << QByteArray(kCaption) << 999.5 << QByteArray("1,000 KB");
    QTest::newRow("negative half") << QByteArray("#,###") << -1234.5 << QByteArray("-1,235");
    QTest::newRow("no comma, no grouping") << QByteArray("#") << 1234567.0 << QByteArray("1234567");
    // This is 2^54, which a double holds exactly; all 17 digits must come out.
    QTest::newRow("past 2^53 stays exact")
        << QByteArray("#,###") << 18014398509481984.0 << QByteArray("18,014,398,509,481,984");
    QTest::newRow("zeros force digits") << QByteArray("000.00") << 3.14159 << QByteArray("003.14");
    QTest::newRow("hashes drop trailing zeros") << QByteArray("#.##") << 1.5 << QByteArray("1.5");
}

void TestAboutFigures::pictureEdges()
{
    QFETCH(QByteArray, picture);
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(FormatFloat(picture.toStdString(), value, ",")), expected);
}

void TestAboutFigures::systemSeparatorMatchesLocale()
{
    const QString separator = QLocale::system().groupSeparator();
    // The expected text is built for a separator of one ASCII character; a locale with another, or
    // with none, is skipped.
    if (separator.size() != 1 || separator.at(0).unicode() >= 128)
        QSKIP("system locale's group separator is not a single ASCII character");
    const std::string expected = "65" + separator.toStdString() + "536 KB";
    // Called without a separator, so FormatFloat has to use the system's.
    QCOMPARE(FormatFloat(kCaption, 65536.0), expected);
}

void TestAboutFigures::parseMeminfo_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qulonglong>("totalPhys");
    QTest::addColumn<uint>("load");

    // 25165824 - 15728640 = 9437184 kB are in use, 37.5 percent, shown as 38. MemFree and Buffers
    // don't count when MemAvailable is there.
    QTest::newRow("24 GiB, 37.5% used rounds up") << QByteArray("MemTotal:       25165824 kB\n"
                                                                "MemFree:         1048576 kB\n"
                                                                "MemAvailable:   15728640 kB\n"
                                                                "Buffers:          262144 kB\n")
                                                  << 25769803776ull << 38u;
    // Without a usable total there is nothing to take a percentage of, so both figures are 0; the
    // next row does the same for a total of 0, which must not be divided by.
    QTest::newRow("no MemTotal") << QByteArray("MemFree: 1024 kB\nMemAvailable: 2048 kB\n") << 0ull << 0u;
    QTest::newRow("MemTotal zero") << QByteArray("MemTotal: 0 kB\nMemAvailable: 0 kB\n") << 0ull << 0u;
    // Without MemAvailable the free memory is 100 + 50 + 150 = 300 of 1000 kB, so 70 percent are
    // in use.
    QTest::newRow("old kernel, free+buffers+cached")
        << QByteArray("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 150 kB\n") << 1024000ull << 70u;
    QTest::newRow("all in use") << QByteArray("MemTotal: 4096 kB\nMemAvailable: 0 kB\n") << 4194304ull << 100u;
    QTest::newRow("empty text") << QByteArray() << 0ull << 0u;
}

void TestAboutFigures::parseMeminfo()
{
    QFETCH(QByteArray, text);
    QFETCH(qulonglong, totalPhys);
    QFETCH(uint, load);
    const TMemoryStatus status = MemoryStatusFromMeminfo(text.toStdString());
    // Cast to the types of the table's columns, since QCOMPARE wants the same type on both sides.
    QCOMPARE(qulonglong(status.TotalPhys), totalPhys);
    QCOMPARE(uint(status.MemoryLoad), load);
}

void TestAboutFigures::thisMachine()
{
    if (!QFile::exists("/proc/meminfo"))
        QSKIP("/proc/meminfo is not available here");
    const TMemoryStatus status = GlobalMemoryStatus();
    QVERIFY(status.TotalPhys > 0);
    // The real figures are unknown here, so they are only held to their range.
    QVERIFY(status.MemoryLoad <= 100);
}

// Nothing here needs an application object, so none is created.
QTEST_APPLESS_MAIN(TestAboutFigures)
#include "tst_about_figures.moc"
