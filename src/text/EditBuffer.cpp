/*
 * Carries out typing and deleting as a replacement of one range in the document, and passes the
 * selection that results through Select. While the text changes, this class hears of it as an
 * observer and moves selection_ along; Select then snaps both ends to characters, gives them to
 * the history and tells the listener. CaretTarget only computes a position, which Delete uses as
 * the other end of its range.
 */
#include "text/EditBuffer.h"

#include "text/Characters.h"
#include "text/Words.h"

#include <algorithm>

namespace text {

// Heard after the history and the line tags, which were added first.
EditBuffer::EditBuffer() { document_.AddObserver(this); }

EditBuffer::~EditBuffer() { document_.RemoveObserver(this); }

void EditBuffer::Report()
{
    if (listener_)
        listener_->SelectionChanged();
}

void EditBuffer::Select(Position anchor, Position caret, Affinity affinity)
{
    selection_ = {CharacterStart(document_, anchor, page_), CharacterStart(document_, caret, page_)};
    affinity_ = affinity;
    history_.SetSelection(selection_);
    // Last, so that a listener asking for the selection or the affinity gets the new ones.
    Report();
}

void EditBuffer::SelectUnits(Span first, Span reached)
{
    if (reached.start < first.start)
        Select(first.end, reached.start);
    else
        Select(first.start, std::max(first.end, reached.end));
}

Span EditBuffer::WholeLineAt(Position pos) const
{
    const Position line = document_.LineOf(pos);
    return {document_.LineStart(line),
            line + 1 < document_.LineCount() ? document_.LineStart(line + 1) : document_.Length()};
}

std::string EditBuffer::SelectedBytes() const { return document_.Range(SelectionStart(), SelectionEnd()); }

void EditBuffer::Replace(Position from, Position to, std::string_view bytes)
{
    const Position end = document_.Replace(from, to, bytes);
    Select(end, end);
}

void EditBuffer::ReplaceBeside(Position from, Position to, std::string_view bytes)
{
    document_.Replace(from, to, bytes);
    // TextChanged has already moved both ends; this snaps them again and reports them.
    Select(selection_.anchor, selection_.caret);
}

void EditBuffer::Type(Position from, Position to, std::string_view bytes, bool overwrite)
{
    if (overwrite && from == to) {
        const Position lineEnd = document_.LineEnd(document_.LineOf(from));
        // As many characters as typed; in Windows-1252 every byte is one.
        const std::size_t typed = page_ == CodePage::Utf8 ? CountCharacters(bytes, page_) : bytes.size();
        // Stops at the line's end, so the line break is kept: three characters typed with two left
        // on the line replace those two, and the line grows by one.
        for (std::size_t n = typed; n > 0 && to < lineEnd; --n)
            to = NextCharacter(document_, to, page_);
    }
    Replace(from, to, bytes);
}

void EditBuffer::Delete(CaretMove move)
{
    if (HasSelection())
        return ReplaceSelection({});
    const Position to = CaretTarget(move, true);
    // The target may lie on either side of the caret, and Replace takes its range in order.
    Replace(std::min(to, selection_.caret), std::max(to, selection_.caret), {});
}

bool EditBuffer::Undo()
{
    if (!history_.CanUndo())
        return false;
    const Selection restored = history_.Undo();
    // Selected after the text has changed, so it overrides where TextChanged left the selection.
    Select(restored.anchor, restored.caret);
    return true;
}

bool EditBuffer::Redo()
{
    if (!history_.CanRedo())
        return false;
    const Selection redone = history_.Redo();
    Select(redone.anchor, redone.caret);
    return true;
}

Position EditBuffer::CaretTarget(CaretMove move, bool extend) const
{
    const Position caret = selection_.caret;
    // Applies to the character moves only; a word move starts from the caret even when there is a
    // selection.
    const bool collapse = !extend && HasSelection();
    switch (move) {
    case CaretMove::CharLeft:
        return collapse ? SelectionStart() : CharLeftOf(document_, caret, page_);
    case CaretMove::CharRight:
        return collapse ? SelectionEnd() : CharRightOf(document_, caret, page_);
    case CaretMove::WordLeft:
        return WordLeftOf(document_, caret, page_);
    case CaretMove::WordRight:
        return WordRightOf(document_, caret, page_);
    case CaretMove::TextStart:
        return 0;
    case CaretMove::TextEnd:
        return document_.Length();
    }
    return caret;
}

void EditBuffer::TagSelectedLines(std::uint8_t value)
{
    // A selection that ends at the very start of a line touches that line too.
    tags_.Set(document_.LineOf(SelectionStart()), document_.LineOf(SelectionEnd()), value);
    if (listener_)
        listener_->TagsChanged();
}

// Does not report: the edits made here do so through Select once the text is in place.
void EditBuffer::TextChanged(const TextChange& change)
{
    selection_ = {FollowChange(selection_.anchor, change), FollowChange(selection_.caret, change)};
    affinity_ = Affinity::Next;
}

void EditBuffer::TextLoaded()
{
    // The code page is left alone, since it is set before the load is told.
    selection_ = {};
    affinity_ = Affinity::Next;
    history_.SetSelection(selection_);
}

} // namespace text
