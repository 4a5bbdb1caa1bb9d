/*
 * Leads from the program's forms and editors to the Qt objects behind them: a form's windows come
 * from its Host(), an editor's view from WidgetOf(). Text and selection are set straight on the
 * view's buffer, without key events. The layout functions combine the document's line positions
 * with the view's wrapping, and no state is kept here.
 */
#include "testsupport/Widgets.h"

#include "platform/qt/FormHost.h"
#include "platform/qt/Native.h"
#include "platform/qt/Printing.h"
#include "platform/qt/editor/EditorView.h"
#include "text/WrapLayout.h"

#include <QScrollBar>
#include <cstdio>

namespace widgets {

QWidget* WindowOf(const TForm& form) { return form.Host().Window(); }

QMainWindow* FrameWindowOf(const TForm& frame) { return frame.Host().frame; }

QDialog* DialogWindowOf(const TForm& form) { return form.Host().dialog; }

// The leading :: names the global function, as the plain name would also find this one.
QMenu* MenuOf(const TMenuItem& item) { return ::MenuOf(item); }

QWidget* EditorOf(const TRichEdit& edit) { return WidgetOf(edit); }

QWidget* EditorSurfaceOf(const TRichEdit& edit) { return WidgetOf(edit)->viewport(); }

void SetText(TRichEdit& edit, std::string_view bytes) { SetText(edit, bytes, text::ChooseCodePage(bytes)); }

void SetText(TRichEdit& edit, std::string_view bytes, text::CodePage page)
{
    // The page is set before the load, so whatever hears of the new text already finds its page.
    WidgetOf(edit)->Buffer().SetPage(page);
    WidgetOf(edit)->Buffer().Document().Load(bytes);
}

text::CodePage CodePageOf(const TRichEdit& edit) { return WidgetOf(edit)->Buffer().Page(); }

void Select(TRichEdit& edit, int anchor, int position) { WidgetOf(edit)->Buffer().Select(anchor, position); }

std::vector<ParagraphLines> ParagraphLineCounts(const TRichEdit& edit)
{
    const EditorView* view = WidgetOf(edit);
    const text::TextDocument& document = view->Buffer().Document();
    std::vector<ParagraphLines> paragraphs;
    for (text::Position line = 0; line < document.LineCount(); ++line) {
        ParagraphLines p;
        p.text = document.Range(document.LineStart(line), document.LineEnd(line));
        std::size_t from = 0;
        // The body runs before the test, so an empty paragraph counts as one screen line. Screen
        // lines ending at 10, 20 and 25 of 25 bytes give three.
        do {
            from = text::NextScreenLine(p.text, from, view->WrapColumns(), view->Metrics());
            ++p.laidOut;
        } while (from < p.text.size());
        paragraphs.push_back(std::move(p));
    }
    return paragraphs;
}

LineInParagraph ScreenLineAt(const TRichEdit& edit, int position)
{
    const EditorView* view = WidgetOf(edit);
    const text::TextDocument& document = view->Buffer().Document();
    const text::Position lineStart = document.LineStart(document.LineOf(position));
    const text::Position screenLine = view->ScreenLineOf(position);
    return {int(screenLine - view->ScreenLineOf(lineStart)), int(view->ScreenLineStart(screenLine) - lineStart)};
}

ShownLines ShownLinesOf(const TRichEdit& edit)
{
    const EditorView* view = WidgetOf(edit);
    const int first = view->verticalScrollBar()->value();
    // The lines whose cells lie wholly within the view, from the first one's top down.
    const QRectF top = view->CharacterRect(view->ScreenLineStart(first));
    // Takes every line to be as tall as the first and drops a part line: a height of 200 with the
    // first line's top at 4 and lines of 16 gives 12.
    const int room = int((view->viewport()->height() - top.top()) / top.height());
    return {first, room};
}

void PrintInto(const std::string& pdfPath)
{
    // A reference to the application's own printer, so these settings outlast the call.
    QPrinter& printer = ApplicationPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdfPath));
    printer.setPageSize(QPageSize(QPageSize::A4));
}

} // namespace widgets
