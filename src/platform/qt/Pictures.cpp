/*
 * Paints the toolbar pictures, the window icons and the product picture in code with QPainter.
 * Tools are drawn in a 16-unit square and the face in a 32-unit one, and a painter scale maps
 * these units to the pixels asked for, so one drawing serves several sizes. Shapes are painted
 * back to front, each filled one hiding what lies under it, so the order of the calls is part of
 * the picture. ToolIcon prefers the desktop theme's icon and keeps the painted one as fallback.
 */
#include "platform/qt/Pictures.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace {

// A classic small palette keeps the toolbar looking of a piece.
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kDarkGray(0x50, 0x50, 0x50);
const QColor kGray(0x80, 0x80, 0x80);
const QColor kLightGray(0xc8, 0xc8, 0xc8);
const QColor kWhite(0xff, 0xff, 0xff);
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kBlue(0x20, 0x50, 0xd0);
const QColor kTeal(0x00, 0x80, 0x80);
const QColor kCyan(0x00, 0xe0, 0xf0);
const QColor kGreen(0x00, 0x90, 0x20);
const QColor kLime(0x30, 0xd0, 0x30);
const QColor kOlive(0x80, 0x60, 0x00);
const QColor kYellow(0xff, 0xe0, 0x40);
const QColor kLightYellow(0xff, 0xf0, 0x90);
const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kRed(0xd0, 0x20, 0x20);
const QColor kBrown(0xb0, 0x70, 0x30);

