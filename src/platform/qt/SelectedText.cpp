/*
 * Stands for a stretch of a document by two offsets while edits leave that stretch whole, and by
 * its own copy of the bytes once an edit reaches into it. Follow must run after the edit is in the
 * document, since it reads the new text at shifted offsets.
 */
#include "platform/qt/SelectedText.h"

#include <algorithm>

std::string SelectedText::Bytes() const
{
    if (kept_)
        return *kept_;
    return document_ ? document_->Range(from_, to_) : std::string();
}

void SelectedText::Follow(const text::TextChange& change)
{
    if (kept_ || !document_)
        return;
    const Position at = change.position;
    const Position removedEnd = at + change.removedLength;
    const Position shift = change.insertedLength - change.removedLength;
    if (removedEnd <= from_ && (change.removedLength > 0 || at <= from_)) {
        // Before the selected text: it moves.
        from_ += shift;
        to_ += shift;
        return;
    }
    if (at >= to_)
        return;
    // Into it: what was selected is put together from the text around the edit and the
    // bytes the edit removed.
    std::string bytes;
    if (from_ < at)
        bytes = document_->Range(from_, at);
    const Position removedFrom = std::max(from_, at);
    const Position removedTo = std::min(to_, removedEnd);
    if (removedTo > removedFrom)
        bytes.append(change.removed.substr(size_t(removedFrom - at), size_t(removedTo - removedFrom)));
    if (to_ > removedEnd) {
        // With 10 to 15 selected and 2 bytes at 12 replaced by 1, shift is -1: the tail, once 14
        // to 15, is read from 13 to 14.
        const Position after = std::max(from_, removedEnd) + shift;
        bytes += document_->Range(after, to_ + shift);
    }
    kept_ = std::move(bytes);
}

void SelectedText::Keep()
{
    if (!kept_ && document_)
        kept_ = document_->Range(from_, to_);
    document_ = nullptr;
}

void SelectedText::Lose()
{
    // An empty copy still counts as kept, so Bytes no longer reads the document.
    if (!kept_)
        kept_ = std::string();
}
