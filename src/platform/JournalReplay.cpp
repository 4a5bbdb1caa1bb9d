#include "platform/Journal.h"
#include "platform/RichEdit.h"

void TRichEdit::Replay(const LeftJournal& left)
{
    const journal::Origin& was = left.Contents().Head.From;
    const journal::Origin& now = journal_->From();
    const bool sameText = was.FromFile == now.FromFile && was.Size == now.Size && was.BytesHash == now.BytesHash &&
                          (now.FromFile || GetTextLen() == 0);
    // Every edit must fit the text as the ones before it left it, or none is made.
    std::int64_t length = GetTextLen();
    bool fits = sameText;
    for (const journal::Edit& edit : left.Contents().Edits) {
        fits = fits && edit.Position >= 0 && edit.Removed >= 0 && edit.Position <= length &&
               edit.Removed <= length - edit.Position;
        length += std::int64_t(edit.Inserted.size()) - edit.Removed;
    }
    if (!fits)
        throw EPlatformError(Format("The unsaved changes kept in %s do not fit the document", left.File()));
    BeginEditGroup();
    for (const journal::Edit& edit : left.Contents().Edits)
        ReplaceRange(int(edit.Position), int(edit.Position + edit.Removed), edit.Inserted);
    EndEditGroup();
    SetModified(true);
}
