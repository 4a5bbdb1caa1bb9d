#include "platform/qt/Printing.h"

#include "platform/Types.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <memory>

QPrinter& ApplicationPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void PrintText(const QTextDocument& text, const QFont& font, const QString& title)
{
    QPrinter& printer = ApplicationPrinter();
    printer.setDocName(title);
    printer.setFullPage(false);

    std::unique_ptr<QTextDocument> pages(text.clone());
    // The font keeps its size on paper: scale its pixel height from screen to printer.
    QFont printFont = font;
    if (font.pixelSize() > 0)
        printFont.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
    pages->setDefaultFont(printFont);
    pages->setDocumentMargin(0);
    QTextOption option = pages->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    pages->setDefaultTextOption(option);

    QPainter painter;
    if (!painter.begin(&printer))
        throw EPrinterError("Printer selected is not valid");
    const QRectF area = printer.pageRect(QPrinter::DevicePixel);
    pages->documentLayout()->setPaintDevice(&printer);
    pages->setPageSize(area.size());
    const int pageCount = pages->pageCount();
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0 && !printer.newPage())
            throw EPrinterError("Printing failed");
        painter.save();
        const QRectF view(0, page * area.height(), area.width(), area.height());
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        // A line pushed onto the next page starts exactly at this page's bottom edge, and the
        // layout draws lines that touch the clip: without the margin it is drawn here too,
        // hidden by the clip on paper but there twice in a PDF's text.
        context.clip = view.adjusted(0, 0, 0, -1);
        context.palette.setColor(QPalette::Text, Qt::black);
        pages->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    if (!painter.end())
        throw EPrinterError("Printing failed");
}
