#include "testsupport/Widgets.h"

#include "platform/qt/Codec.h"
#include "platform/qt/EditorWidget.h"
#include "platform/qt/FormHost.h"
#include "platform/qt/Native.h"
#include "platform/qt/Printing.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <cstdio>

namespace widgets {
namespace {

// Lays the block out now, as painting it would.
QTextLayout* LaidOut(const QTextBlock& block)
{
    block.document()->documentLayout()->blockBoundingRect(block);
    return block.layout();
}

} // namespace

QWidget* WindowOf(const TForm& form) { return form.Host().Window(); }

QMainWindow* FrameWindowOf(const TForm& frame) { return frame.Host().frame; }

QDialog* DialogWindowOf(const TForm& form) { return form.Host().dialog; }

QMenu* MenuOf(const TMenuItem& item) { return ::MenuOf(item); }

QWidget* EditorOf(const TRichEdit& edit) { return WidgetOf(edit); }

QWidget* EditorSurfaceOf(const TRichEdit& edit) { return WidgetOf(edit)->viewport(); }

void SetText(TRichEdit& edit, std::string_view bytes) { WidgetOf(edit)->setPlainText(codec::FileToText(bytes)); }

void Select(TRichEdit& edit, int anchor, int position)
{
    EditorWidget* editor = WidgetOf(edit);
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(editor->FromCrLf(anchor));
    cursor.setPosition(editor->FromCrLf(position), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

std::string ShownText(const TRichEdit& edit)
{
    std::string shown;
    for (QChar c : WidgetOf(edit)->document()->toRawText()) {
        if (c == u'\n' || c == QChar::ParagraphSeparator) {
            shown += "\r\n";
        } else if (codec::HasByte(c)) {
            shown += codec::CharToByte(c);
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "<U+%04X>", unsigned(c.unicode()));
            shown += code;
        }
    }
    return shown;
}

std::vector<ParagraphLines> ParagraphLineCounts(const TRichEdit& edit)
{
    std::vector<ParagraphLines> paragraphs;
    const QTextDocument* document = WidgetOf(edit)->document();
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        const int kept = block.lineCount();
        paragraphs.push_back({codec::ToBytes(block.text()), kept, LaidOut(block)->lineCount()});
    }
    return paragraphs;
}

LineInParagraph ScreenLineAt(const TRichEdit& edit, int position)
{
    const int at = WidgetOf(edit)->FromCrLf(position);
    const QTextBlock block = WidgetOf(edit)->document()->findBlock(at);
    const QTextLine line = LaidOut(block)->lineForTextPosition(at - block.position());
    return {line.lineNumber(), line.textStart()};
}

ShownLines ShownLinesOf(const TRichEdit& edit)
{
    const EditorWidget* editor = WidgetOf(edit);
    const int height = editor->viewport()->height();
    const int first = editor->verticalScrollBar()->value();
    // Whole lines from the first in view down, and below the last line the room left for more.
    int room = 0;
    QTextBlock block = editor->document()->findBlockByNumber(first);
    int bottom = 0;
    for (; block.isValid(); block = block.next()) {
        const QRect line = editor->cursorRect(QTextCursor(block));
        if (line.bottom() >= height)
            break;
        bottom = line.bottom();
        ++room;
    }
    if (!block.isValid())
        room += (height - 1 - bottom) / editor->fontMetrics().lineSpacing();
    return {first, room};
}

size_t DecodeAsLoading(std::string_view bytes) { return size_t(codec::FileToText(bytes).size()); }

void PrintInto(const std::string& pdfPath)
{
    QPrinter& printer = ApplicationPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdfPath));
    printer.setPageSize(QPageSize(QPageSize::A4));
}

} // namespace widgets
