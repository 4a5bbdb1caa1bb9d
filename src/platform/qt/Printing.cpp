#include "platform/qt/Printing.h"

#include "platform/Types.h"
#include "platform/qt/Codec.h"
#include "text/Characters.h"
#include "text/TabStops.h"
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

// A screen line as printed: the runs between tabs, each from the column where it begins.
void PrintLine(QPainter& painter, QPointF at, std::string_view bytes, const text::ColumnMetrics& metrics,
               qreal unitWidth)
{
    QString run;
    std::int64_t runColumn = 0;
    std::int64_t column = 0;
    const auto flush = [&] {
        if (!run.isEmpty())
            painter.drawText(at + QPointF(qreal(runColumn) * unitWidth, 0), run);
        run.clear();
    };
    // A character's column is kept: wide ones and those from a fallback font need not match
    // the cell's advance, so each run goes only as far as the characters of one cell each. A
    // combining mark goes over the cell of the character before it.
    std::int64_t baseColumn = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        if (metrics.page == text::CodePage::Utf8 && b >= 0x80)
            text::Utf8CharacterAt(bytes, i, &length);
        const std::int64_t next = metrics.Advance(bytes, i, column);
        if (b == '\t') {
            flush();
            runColumn = next;
        } else if (b < 0x80 || metrics.page == text::CodePage::Windows1252) {
            run += codec::ByteToChar(b);
        } else if (const QString character = codec::ToText(bytes.substr(i, length), metrics.page);
                   next == column && QChar::isMark(character.front().unicode())) {
            flush();
            painter.drawText(at + QPointF(qreal(baseColumn) * unitWidth, 0), character);
            runColumn = next;
        } else {
            run += character;
            if (next - column != metrics.widths[std::size_t(' ')]) {
                flush();
                runColumn = next;
            }
        }
        if (next > column)
            baseColumn = column;
        column = next;
        i += length;
    }
    flush();
}

} // namespace

void PrintText(const text::TextDocument& text, text::CodePage page, const QFont& font, const QString& title)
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
    // Tab stops as on screen, in cells of the screen font.
    const qreal cellWidth = metrics.horizontalAdvance(QLatin1Char('x'));
    const int columns = std::max(1, int(std::floor(area.width() / cellWidth))) * text::kUnitsPerCell;
    const text::ColumnMetrics columnMetrics =
        text::EditorColumnMetrics(QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'))).ForPage(page);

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
            PrintLine(painter, QPointF(0, y + metrics.ascent()), bytes.substr(from, to - from), columnMetrics,
                      cellWidth / text::kUnitsPerCell);
            y += lineHeight;
            from = to;
        } while (from < bytes.size());
    }
    if (!painter.end())
        throw EPrinterError("Printing failed");
}
