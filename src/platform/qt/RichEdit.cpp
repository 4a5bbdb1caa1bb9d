#include "platform/RichEdit.h"

#include "platform/Forms.h"
#include "platform/Journal.h"
#include "platform/TextFile.h"
#include "platform/qt/Codec.h"
#include "platform/qt/EditorWidget.h"
#include "platform/qt/Native.h"
#include "platform/qt/Printing.h"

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

FileIdentity TRichEditLines::LoadFromFile(const AnsiString& path)
{
    FileIdentity read;
    try {
        std::string bytes = ReadWholeFile(path, &read);
        const QString text = codec::FileToText(bytes);
        edit_.journal_->StartFrom(path, read, bytes);
        std::string().swap(bytes);
        WidgetOf(edit_)->LoadText(text);
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryOpening(path);
    }
    return read;
}

FileIdentity TRichEditLines::SaveToFile(const AnsiString& path, const FileAtPath* expected)
{
    const std::string bytes = edit_.GetTextBuf();
    const FileIdentity written = WriteWholeFile(path, bytes, expected);
    edit_.journal_->StartFrom(path, written, bytes);
    return written;
}

void TRichEditLines::BeginUpdate() { WidgetOf(edit_)->viewport()->setUpdatesEnabled(false); }

void TRichEditLines::EndUpdate()
{
    WidgetOf(edit_)->viewport()->setUpdatesEnabled(true);
    WidgetOf(edit_)->viewport()->update();
}

// --- paragraph ------------------------------------------------------------------------------

double TParaAttributes::FirstIndent() const { return (WidgetOf(edit_)->document()->documentMargin()) * 72.0 / 96.0; }

void TParaAttributes::SetFirstIndent(double points)
{
    // Every line of the plain layout starts at the document margin. Changing it would be an
    // undoable edit of its own, so it is made outside the history (only ever on an empty text).
    QTextDocument* doc = WidgetOf(edit_)->document();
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
    const Qt::Alignment a = WidgetOf(edit_)->textCursor().blockFormat().alignment();
    if (a & Qt::AlignRight)
        return taRightJustify;
    if (a & Qt::AlignHCenter)
        return taCenter;
    return taLeftJustify;
}

void TParaAttributes::SetAlignment(TAlignment alignment)
{
    EditorWidget* w = WidgetOf(edit_);
    QTextCursor cursor = w->textCursor();
    QTextBlockFormat format;
    format.setAlignment(kAlignments[alignment]);
    cursor.mergeBlockFormat(format);
    w->document()->markContentsDirty(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart() + 1);
    w->viewport()->update();
}

// --- editor ---------------------------------------------------------------------------------

TRichEdit::TRichEdit(TForm* owner, const AnsiString& name)
    : TComponent(owner),
      form_(owner),
      journal_(std::make_unique<DocumentJournal>())
{
    Name = name;
    auto* widget = new EditorWidget(*this);
    widget_ = native::Handle(widget);
    widget->setObjectName(codec::ToName(name));
    widget->setAccessibleName(codec::ToName(name));
    ClientWidgetOf(*owner)->layout()->addWidget(widget);
    ClientWidgetOf(*owner)->setFocusProxy(widget);
}

TRichEdit::~TRichEdit()
{
    WidgetOf(*this)->Detach();
    delete WidgetOf(*this);
}

int TRichEdit::SelStart() const { return WidgetOf(*this)->ToCrLf(WidgetOf(*this)->textCursor().selectionStart()); }

void TRichEdit::SetSelStart(int position)
{
    QTextCursor cursor = WidgetOf(*this)->textCursor();
    cursor.setPosition(WidgetOf(*this)->FromCrLf(position));
    WidgetOf(*this)->setTextCursor(cursor);
}

int TRichEdit::SelLength() const
{
    const QTextCursor cursor = WidgetOf(*this)->textCursor();
    return WidgetOf(*this)->ToCrLf(cursor.selectionEnd()) - WidgetOf(*this)->ToCrLf(cursor.selectionStart());
}

