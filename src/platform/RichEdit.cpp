#include "platform/RichEdit.h"

#include "platform/Codec.h"
#include "platform/EditorWidget.h"
#include "platform/Forms.h"
#include "platform/Printing.h"
#include "platform/TextFile.h"

#include <QLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

constexpr Qt::Alignment kAlignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};

// Lines of a block as laid out now; 1 for a block not wrapped.
int LinesOf(const QTextBlock& block, const QTextDocument* doc)
{
    if (!block.layout() || block.layout()->lineCount() == 0)
        doc->documentLayout()->blockBoundingRect(block);
    return std::max(1, block.layout()->lineCount());
}

} // namespace

// --- lines ----------------------------------------------------------------------------------

void TRichEditLines::LoadFromFile(const AnsiString& path)
{
    const QString text = codec::FileToText(ReadWholeFile(path));
    edit_.Widget()->setPlainText(text);
}

void TRichEditLines::SaveToFile(const AnsiString& path) { WriteWholeFile(path, edit_.GetTextBuf()); }

void TRichEditLines::BeginUpdate() { edit_.Widget()->viewport()->setUpdatesEnabled(false); }

void TRichEditLines::EndUpdate()
{
    edit_.Widget()->viewport()->setUpdatesEnabled(true);
    edit_.Widget()->viewport()->update();
}

// --- paragraph ------------------------------------------------------------------------------

double TParaAttributes::FirstIndent() const { return (edit_.Widget()->document()->documentMargin()) * 72.0 / 96.0; }

void TParaAttributes::SetFirstIndent(double points)
{
    // Every line of the plain layout starts at the document margin. Changing it would be an
    // undoable edit of its own, so it is made outside the history (only ever on an empty text).
    QTextDocument* doc = edit_.Widget()->document();
    const qreal margin = points * 96.0 / 72.0;
    if (qFuzzyCompare(doc->documentMargin(), margin))
        return;
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(margin);
    doc->setUndoRedoEnabled(undo);
}

TAlignment TParaAttributes::Alignment() const
{
    const Qt::Alignment a = edit_.Widget()->textCursor().blockFormat().alignment();
    if (a & Qt::AlignRight)
        return taRightJustify;
    if (a & Qt::AlignHCenter)
        return taCenter;
    return taLeftJustify;
}

void TParaAttributes::SetAlignment(TAlignment alignment)
{
    EditorWidget* w = edit_.Widget();
    QTextCursor cursor = w->textCursor();
    QTextBlockFormat format;
    format.setAlignment(kAlignments[alignment]);
    cursor.mergeBlockFormat(format);
    w->document()->markContentsDirty(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart() + 1);
    w->viewport()->update();
}

// --- editor ---------------------------------------------------------------------------------

TRichEdit::TRichEdit(TForm* owner, const AnsiString& name) : TComponent(owner), form_(owner)
{
    Name = name;
    widget_ = new EditorWidget(*this);
    widget_->setObjectName(QString::fromLatin1(name.c_str()));
    widget_->setAccessibleName(QString::fromLatin1(name.c_str()));
    owner->ClientWidget()->layout()->addWidget(widget_);
    owner->ClientWidget()->setFocusProxy(widget_);
}

TRichEdit::~TRichEdit()
{
    widget_->Detach();
    delete widget_;
}

int TRichEdit::SelStart() const { return widget_->ToCrLf(widget_->textCursor().selectionStart()); }

void TRichEdit::SetSelStart(int position)
{
    QTextCursor cursor = widget_->textCursor();
    cursor.setPosition(widget_->FromCrLf(position));
    widget_->setTextCursor(cursor);
}

int TRichEdit::SelLength() const
{
    const QTextCursor cursor = widget_->textCursor();
    return widget_->ToCrLf(cursor.selectionEnd()) - widget_->ToCrLf(cursor.selectionStart());
}

