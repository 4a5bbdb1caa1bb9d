/*
 * Checks pictures by counting their pixels instead of comparing them with stored images. A single
 * walk over a pixmap gathers the counts, and the tests hold them against limits, some scaled to
 * the picture's area, so a small change in drawing passes while a blank, flat or wrongly coloured
 * picture fails. The toolbar icons are only checked for having something to show.
 */
#include "platform/qt/Pictures.h"

#include <QImage>
#include <QSet>
#include <QTest>

namespace {

// The colour counts cover fully opaque pixels only. allOpaque stays true for an image without
// pixels, so it means something only once the size is known.
struct Census {
    int opaque = 0;
    int colours = 0;
    bool allOpaque = true;
    int cyanish = 0;
    int greenish = 0;
};

Census census(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    Census c;
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            // Partly transparent pixels, such as smoothed edges, are left out so that they don't
            // add colours.
            if (qAlpha(px) != 255) {
                c.allOpaque = false;
                continue;
            }
            ++c.opaque;
            seen.insert(px);
            const int r = qRed(px), g = qGreen(px), b = qBlue(px);
            // The blue limits, above 150 here and below 90 for green, keep a pixel from counting
            // as both.
            if (r < 100 && g > 150 && b > 150)
                ++c.cyanish;
            if (r < 100 && g > 110 && b < 90)
                ++c.greenish;
        }
    }
    c.colours = int(seen.size());
    return c;
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void everyPicture_data();
    void everyPicture();
    void themeFallback_data();
    void themeFallback();
    void frameIconIsCyanAndGreen_data();
    void frameIconIsCyanAndGreen();
    void productPictureIsOpaque();
};

// The pixmaps can be made here because Qt Test calls data slots after the application object
// exists, which QPixmap needs.
void TestPictures::everyPicture_data()
{
    QTest::addColumn<QPixmap>("picture");
    QTest::addColumn<QSize>("size");
    const char* names[] = {"NewPage",  "OpenFolder", "Diskette",  "Printer",
                           "Scissors", "TwoPages",   "Clipboard", "UndoArrow"};
    // The index picks the picture and the name only labels the row, so the names must follow the
    // enum's order.
    for (int i = 0; i < 8; ++i)
        QTest::newRow(names[i]) << ToolPicture(TToolPicture(i)) << QSize(16, 16);
    QTest::newRow("frame icon") << FrameIconPicture() << QSize(32, 32);
    QTest::newRow("frame icon 256") << FrameIconPicture(256) << QSize(256, 256);
    QTest::newRow("document icon") << DocumentIconPicture() << QSize(32, 32);
    QTest::newRow("product") << ProductPicture() << QSize(81, 92);
}

void TestPictures::everyPicture()
{
    QFETCH(QPixmap, picture);
    QFETCH(QSize, size);
    QCOMPARE(picture.size(), size);
    const Census c = census(picture);
    // A sixteenth of the area is 16 pixels at 16x16 and 64 at 32x32.
    QVERIFY2(c.opaque >= size.width() * size.height() / 16, "mostly blank");
    QVERIFY2(c.colours > 2, "flat");
}

void TestPictures::themeFallback_data()
{
    QTest::addColumn<int>("which");
    for (int i = 0; i < 8; ++i)
        QTest::newRow(QByteArray::number(i).constData()) << i;
}

void TestPictures::themeFallback()
{
    QFETCH(int, which);
    const QIcon icon = ToolIcon(TToolPicture(which));
    QVERIFY(!icon.isNull());
    // An icon can be non-null and still have no image to give, so the pixmap is checked too.
    QVERIFY(!icon.pixmap(16, 16).isNull());
}

void TestPictures::frameIconIsCyanAndGreen_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("32") << 32;
    QTest::newRow("128") << 128;
}

void TestPictures::frameIconIsCyanAndGreen()
{
    QFETCH(int, size);
    const Census c = census(FrameIconPicture(size));
    // At 32 the area is 1024, so more than 102 cyan and 51 green pixels are needed.
    const int area = size * size;
    QVERIFY2(c.cyanish > area / 10, "no cyan face");
    QVERIFY2(c.greenish > area / 20, "no green");
}

void TestPictures::productPictureIsOpaque()
{
    const QPixmap picture = ProductPicture();
    QCOMPARE(picture.size(), QSize(81, 92));
    QVERIFY(census(picture).allOpaque);
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