QPixmap blank(int width, int height)
{
    QPixmap pixmap(width, height);
    // A new QPixmap starts with undefined content, so it has to be cleared before anything is
    // painted.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPen pen(const QColor& color, qreal width = 1.0)
{
    // Square caps and mitred joins keep page corners sharp. The width is in drawing units and
    // grows with the painter's scale.
    return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// Short grey strokes standing in for text on a page.
void textLines(QPainter& p, qreal left, qreal right, qreal top, qreal bottom, const QColor& color)
{
    p.setPen(pen(color));
    // The bottom is included: 3.5 to 9.5 gives four lines, at 3.5, 5.5, 7.5 and 9.5. The pen stays
    // changed afterwards, so callers set their own again.
    for (qreal y = top; y <= bottom; y += 2.0)
        p.drawLine(QPointF(left, y), QPointF(right, y));
}

void drawNewPage(QPainter& p)
{
    // Coordinates ending in .5 centre a one-unit stroke on a pixel: at size 16 the edge at 2.5
    // covers 2 to 3 exactly and stays crisp.
    const QPolygonF page{{2.5, 2.5}, {9.5, 2.5}, {11.5, 4.5}, {11.5, 14.5}, {2.5, 14.5}};
    p.setPen(pen(kBlack));
    p.setBrush(kWhite);
    p.drawPolygon(page);

    // A burst of rays over the top-right corner: it is new.
    const QPointF centre(11.5, 4.5);
    for (int i = 0; i < 8; ++i) {
        const qreal angle = i * std::numbers::pi / 4.0;
        // Even rays lie along the axes and are longer than the diagonal ones. Ray 0 ends at (15.7,
        // 4.5), just inside the square; ray 1 goes 2.12 right and 2.12 down, to about (13.62,
        // 6.62).
        const qreal length = (i % 2 == 0) ? 4.2 : 3.0;
        const QPointF tip = centre + QPointF(length * std::cos(angle), length * std::sin(angle));
        p.setPen(QPen(QColor(0xe0, 0x80, 0x00), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre, tip);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kYellow);
    // Painted after the rays, so the disc covers the point where they meet.
    p.drawEllipse(centre, 1.8, 1.8);
    p.setBrush(kWhite);
    p.drawEllipse(centre, 0.7, 0.7);
}

void drawOpenFolder(QPainter& p)
{
    const QPolygonF back{{1.5, 5.5}, {4.5, 5.5}, {5.5, 6.5}, {11.5, 6.5}, {11.5, 14.5}, {1.5, 14.5}};
    p.setPen(pen(kOlive));
    p.setBrush(QColor(0xe0, 0xb0, 0x30));
    p.drawPolygon(back);

    // The front flap swings down and out.
    const QPolygonF front{{1.5, 14.5}, {4.0, 9.5}, {14.5, 9.5}, {11.5, 14.5}};
    p.setBrush(kLightYellow);
    p.drawPolygon(front);

    QPainterPath arrow(QPointF(6.5, 7.0));
    // The curve ends at x = 12, inside the arrowhead that starts at x = 11, so the head painted
    // next covers its round end.
    arrow.quadTo(QPointF(7.5, 1.5), QPointF(12.0, 2.0));
    p.setPen(QPen(kGreen, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
    p.setPen(pen(kGreen, 0.6));
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF{{15.0, 3.0}, {11.0, -0.2}, {11.0, 5.0}});
}

void drawDiskette(QPainter& p)
{
    const QPolygonF body{{1.5, 1.5}, {13.5, 1.5}, {14.5, 2.5}, {14.5, 14.5}, {1.5, 14.5}};
    p.setPen(pen(kNavy));
    p.setBrush(kBlue);
    p.drawPolygon(body);

    // Metal shutter with its window.
    p.setPen(pen(kDarkGray));
    p.setBrush(kLightGray);
    p.drawRect(QRectF(4.5, 1.5, 7.0, 4.0));
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    // Set right of the shutter's middle: the shutter spans 4.5 to 11.5, the window 8.5 to 10.5.
    p.drawRect(QRectF(8.5, 2.5, 2.0, 2.5));

    // Label.
    p.setPen(pen(kNavy));
    p.setBrush(kWhite);
    p.drawRect(QRectF(3.5, 8.5, 9.0, 6.0));
    textLines(p, 5.0, 11.0, 10.5, 12.5, QColor(0x90, 0xa8, 0xe0));
}

void drawPrinter(QPainter& p)
{
    // Sheet going in at the back.
    p.setPen(pen(kBlack));
    p.setBrush(kWhite);
    // The sheet reaches down to 7.5 while the printer's body starts at 6.5, so the body hides its
    // lower edge and the paper seems to go in.
    p.drawRect(QRectF(4.5, 1.5, 7.0, 6.0));
    textLines(p, 6.0, 10.0, 3.5, 5.5, kGray);

    // Given in drawing units, like the shapes; it runs from just above the body to just below it,
    // so the whole shade is used.
    QLinearGradient shade(0, 6, 0, 13);
    shade.setColorAt(0, QColor(0xe8, 0xe8, 0xe8));
    shade.setColorAt(1, QColor(0xa0, 0xa0, 0xa0));
    p.setPen(pen(kDarkGray));
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(1.5, 6.5, 13.0, 6.0), 1.2, 1.2);

    // Printed sheet coming out at the front.
    p.setPen(pen(kBlack));
    p.setBrush(kWhite);
    p.drawRect(QRectF(3.5, 10.5, 9.0, 4.0));
    p.setPen(pen(kNavy));
    p.drawLine(QPointF(5.0, 12.5), QPointF(11.0, 12.5));

    p.setPen(Qt::NoPen);
    p.setBrush(kLime);
    p.drawEllipse(QPointF(12.5, 8.5), 0.9, 0.9);
}

void drawScissors(QPainter& p)
{
    // Blades first so the handles sit on top of their roots.
    // Each blade runs from its handle across the pivot to the far side.
    const QPolygonF leftBlade{{4.8, 10.4}, {7.0, 6.0}, {11.6, 0.8}, {9.0, 6.4}, {6.6, 11.0}};
    // The left blade mirrored about x = 8: each x becomes 16 - x, so 4.8 turns into 11.2. A change
    // to one blade needs the same change in the other.
    const QPolygonF rightBlade{{11.2, 10.4}, {9.0, 6.0}, {4.4, 0.8}, {7.0, 6.4}, {9.4, 11.0}};
    p.setPen(pen(kDarkGray, 0.9));
    p.setBrush(kLightGray);
    p.drawPolygon(leftBlade);
    p.drawPolygon(rightBlade);

    p.setPen(Qt::NoPen);
    p.setBrush(kDarkGray);
    // The pivot, over the place where the blades cross.
    p.drawEllipse(QPointF(8.0, 7.0), 1.0, 1.0);

    p.setPen(QPen(kRed, 1.7));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(4.3, 12.3), 2.4, 2.4);
    p.drawEllipse(QPointF(11.7, 12.3), 2.4, 2.4);
}

void drawTwoPages(QPainter& p)
{
    p.setPen(pen(kBlack));
    p.setBrush(kWhite);
    p.drawRect(QRectF(1.5, 1.5, 8.0, 10.0));
    textLines(p, 3.0, 8.0, 3.5, 9.5, kGray);

    // Pen and brush are set again because textLines left a grey pen behind. The white fill hides
    // the part of the back page that this one overlaps.
    p.setPen(pen(kBlack));
    p.setBrush(kWhite);
    p.drawRect(QRectF(6.5, 4.5, 8.0, 10.0));
    textLines(p, 8.0, 13.0, 6.5, 12.5, kNavy);
}

void drawClipboard(QPainter& p)
{
    p.setPen(pen(QColor(0x60, 0x30, 0x10)));
    p.setBrush(kBrown);
    p.drawRoundedRect(QRectF(1.5, 2.5, 10.0, 12.0), 1.0, 1.0);

    p.setPen(pen(kDarkGray));
    p.setBrush(kLightGray);
    p.drawRoundedRect(QRectF(3.5, 1.0, 6.0, 3.0), 0.8, 0.8);

    p.setPen(pen(kBlack));
    p.setBrush(kWhite);
    // The paper sticks out past the board, which ends at x = 11.5, so both outlines stay readable
    // at 16 pixels.
    p.drawRect(QRectF(6.5, 5.5, 8.0, 9.0));
    textLines(p, 8.0, 13.0, 7.5, 12.5, kNavy);
}

void drawUndoArrow(QPainter& p)
{
    // Dark rim with a lighter core, so it holds up on dark and light toolbars alike.
    const QColor rim(0x10, 0x30, 0x90);
    // The same curve is stroked twice, differing only in where it ends. The wide rim stops at x =
    // 6 and the core goes on to 5, so the core runs into the arrowhead without a dark line between
    // them.
    const auto curve = [](qreal endX) {
        QPainterPath path(QPointF(12.0, 14.0));
        path.cubicTo(QPointF(15.5, 9.0), QPointF(13.0, 4.0), QPointF(endX, 5.0));
        return path;
    };
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rim, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(curve(6.0));

    p.setPen(QPen(rim, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF{{1.0, 5.0}, {7.0, 0.8}, {7.0, 9.2}});

    p.setBrush(Qt::NoBrush);
    // A core of 1.4 on a rim of 3.2 leaves 0.9 of dark edge on either side.
    p.setPen(QPen(kBlue, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(curve(5.0));
}

void drawTool(QPainter& p, TToolPicture which)
{
    switch (which) {
    case TToolPicture::NewPage:
        drawNewPage(p);
        break;
    case TToolPicture::OpenFolder:
        drawOpenFolder(p);
        break;
    case TToolPicture::Diskette:
        drawDiskette(p);
        break;
    case TToolPicture::Printer:
        drawPrinter(p);
        break;
    case TToolPicture::Scissors:
        drawScissors(p);
        break;
    case TToolPicture::TwoPages:
        drawTwoPages(p);
        break;
    case TToolPicture::Clipboard:
        drawClipboard(p);
        break;
    case TToolPicture::UndoArrow:
        drawUndoArrow(p);
        break;
    }
}

QPixmap toolPicture(TToolPicture which, int size)
{
    QPixmap pixmap = blank(size, size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 32 the factor is 2, so a one-unit stroke becomes two pixels wide.
    p.scale(size / 16.0, size / 16.0);
    drawTool(p, which);
    return pixmap;
}

const char* themeName(TToolPicture which)
{
    // Names from the freedesktop icon naming scheme, which icon themes follow; ToolIcon looks them
    // up.
    switch (which) {
    case TToolPicture::NewPage:
        return "document-new";
    case TToolPicture::OpenFolder:
        return "document-open";
    case TToolPicture::Diskette:
        return "document-save";
    case TToolPicture::Printer:
        return "document-print";
    case TToolPicture::Scissors:
        return "edit-cut";
    case TToolPicture::TwoPages:
        return "edit-copy";
    case TToolPicture::Clipboard:
        return "edit-paste";
    case TToolPicture::UndoArrow:
        return "edit-undo";
    }
    return "";
}

// The face, in a 32-unit square.
void drawFace(QPainter& p)
{
    const QRectF head(4.5, 4.5, 23.0, 26.0);
    // The bright centre lies up and left of the middle of the head, (16, 17.5), so the light seems
    // to come from there.
    QRadialGradient skin(QPointF(13.0, 14.0), 17.0);
    skin.setColorAt(0, QColor(0xc0, 0xff, 0xff));
    skin.setColorAt(0.5, kCyan);
    skin.setColorAt(1, QColor(0x00, 0x90, 0xb0));
    p.setPen(QPen(QColor(0x00, 0x40, 0x60), 1.2));
    p.setBrush(skin);
    p.drawEllipse(head);

    // Hair: a green cap with a swept fringe.
    QPainterPath hair(QPointF(4.6, 16.0));
    // Two curves run over the crown from left to right, and two come back along the fringe to the
    // starting point, which closes the shape for filling.
    hair.cubicTo(QPointF(3.0, 6.0), QPointF(10.0, 1.0), QPointF(17.0, 1.5));
    hair.cubicTo(QPointF(25.0, 2.0), QPointF(30.0, 8.0), QPointF(27.6, 16.5));
    hair.cubicTo(QPointF(25.0, 12.0), QPointF(20.0, 10.5), QPointF(15.0, 12.5));
    hair.cubicTo(QPointF(11.0, 9.0), QPointF(7.0, 11.0), QPointF(4.6, 16.0));
    QLinearGradient leaf(0, 1, 0, 16);
    leaf.setColorAt(0, kLime);
    leaf.setColorAt(1, QColor(0x00, 0x80, 0x10));
    p.setPen(QPen(QColor(0x00, 0x50, 0x10), 1.2));
    p.setBrush(leaf);
    p.drawPath(hair);

    // Eyes.
    p.setPen(QPen(QColor(0x00, 0x40, 0x60), 0.8));
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(11.5, 18.0), 2.6, 3.0);
    p.drawEllipse(QPointF(20.5, 18.0), 2.6, 3.0);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    // The irises sit 0.5 right and 0.6 below the middle of the whites, in both eyes alike, so that
    // they look the same way. Whites, irises and pupils have to be moved together.
    p.drawEllipse(QPointF(12.0, 18.6), 1.5, 1.7);
    p.drawEllipse(QPointF(21.0, 18.6), 1.5, 1.7);
    p.setBrush(kBlack);
    p.drawEllipse(QPointF(12.1, 18.7), 0.7, 0.8);
    p.drawEllipse(QPointF(21.1, 18.7), 0.7, 0.8);

    // Nose and smile.
    p.setPen(QPen(QColor(0x00, 0x70, 0x90), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(16.0, 20.0), QPointF(15.3, 23.0));
    QPainterPath smile(QPointF(10.5, 24.5));
    // The control point pulls the curve only halfway: the mouth is lowest at y = 27, midway
    // between 24.5 and 29.5.
    smile.quadTo(QPointF(16.0, 29.5), QPointF(21.5, 24.5));
    p.setPen(QPen(QColor(0x00, 0x40, 0x60), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(smile);
}

} // namespace

QPixmap ToolPicture(TToolPicture which) { return toolPicture(which, 16); }

QIcon ToolIcon(TToolPicture which)
{
    QIcon own;
    // Each size is painted on its own instead of being scaled from the other, so both keep clean
    // strokes.
    own.addPixmap(toolPicture(which, 16));
    own.addPixmap(toolPicture(which, 32));
    // The painted icon is used only when the theme has none of that name.
    return QIcon::fromTheme(QString::fromLatin1(themeName(which)), own);
}

QPixmap FrameIconPicture(int size)
{
    QPixmap pixmap = blank(size, size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // ProductPicture asks for 56 pixels, which makes the factor 1.75.
    p.scale(size / 32.0, size / 32.0);
    drawFace(p);
    return pixmap;
}

QPixmap DocumentIconPicture()
{
    QPixmap pixmap = blank(32, 32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // Drawn pointing straight down, then turned so the point lands bottom-left.
    p.translate(6.0, 26.0);
    p.rotate(45.0);
    const qreal half = 5.0;  // half the pencil's width
    const qreal cone = 10.0; // length of the sharpened part

    QLinearGradient barrel(-half, 0, half, 0);
    barrel.setColorAt(0, QColor(0x00, 0x90, 0xb0));
    barrel.setColorAt(0.4, QColor(0x80, 0xf8, 0xff));
    barrel.setColorAt(1, QColor(0x00, 0xa0, 0xc0));
    p.setPen(QPen(QColor(0x00, 0x40, 0x60), 1.0));
    p.setBrush(barrel);
    // Starts at -30 and is 20 long, so it ends at -10, exactly where the sharpened cone begins.
    p.drawRect(QRectF(-half, -30.0, 2 * half, 30.0 - cone));

    // Facet lines along the barrel.
    p.setPen(QPen(QColor(0x00, 0x70, 0x90), 0.8));
    // At a third of the half width on either side, which divides the barrel into three equal
    // faces.
    p.drawLine(QPointF(-half / 3, -30.0), QPointF(-half / 3, -cone));
    p.drawLine(QPointF(half / 3, -30.0), QPointF(half / 3, -cone));

    // Bare wood, scalloped where the paint was shaved off.
    QPainterPath wood(QPointF(-half, -cone));
    // Three scallops, one for each face of the barrel, meeting where the facet lines end. Each
    // dips 0.8, half of what its control point is offset.
    wood.quadTo(QPointF(-half * 2 / 3, -cone + 1.6), QPointF(-half / 3, -cone));
    wood.quadTo(QPointF(0, -cone + 1.6), QPointF(half / 3, -cone));
    wood.quadTo(QPointF(half * 2 / 3, -cone + 1.6), QPointF(half, -cone));
    wood.lineTo(QPointF(0, 0));
    wood.closeSubpath();
    p.setPen(QPen(QColor(0x70, 0x50, 0x20), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    p.setBrush(QColor(0xf0, 0xc8, 0x88));
    p.drawPath(wood);

    // Lead.
    const qreal lead = 3.5;
    p.setPen(Qt::NoPen);
    p.setBrush(kDarkGray);
    // Similar triangles: 3.5 above the point the cone is 5 * 3.5 / 10 = 1.75 wide on either side,
    // so the lead's edges lie along the sides of the wood.
    p.drawPolygon(QPolygonF{{-half * lead / cone, -lead}, {half * lead / cone, -lead}, {0, 0}});
    return pixmap;
}

QPixmap ProductPicture()
{
    const int width = 81;
    const int height = 92;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xc0, 0xc0, 0xc0));
    QPainter p(&image);

    // Raised frame: light on top and left, dark on bottom and right.
    p.setPen(kWhite);
    p.drawLine(0, 0, width - 1, 0);
    p.drawLine(0, 0, 0, height - 1);
    p.setPen(kGray);
    // The dark lines start one pixel in, leaving the bottom-left and top-right corners to the
    // light ones.
    p.drawLine(1, height - 1, width - 1, height - 1);
    p.drawLine(width - 1, 1, width - 1, height - 1);
    // Sunken page well.
    const QRect page(5, 5, width - 10, height - 10);
    p.setPen(kGray);
    // The well's edges lie one pixel outside the page, so the white fill below does not paint over
    // them.
    p.drawLine(page.left() - 1, page.top() - 1, page.right() + 1, page.top() - 1);
    p.drawLine(page.left() - 1, page.top() - 1, page.left() - 1, page.bottom() + 1);
    p.setPen(kWhite);
    p.drawLine(page.left(), page.bottom() + 1, page.right() + 1, page.bottom() + 1);
    p.drawLine(page.right() + 1, page.top(), page.right() + 1, page.bottom() + 1);
    p.fillRect(page, kWhite);

    // Markup: tags in navy, attribute values in maroon, text in grey, indented by nesting.
    struct Run {
        // Indent counts steps of 2 pixels; the other fields are bar lengths in pixels, and 0 means
        // no bar.
        int indent;
        int tag;
        int value;
        int text;
    };
    const Run runs[] = {
        {0, 10, 0, 0}, {2, 8, 0, 0},  {4, 8, 0, 24}, {2, 9, 0, 0},  {2, 8, 0, 0}, {4, 6, 12, 0},
        {6, 0, 0, 40}, {6, 0, 0, 36}, {6, 0, 0, 44}, {6, 0, 0, 30}, {4, 6, 0, 0}, {4, 4, 10, 20},
        {6, 0, 0, 38}, {6, 0, 0, 42}, {6, 0, 0, 26}, {4, 7, 0, 0},  {2, 9, 0, 0},
    };
    int y = page.top() + 3;
    for (const Run& run : runs) {
        int x = page.left() + 3 + run.indent * 2;
        // For {4, 6, 12, 0} x starts at 5 + 3 + 8 = 16: a navy bar of 6, a gap of 2, then a maroon
        // bar of 12 from x = 24. A length of 0 leaves x alone, so it adds no gap.
        const auto bar = [&](int length, const QColor& color) {
            if (length == 0)
                return;
            p.fillRect(x, y, length, 2, color);
            x += length + 2;
        };
        bar(run.tag, kNavy);
        bar(run.value, kMaroon);
        bar(run.text, QColor(0x90, 0x90, 0x90));
        y += 4;
        // The rows start at y = 8 and the 17 runs end at 76, below the limit of 83, so this stops
        // the loop only if more rows are added.
        if (y > page.bottom() - 3)
            break;
    }
    p.fillRect(page.left() + 3, y, 10, 2, kNavy);

    // The face, large, over the lower part of the page with a soft shadow.
    p.setRenderHint(QPainter::Antialiasing);
    const int faceSize = 56;
    // Works out to (15, 27): slightly right of the middle, with 9 pixels left below.
    const QPoint faceAt((width - faceSize) / 2 + 3, height - faceSize - 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    // The ellipse repeats the head's rectangle from drawFace, scaled by 56 / 32 and moved 3 pixels
    // right and down. If the head changes there, these numbers have to follow.
    p.drawEllipse(QRectF(QPointF(faceAt) + QPointF(3 + faceSize * 4.5 / 32, 3 + faceSize * 4.5 / 32),
                         QSizeF(faceSize * 23.0 / 32, faceSize * 26.0 / 32)));
    p.drawPixmap(faceAt, FrameIconPicture(faceSize));
    // Painting is finished before the image is converted.
    p.end();
    return QPixmap::fromImage(image);
}