void TRichEdit::SetSelLength(int length)
{
    QTextCursor cursor = widget_->textCursor();
    const int start = SelStart();
    cursor.setPosition(widget_->FromCrLf(start));
    cursor.setPosition(widget_->FromCrLf(start + std::max(0, length)), QTextCursor::KeepAnchor);
    widget_->setTextCursor(cursor);
    widget_->ensureCursorVisible();
}

bool TRichEdit::Modified() const { return widget_->document()->isModified(); }

void TRichEdit::SetModified(bool modified) { widget_->document()->setModified(modified); }

bool TRichEdit::WordWrap() const { return widget_->Wrapping(); }

void TRichEdit::SetWordWrap(bool wrap) { widget_->SetWrapping(wrap); }

void TRichEdit::SetScrollBars(TScrollStyle style)
{
    scrollBars_ = style;
    const bool horizontal = style == ssHorizontal || style == ssBoth;
    const bool vertical = style == ssVertical || style == ssBoth;
    widget_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    widget_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TRichEdit::CutToClipboard() { widget_->cut(); }
void TRichEdit::CopyToClipboard() { widget_->copy(); }
void TRichEdit::PasteFromClipboard() { widget_->paste(); }
void TRichEdit::ClearSelection() { widget_->textCursor().removeSelectedText(); }
void TRichEdit::SelectAll() { widget_->selectAll(); }

bool TRichEdit::CanUndo() const { return widget_->document()->isUndoAvailable(); }
void TRichEdit::Undo() { widget_->undo(); }

int TRichEdit::LineFromChar(int charIndex) const
{
    const QTextDocument* doc = widget_->document();
    const int position = charIndex < 0 ? widget_->textCursor().selectionStart() : widget_->FromCrLf(charIndex);
    const QTextBlock block = doc->findBlock(position);
    if (!widget_->Wrapping())
        return block.blockNumber();
    LinesOf(block, doc);
    const QTextLine textLine = block.layout()->lineForTextPosition(position - block.position());
    return block.firstLineNumber() + (textLine.isValid() ? textLine.lineNumber() : 0);
}

int TRichEdit::LineIndex(int line) const
{
    const QTextDocument* doc = widget_->document();
    if (!widget_->Wrapping()) {
        const QTextBlock block = doc->findBlockByNumber(line);
        return block.isValid() ? block.position() + block.blockNumber() : -1;
    }
    const QTextBlock block = doc->findBlockByLineNumber(line);
    if (!block.isValid())
        return -1;
    const int lines = LinesOf(block, doc);
    const int inBlock = std::clamp(line - block.firstLineNumber(), 0, lines - 1);
    return block.position() + block.blockNumber() + block.layout()->lineAt(inBlock).textStart();
}

void TRichEdit::ScrollCaret() { widget_->ensureCursorVisible(); }

int TRichEdit::Revision() const { return widget_->document()->revision(); }

int TRichEdit::GetTextLen() const
{
    const QTextDocument* doc = widget_->document();
    return doc->characterCount() - 1 + doc->blockCount() - 1;
}

AnsiString TRichEdit::GetTextBuf() const { return codec::TextToCrLf(widget_->document()->toRawText()); }

void TRichEdit::SetSelTextBuf(const AnsiString& text)
{
    QTextCursor cursor = widget_->textCursor();
    cursor.insertText(codec::FileToText(text));
    widget_->setTextCursor(cursor);
}

void TRichEdit::ReplaceRange(int from, int to, const AnsiString& text)
{
    QTextCursor cursor(widget_->document());
    if (joinEdits_)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    cursor.setPosition(widget_->FromCrLf(from));
    cursor.setPosition(widget_->FromCrLf(to), QTextCursor::KeepAnchor);
    cursor.insertText(codec::FileToText(text));
    cursor.endEditBlock();
    joinEdits_ = true;
}

void TRichEdit::SetFocus() { widget_->setFocus(Qt::OtherFocusReason); }

void TRichEdit::Refresh() { widget_->viewport()->repaint(); }

void TRichEdit::Print(const AnsiString& title)
{
    PrintText(*widget_->document(), widget_->font(), codec::ToDisplay(title));
}
