/*
 * Remembers one range with its count and, asked again from the same start, counts only between the
 * old end and the new one; as an observer it shifts or drops the range when the text changes.
 */
#include "text/CharacterCounter.h"

#include "text/Characters.h"

namespace text {

CharacterCounter::CharacterCounter(TextDocument& document) : document_(document) { document_.AddObserver(this); }

CharacterCounter::~CharacterCounter() { document_.RemoveObserver(this); }

Position CharacterCounter::Count(Position from, Position to, CodePage page)
{
    if (!counted_ || from != from_ || page != page_ || to < from_) {
        counted_ = true;
        page_ = page;
        from_ = from;
        to_ = from;
        count_ = 0;
    }
    if (to >= to_)
        count_ += CountCharacters(document_, to_, to, page);
    else
        count_ -= CountCharacters(document_, to, to_, page);
    to_ = to;
    return count_;
}

void CharacterCounter::TextChanged(const TextChange& change)
{
    // An insertion exactly at to_ lies after the range.
    if (!counted_ || change.position >= to_)
        return;
    // With the range 100..150, five bytes inserted at 20 make it 105..155.
    if (change.position + change.removedLength <= from_) {
        const Position moved = change.insertedLength - change.removedLength;
        from_ += moved;
        to_ += moved;
        return;
    }
    counted_ = false;
}

} // namespace text
