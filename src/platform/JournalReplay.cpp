#include "platform/Journal.h"
#include "platform/RichEdit.h"
#include "text/TextDocument.h"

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
