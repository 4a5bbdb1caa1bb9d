// The editor's view operations: the widget over the buffer, focus, scrolling, screen lines,
// painting, printing, and the clipboard.
#include "platform/RichEdit.h"

#include "platform/Forms.h"
#include "platform/qt/Codec.h"
#include "platform/qt/Native.h"
#include "platform/qt/Printing.h"
#include "platform/qt/editor/ByteTextMime.h"
#include "platform/qt/editor/EditorView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLayout>

// --- lines ----------------------------------------------------------------------------------

void TRichEditLines::BeginUpdate() { WidgetOf(edit_)->viewport()->setUpdatesEnabled(false); }

// The flag does not count, so with nested pairs the first EndUpdate already lets painting resume.
void TRichEditLines::EndUpdate()
{
    WidgetOf(edit_)->viewport()->setUpdatesEnabled(true);
    WidgetOf(edit_)->viewport()->update();
}

// --- paragraph ------------------------------------------------------------------------------

double TParaAttributes::FirstIndent() const { return WidgetOf(edit_)->Indent() * 72.0 / 96.0; }

// Points become pixels at 96 to the inch, so 36 points are stored as 48 pixels; FirstIndent
// reverses this.
void TParaAttributes::SetFirstIndent(double points) { WidgetOf(edit_)->SetIndent(points * 96.0 / 72.0); }

// --- editor ---------------------------------------------------------------------------------

void TRichEdit::MakeView()
{
    auto* widget = new EditorView(*this, *buffer_);
    widget_ = native::Handle(widget);
    widget->setObjectName(codec::ToName(Name));
    widget->setAccessibleName(codec::ToName(Name));
    // Adding the widget to the layout gives it a parent, which then owns it.
    ClientWidgetOf(*form_)->layout()->addWidget(widget);
    ClientWidgetOf(*form_)->setFocusProxy(widget);
}

void TRichEdit::DestroyView()
{
    // Detach needs the living view, so it goes before the delete.
    WidgetOf(*this)->Detach();
    delete WidgetOf(*this);
}

bool TRichEdit::WordWrap() const { return WidgetOf(*this)->Wrapping(); }

void TRichEdit::SetWordWrap(bool wrap) { WidgetOf(*this)->SetWrapping(wrap); }

void TRichEdit::SetScrollBars(TScrollStyle style)
{
    scrollBars_ = style;
    const bool horizontal = style == ssHorizontal || style == ssBoth;
    const bool vertical = style == ssVertical || style == ssBoth;
    // A bar that the style allows still shows only when the text outgrows the view; one it leaves
    // out never shows.
    WidgetOf(*this)->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    WidgetOf(*this)->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TRichEdit::CutToClipboard()
{
    if (!buffer_->HasSelection())
        return;
    // The copy is taken first, while the selection is still there to read.
    CopyToClipboard();
    ClearSelection();
}

void TRichEdit::CopyToClipboard()
{
    // With nothing selected, what the clipboard already holds is left alone.
    if (!buffer_->HasSelection())
        return;
    // The clipboard takes ownership of the object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(new ByteTextMime(buffer_->SelectedBytes(), buffer_->Page()));
}

void TRichEdit::PasteFromClipboard()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText())
        return;
    // Declared outside the call so that bytes placed in it stay valid until ReplaceSelection
    // returns.
    std::string scratch;
    buffer_->ReplaceSelection(BytesOfMime(mime, buffer_->Page(), scratch));
    ScrollCaret();
}

// Counts screen lines, so the result changes with wrapping. A negative index asks about the
// selection's start.
int TRichEdit::LineFromChar(int charIndex) const
{
    const EditorView* view = WidgetOf(*this);
    if (charIndex >= 0)
        return int(view->ScreenLineOf(charIndex));
    // The selection's start; where that is the caret, the line it is drawn on.
    if (buffer_->SelectionStart() == buffer_->Selected().caret)
        return int(view->CaretScreenLine());
    return int(view->ScreenLineOf(buffer_->SelectionStart()));
}

// Lines count from 0: of 3 screen lines, 0 to 2 give a start, while 3 or -1 gives -1.
int TRichEdit::LineIndex(int line) const
{
    const EditorView* view = WidgetOf(*this);
    if (line < 0 || line >= view->ScreenLineCount())
        return -1;
    return int(view->ScreenLineStart(line));
}

void TRichEdit::ScrollCaret() { WidgetOf(*this)->EnsureCaretVisible(); }

void TRichEdit::SetFocus() { WidgetOf(*this)->setFocus(Qt::OtherFocusReason); }

// Paints before returning, where update would only queue it.
void TRichEdit::Refresh() { WidgetOf(*this)->viewport()->repaint(); }

// PrintText wraps anew at the page's width, whatever the view's wrapping, and its EPrinterError
// passes through to the caller.
void TRichEdit::Print(const AnsiString& title)
{
    PrintText(buffer_->Document(), buffer_->Page(), WidgetOf(*this)->font(), codec::ToDisplay(title));
}