void TRichEdit::SetSelLength(int length)
{
    QTextCursor cursor = WidgetOf(*this)->textCursor();
    const int start = SelStart();
    cursor.setPosition(WidgetOf(*this)->FromCrLf(start));
    cursor.setPosition(WidgetOf(*this)->FromCrLf(start + std::max(0, length)), QTextCursor::KeepAnchor);
    WidgetOf(*this)->setTextCursor(cursor);
    WidgetOf(*this)->ensureCursorVisible();
}

bool TRichEdit::Modified() const { return WidgetOf(*this)->document()->isModified(); }

void TRichEdit::SetModified(bool modified) { WidgetOf(*this)->document()->setModified(modified); }

bool TRichEdit::WordWrap() const { return WidgetOf(*this)->Wrapping(); }

void TRichEdit::SetWordWrap(bool wrap) { WidgetOf(*this)->SetWrapping(wrap); }

void TRichEdit::SetScrollBars(TScrollStyle style)
{
    scrollBars_ = style;
    const bool horizontal = style == ssHorizontal || style == ssBoth;
    const bool vertical = style == ssVertical || style == ssBoth;
    WidgetOf(*this)->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    WidgetOf(*this)->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TRichEdit::CutToClipboard() { WidgetOf(*this)->cut(); }
void TRichEdit::CopyToClipboard() { WidgetOf(*this)->copy(); }
void TRichEdit::PasteFromClipboard() { WidgetOf(*this)->paste(); }
void TRichEdit::ClearSelection() { WidgetOf(*this)->textCursor().removeSelectedText(); }
void TRichEdit::SelectAll() { WidgetOf(*this)->selectAll(); }

bool TRichEdit::CanUndo() const { return WidgetOf(*this)->document()->isUndoAvailable(); }
void TRichEdit::Undo() { WidgetOf(*this)->undo(); }

int TRichEdit::LineFromChar(int charIndex) const
{
    const QTextDocument* doc = WidgetOf(*this)->document();
    const int position =
        charIndex < 0 ? WidgetOf(*this)->textCursor().selectionStart() : WidgetOf(*this)->FromCrLf(charIndex);
    const QTextBlock block = doc->findBlock(position);
    if (!WidgetOf(*this)->Wrapping())
        return block.blockNumber();
    LinesOf(block, doc);
    const QTextLine textLine = block.layout()->lineForTextPosition(position - block.position());
    return block.firstLineNumber() + (textLine.isValid() ? textLine.lineNumber() : 0);
}

int TRichEdit::LineIndex(int line) const
{
    const QTextDocument* doc = WidgetOf(*this)->document();
    if (!WidgetOf(*this)->Wrapping()) {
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

void TRichEdit::ScrollCaret() { WidgetOf(*this)->ensureCursorVisible(); }

int TRichEdit::Revision() const { return WidgetOf(*this)->document()->revision(); }

int TRichEdit::GetTextLen() const
{
    const QTextDocument* doc = WidgetOf(*this)->document();
    return doc->characterCount() - 1 + doc->blockCount() - 1;
}

AnsiString TRichEdit::GetTextBuf() const { return codec::TextToCrLf(WidgetOf(*this)->document()->toRawText()); }

void TRichEdit::SetSelTextBuf(const AnsiString& text)
{
    QTextCursor cursor = WidgetOf(*this)->textCursor();
    cursor.insertText(codec::FileToText(text));
    WidgetOf(*this)->setTextCursor(cursor);
}

void TRichEdit::ReplaceRange(int from, int to, const AnsiString& text)
{
    QTextCursor cursor(WidgetOf(*this)->document());
    if (joinEdits_)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    cursor.setPosition(WidgetOf(*this)->FromCrLf(from));
    cursor.setPosition(WidgetOf(*this)->FromCrLf(to), QTextCursor::KeepAnchor);
    cursor.insertText(codec::FileToText(text));
    cursor.endEditBlock();
    joinEdits_ = true;
}

void TRichEdit::TextChanged(int position, int removed, std::string_view inserted)
{
    journal_->Record(position, removed, inserted);
}

void TRichEdit::SetFocus() { WidgetOf(*this)->setFocus(Qt::OtherFocusReason); }

void TRichEdit::Refresh() { WidgetOf(*this)->viewport()->repaint(); }

void TRichEdit::Print(const AnsiString& title)
{
    PrintText(*WidgetOf(*this)->document(), WidgetOf(*this)->font(), codec::ToDisplay(title));
}
