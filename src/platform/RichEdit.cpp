// The editor's model side: the buffer it owns, the journal that follows it, loading, saving and
// the edits the forms make. The view's own operations are on the Qt side (qt/RichEdit.cpp).
#include "platform/RichEdit.h"

#include "journal/Journal.h"
#include "platform/Forms.h"
#include "platform/TextFile.h"
#include "text/CharacterCounter.h"
#include "text/Characters.h"
#include "text/CodePage.h"
#include "text/EditBuffer.h"

// Every change of the text goes to the journal, in the program's bytes (a line break is CR LF).
class TRichEdit::JournalFeed : private text::TextObserver {
public:
    JournalFeed(text::TextDocument& document, DocumentJournal& journal) : document_(document), journal_(journal)
    {
        document_.AddObserver(this);
    }
    ~JournalFeed() override { document_.RemoveObserver(this); }
    JournalFeed(const JournalFeed&) = delete;
    JournalFeed& operator=(const JournalFeed&) = delete;

private:
    void TextChanged(const text::TextChange& change) override
    {
        journal_.Record(change.position, change.removedLength, change.inserted);
    }
    // Loading a file starts the journal afresh (TRichEditLines::LoadFromFile).
    void TextLoaded() override {}

    text::TextDocument& document_;
    DocumentJournal& journal_;
};

// --- lines ----------------------------------------------------------------------------------

FileIdentity TRichEditLines::LoadFromFile(const AnsiString& path)
{
    text::EditBuffer& buffer = *edit_.buffer_;
    text::TextDocument& document = buffer.Document();
    const text::CodePage was = buffer.Page();
    FileIdentity read;
    // The file is read into the document's own buffer: the only copy of it. Its code page is
    // known once all of it is there, before the view hears of the load.
    try {
        LoadWholeFile(
            path,
            [&](std::size_t size, const std::function<void(char*)>& fill) {
                document.LoadFrom(text::Position(size), [&](char* out) {
                    fill(out);
                    buffer.SetPage(text::ChooseCodePage(std::string_view(out, size)));
                });
            },
            &read);
    } catch (...) {
        // The document stays as it was, and so does what it shows.
        buffer.SetPage(was);
        throw;
    }
    edit_.journal_->StartFrom(path, read, document.Contiguous());
    return read;
}

FileIdentity TRichEditLines::SaveToFile(const AnsiString& path, const FileAtPath* expected)
{
    const std::string_view bytes = edit_.buffer_->Document().Contiguous();
    const FileIdentity written = WriteWholeFile(path, bytes, expected);
    edit_.journal_->StartFrom(path, written, bytes);
    return written;
}

// --- paragraph ------------------------------------------------------------------------------

TAlignment TParaAttributes::Alignment() const
{
    return static_cast<TAlignment>(edit_.buffer_->TagAt(edit_.buffer_->Selected().caret));
}

// Shown on screen only: not an edit of the text, so neither an undo step nor a modification.
void TParaAttributes::SetAlignment(TAlignment alignment)
{
    edit_.buffer_->TagSelectedLines(static_cast<std::uint8_t>(alignment));
}

// --- editor ---------------------------------------------------------------------------------

TRichEdit::TRichEdit(TForm* owner, const AnsiString& name)
    : TComponent(owner),
      form_(owner),
      buffer_(std::make_unique<text::EditBuffer>()),
      journal_(std::make_unique<DocumentJournal>()),
      counter_(std::make_unique<text::CharacterCounter>(buffer_->Document()))
{
    Name = name;
    MakeView();
    // The journal hears of an edit after the view, which puts a typed key on the screen before
    // the journal's writer is woken for it.
    feed_ = std::make_unique<JournalFeed>(buffer_->Document(), *journal_);
}

TRichEdit::~TRichEdit() { DestroyView(); }

int TRichEdit::SelStart() const { return int(buffer_->SelectionStart()); }

void TRichEdit::SetSelStart(int position)
{
    buffer_->Select(position, position);
    ScrollCaret();
}

