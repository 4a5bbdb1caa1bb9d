#include "platform/qt/Printing.h"

#include "platform/Types.h"
#include "platform/qt/Codec.h"
#include "text/WrapLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

QPrinter& ApplicationPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

namespace {

// A screen line as printed: tabs as the blanks up to their stop.
QString PrintedLine(std::string_view bytes, const text::ColumnMetrics& metrics)
{
    QString line;
    std::int64_t column = 0;
    for (unsigned char b : bytes) {
        const std::int64_t next = metrics.Advance(b, column);
        if (b == '\t')
            line += QString(qsizetype(next - column), u' ');
        else
            line += codec::ByteToChar(b);
        column = next;
    }
    return line;
}

} // namespace

void PrintText(const text::TextDocument& text, const QFont& font, const QString& title)
{
    QPrinter& printer = ApplicationPrinter();
    printer.setDocName(title);
    printer.setFullPage(false);

    QPainter painter;
    if (!painter.begin(&printer))
        throw EPrinterError("Printer selected is not valid");
    // The font keeps its size on paper: scale its pixel height from screen to printer.
    QFont printFont(font, &printer);
    if (font.pixelSize() > 0)
        printFont.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
    painter.setFont(printFont);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(printFont, &printer);
    const QRectF area = printer.pageRect(QPrinter::DevicePixel);
    const qreal lineHeight = metrics.height();
    const int columns = std::max(1, int(std::floor(area.width() / metrics.horizontalAdvance(QLatin1Char('x')))));
    const text::ColumnMetrics columnMetrics;

    qreal y = 0;
    std::string scratch;
    for (text::Position line = 0, count = text.LineCount(); line < count; ++line) {
        const std::string_view bytes = text.Read(text.LineStart(line), text.LineEnd(line), scratch);
        std::size_t from = 0;
        do {
            const std::size_t to = text::NextScreenLine(bytes, from, columns, columnMetrics);
            if (y + lineHeight > area.height()) {
                if (!printer.newPage())
                    throw EPrinterError("Printing failed");
                y = 0;
            }
            painter.drawText(QPointF(0, y + metrics.ascent()),
                             PrintedLine(bytes.substr(from, to - from), columnMetrics));
            y += lineHeight;
            from = to;
        } while (from < bytes.size());
    }
    if (!painter.end())
        throw EPrinterError("Printing failed");
}
