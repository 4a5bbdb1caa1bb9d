#include "platform/RichEdit.h"

#include "platform/Forms.h"
#include "platform/Journal.h"
#include "platform/TextFile.h"
#include "platform/qt/Codec.h"
#include "platform/qt/EditorView.h"
#include "platform/qt/Native.h"
#include "platform/qt/Printing.h"

#include <QLayout>

// --- lines ----------------------------------------------------------------------------------

FileIdentity TRichEditLines::LoadFromFile(const AnsiString& path)
{
    FileIdentity read;
    // The file is read into the document's own buffer: the only copy of it.
    LoadWholeFile(
        path,
        [&](std::size_t size, const std::function<void(char*)>& fill) {
            WidgetOf(edit_)->Document().LoadFrom(text::Position(size), fill);
        },
        &read);
    edit_.journal_->StartFrom(path, read, WidgetOf(edit_)->Document().Contiguous());
    return read;
}

FileIdentity TRichEditLines::SaveToFile(const AnsiString& path, const FileAtPath* expected)
{
    const std::string_view bytes = WidgetOf(edit_)->Document().Contiguous();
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

double TParaAttributes::FirstIndent() const { return WidgetOf(edit_)->Indent() * 72.0 / 96.0; }

void TParaAttributes::SetFirstIndent(double points) { WidgetOf(edit_)->SetIndent(points * 96.0 / 72.0); }

TAlignment TParaAttributes::Alignment() const
{
    return WidgetOf(edit_)->AlignmentAt(WidgetOf(edit_)->Selection().caret);
}

// Shown on screen only: not an edit of the text, so neither an undo step nor a modification.
void TParaAttributes::SetAlignment(TAlignment alignment) { WidgetOf(edit_)->SetAlignment(alignment); }

// --- editor ---------------------------------------------------------------------------------

TRichEdit::TRichEdit(TForm* owner, const AnsiString& name)
    : TComponent(owner),
      form_(owner),
      journal_(std::make_unique<DocumentJournal>())
{
    Name = name;
    auto* widget = new EditorView(*this);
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

int TRichEdit::SelStart() const { return int(WidgetOf(*this)->SelectionStart()); }

void TRichEdit::SetSelStart(int position)
{
    WidgetOf(*this)->Select(position, position);
    WidgetOf(*this)->EnsureCaretVisible();
}

int TRichEdit::SelLength() const { return int(WidgetOf(*this)->SelectionEnd() - WidgetOf(*this)->SelectionStart()); }

void TRichEdit::SetSelLength(int length)
{
    const text::Position start = WidgetOf(*this)->SelectionStart();
    WidgetOf(*this)->Select(start, start + std::max(0, length));
    WidgetOf(*this)->EnsureCaretVisible();
}

bool TRichEdit::Modified() const { return WidgetOf(*this)->History().Modified(); }

void TRichEdit::SetModified(bool modified)
{
    if (modified)
        WidgetOf(*this)->History().MarkModified();
    else
        WidgetOf(*this)->History().SetSavePoint();
}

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

void TRichEdit::CutToClipboard() { WidgetOf(*this)->Cut(); }
void TRichEdit::CopyToClipboard() { WidgetOf(*this)->Copy(); }
void TRichEdit::PasteFromClipboard() { WidgetOf(*this)->Paste(); }
void TRichEdit::ClearSelection() { WidgetOf(*this)->ReplaceSelection({}); }

void TRichEdit::SelectAll() { WidgetOf(*this)->Select(0, WidgetOf(*this)->Document().Length()); }

bool TRichEdit::CanUndo() const { return WidgetOf(*this)->History().CanUndo(); }
void TRichEdit::Undo() { WidgetOf(*this)->Undo(); }

int TRichEdit::LineFromChar(int charIndex) const
{
    const EditorView* view = WidgetOf(*this);
    return int(view->ScreenLineOf(charIndex < 0 ? view->SelectionStart() : charIndex));
}

int TRichEdit::LineIndex(int line) const
{
    const EditorView* view = WidgetOf(*this);
    if (line < 0 || line >= view->ScreenLineCount())
        return -1;
    return int(view->ScreenLineStart(line));
}

void TRichEdit::ScrollCaret() { WidgetOf(*this)->EnsureCaretVisible(); }

int TRichEdit::Revision() const { return int(WidgetOf(*this)->Document().Revision()); }

int TRichEdit::GetTextLen() const { return int(WidgetOf(*this)->Document().Length()); }

AnsiString TRichEdit::GetTextBuf() const { return WidgetOf(*this)->Document().Text(); }

TTextSnapshot TRichEdit::Snapshot() const
{
    TTextSnapshot snapshot;
    snapshot.text_ = WidgetOf(*this)->Document().Snapshot();
    return snapshot;
}

size_t TTextSnapshot::Length() const { return text_ ? size_t(text_->Length()) : 0; }

size_t TTextSnapshot::Find(size_t from, std::string_view pattern, bool matchCase) const
{
    if (!text_ || from > Length())
        return AnsiString::npos;
    const text::Position at = text_->Find(text::Position(from), pattern, matchCase);
    return at == text::kNotFound ? AnsiString::npos : size_t(at);
}

AnsiString TRichEdit::GetTextRange(int from, int to) const { return WidgetOf(*this)->Document().Range(from, to); }

void TRichEdit::SetSelTextBuf(const AnsiString& text) { WidgetOf(*this)->ReplaceSelection(text); }

void TRichEdit::ReplaceRange(int from, int to, const AnsiString& text)
{
    EditorView* view = WidgetOf(*this);
    view->Document().Replace(from, to, text);
    // The selection moved with the text around it.
    view->Select(view->Selection().anchor, view->Selection().caret);
}

void TRichEdit::BeginEditGroup() { WidgetOf(*this)->History().BeginGroup(); }

void TRichEdit::EndEditGroup() { WidgetOf(*this)->History().EndGroup(); }

void TRichEdit::TextChanged(int position, int removed, std::string_view inserted)
{
    journal_->Record(position, removed, inserted);
}

void TRichEdit::SetFocus() { WidgetOf(*this)->setFocus(Qt::OtherFocusReason); }

void TRichEdit::Refresh() { WidgetOf(*this)->viewport()->repaint(); }

void TRichEdit::Print(const AnsiString& title)
{
    PrintText(WidgetOf(*this)->Document(), WidgetOf(*this)->font(), codec::ToDisplay(title));
}