int TRichEdit::SelLength() const { return int(buffer_->SelectionEnd() - buffer_->SelectionStart()); }

void TRichEdit::SetSelLength(int length)
{
    const text::Position start = buffer_->SelectionStart();
    buffer_->Select(start, start + std::max(0, length));
    ScrollCaret();
}

bool TRichEdit::Modified() const { return buffer_->History().Modified(); }

void TRichEdit::SetModified(bool modified)
{
    if (modified)
        buffer_->History().MarkModified();
    else
        buffer_->History().SetSavePoint();
}

void TRichEdit::ClearSelection() { SetSelTextBuf({}); }

void TRichEdit::SelectAll() { buffer_->Select(0, buffer_->Document().Length()); }

bool TRichEdit::CanUndo() const { return buffer_->History().CanUndo(); }

void TRichEdit::Undo()
{
    if (buffer_->Undo())
        ScrollCaret();
}

int TRichEdit::Revision() const { return int(buffer_->Document().Revision()); }

int TRichEdit::GetTextLen() const { return int(buffer_->Document().Length()); }

AnsiString TRichEdit::GetTextBuf() const { return buffer_->Document().Text(); }

TTextSnapshot TRichEdit::Snapshot() const
{
    TTextSnapshot snapshot;
    snapshot.text_ = buffer_->Document().Snapshot();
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

AnsiString TRichEdit::GetTextRange(int from, int to) const { return buffer_->Document().Range(from, to); }

text::CodePage TRichEdit::TextCodePage() const { return buffer_->Page(); }

int TRichEdit::CharacterCount(int from, int to) const { return int(counter_->Count(from, to, buffer_->Page())); }

void TRichEdit::SetSelTextBuf(const AnsiString& text)
{
    buffer_->ReplaceSelection(text);
    ScrollCaret();
}

void TRichEdit::ReplaceRange(int from, int to, const AnsiString& text) { buffer_->ReplaceBeside(from, to, text); }

void TRichEdit::BeginEditGroup() { buffer_->History().BeginGroup(); }

void TRichEdit::EndEditGroup() { buffer_->History().EndGroup(); }

void TRichEdit::Replay(LeftJournal& left)
{
    const journal::Origin& was = left.Contents().Head.From;
    const journal::Origin& now = journal_->From();
    const bool sameText = was.FromFile == now.FromFile && was.Size == now.Size && was.BytesHash == now.BytesHash &&
                          (now.FromFile || GetTextLen() == 0);
    // Into an empty Untitled document, the edits are made on the copy of their file.
    const bool onCopy = !sameText && was.FromFile && !now.FromFile && GetTextLen() == 0;
    const std::string base = onCopy ? left.Base() : std::string();
    // Every edit must fit the text as the ones before it left it, or none is made.
    std::int64_t length = onCopy ? std::int64_t(base.size()) : GetTextLen();
    bool fits = sameText || onCopy;
    for (const journal::Edit& edit : left.Contents().Edits) {
        fits = fits && edit.Position >= 0 && edit.Removed >= 0 && edit.Position <= length &&
               edit.Removed <= length - edit.Position;
        length += std::int64_t(edit.Inserted.size()) - edit.Removed;
    }
    if (!fits || length > text::kMaxDocumentBytes)
        throw EPlatformError(Format("The unsaved changes kept in %s do not fit the document", left.File()));
    // The journal left behind goes on as this document's own, so that one journal holds these
    // edits whenever the program ends.
    const bool takeOver = journal_->TakeOver(left);
    {
        struct Replaying {
            DocumentJournal& journal;
            ~Replaying() { journal.SetReplaying(false); }
        } replaying{*journal_};
        journal_->SetReplaying(takeOver);
        BeginEditGroup();
        if (onCopy)
            ReplaceRange(0, 0, base);
        for (const journal::Edit& edit : left.Contents().Edits)
            ReplaceRange(int(edit.Position), int(edit.Position + edit.Removed), edit.Inserted);
        EndEditGroup();
    }
    if (!takeOver)
        left.Discard();
    SetModified(true);
}
