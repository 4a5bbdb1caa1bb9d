/*
 * Hands out the selected bytes from one of three places: a copy of its own, a block taken over
 * from an edit, or the document. Follow must see the edits one by one, because from_ and to_ fit
 * only the text as last followed; once there is a copy or a block, later edits no longer matter.
 */
#include "text/SelectedText.h"

#include <algorithm>

namespace text {

std::string SelectedText::Bytes() const
{
    if (kept_)
        return *kept_;
    if (block_)
        return std::string(block_->View().substr(size_t(blockAt_), size_t(to_ - from_)));
    return document_ ? document_->Range(from_, to_) : std::string();
}

void SelectedText::Follow(const TextChange& change)
{
    if (kept_ || block_ || !document_)
        return;
    const Position at = change.position;
    const Position removedEnd = at + change.removedLength;
    if (change.removedBlock && at <= from_ && to_ <= removedEnd) {
        block_ = change.removedBlock;
        blockAt_ = from_ - at;
        return;
    }
    // An insertion right at from_ counts as before the selection and one at to_ as after it, so
    // neither joins it.
    if (removedEnd <= from_) {
        // Before the selected text: it moves.
        from_ = FollowChange(from_, change);
        to_ = FollowChange(to_, change);
        return;
    }
    const Position shift = change.insertedLength - change.removedLength;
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
        // With 10..20 selected and 12..15 replaced by one byte, shift is -2: after 10..12 and the
        // removed bytes comes 13..18 of the new text.
        const Position after = std::max(from_, removedEnd) + shift;
        bytes += document_->Range(after, to_ + shift);
    }
    kept_ = std::move(bytes);
}

void SelectedText::Keep()
{
    if (!kept_ && !block_ && document_)
        kept_ = document_->Range(from_, to_);
    document_ = nullptr;
}

void SelectedText::Lose()
{
    if (!kept_ && !block_)
        kept_ = std::string();
}

} // namespace text
