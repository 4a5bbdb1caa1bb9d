#pragma once
// The editor's model without a window: the document, its undo history, a value per line (the
// view keeps each paragraph's alignment there) and the selection, with the edits a user makes
// at the selection and the caret's moves that need no layout. A view borrows a buffer: it
// hears of the text's changes as an observer of the document, and of the selection and the
// line values through its listener.
#include "text/CodePage.h"
#include "text/LineTags.h"
#include "text/TextDocument.h"
#include "text/UndoHistory.h"
#include "text/Words.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

class EditListener {
public:
    virtual ~EditListener() = default;
    // After every Select and every edit made here, also one that leaves the selection as it
    // was; not when the selection only moves with the text (the document's observers hear that).
    virtual void SelectionChanged() = 0;
    virtual void TagsChanged() = 0;
};

// The moves that need no layout. A character move without Shift from a selection goes to its
// start or end.
enum class CaretMove { CharLeft, CharRight, WordLeft, WordRight, TextStart, TextEnd };

// Where a view draws a caret whose position both ends a screen line and starts the next (a line
// wrapped inside a word): on the next, or, after End, at the end of the one before. Any other
// move or edit makes it the next again.
enum class Affinity { Next, Previous };

class EditBuffer : private TextObserver {
public:
    EditBuffer();
    ~EditBuffer() override;
    EditBuffer(const EditBuffer&) = delete;
    EditBuffer& operator=(const EditBuffer&) = delete;

    TextDocument& Document() { return document_; }
    const TextDocument& Document() const { return document_; }
    UndoHistory& History() { return history_; }
    const UndoHistory& History() const { return history_; }
    const LineTags& Tags() const { return tags_; }
    // What the bytes show and what typing makes of text: set by whoever loads the document,
    // before the load is told (a new document is UTF-8). Positions and moves keep to its
    // characters.
    CodePage Page() const { return page_; }
    void SetPage(CodePage page) { page_ = page; }
    // One at a time: the view that shows the buffer (nullptr: none).
    void SetListener(EditListener* listener) { listener_ = listener; }

    Selection Selected() const { return selection_; }
    Position SelectionStart() const { return std::min(selection_.anchor, selection_.caret); }
    Position SelectionEnd() const { return std::max(selection_.anchor, selection_.caret); }
    bool HasSelection() const { return selection_.anchor != selection_.caret; }
    // Both snapped to the text, at the start of the character they fall in.
    void Select(Position anchor, Position caret, Affinity affinity = Affinity::Next);
    Affinity CaretAffinity() const { return affinity_; }
    // Whole words or lines from the one first clicked to the one reached: the first stays
    // selected, the caret goes to the far edge of the one reached.
    void SelectUnits(Span first, Span reached);
    // pos's line with its line break (the last line: to the text's end).
    Span WholeLineAt(Position pos) const;
    std::string SelectedBytes() const;

    // from..to becomes bytes (one undo step, or a run's); the caret ends after them.
    void Replace(Position from, Position to, std::string_view bytes);
    void ReplaceSelection(std::string_view bytes) { Replace(SelectionStart(), SelectionEnd(), bytes); }
    // An edit made beside the selection (Replace All's, a journal's): the selection moves with
    // the text around it.
    void ReplaceBeside(Position from, Position to, std::string_view bytes);
    // Typing: in overwrite mode a caret with no selection types over as many characters after it,
    // up to its line's end. Over from..to: the text an input method replaces.
    void Type(std::string_view bytes, bool overwrite) { Type(SelectionStart(), SelectionEnd(), bytes, overwrite); }
    void Type(Position from, Position to, std::string_view bytes, bool overwrite);
    // Backspace, Delete and their word forms: the selection, or from the caret to where move
    // takes it.
    void Delete(CaretMove move);
    // False, changing nothing, when there is nothing to undo (to redo).
    bool Undo();
    bool Redo();

    // Where move takes the caret; extend: the selection grows (Shift).
    Position CaretTarget(CaretMove move, bool extend) const;

    // The value of pos's line; every line the selection touches gets value.
    std::uint8_t TagAt(Position pos) const { return tags_.At(document_.LineOf(pos)); }
    void TagSelectedLines(std::uint8_t value);

private:
    void TextChanged(const TextChange& change) override;
    void TextLoaded() override;
    void Report();

    TextDocument document_;
    UndoHistory history_{document_};
    LineTags tags_{document_};
    Selection selection_;
    Affinity affinity_ = Affinity::Next;
    CodePage page_ = CodePage::Utf8;
    EditListener* listener_ = nullptr;
};

} // namespace text
