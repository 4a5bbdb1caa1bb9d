#pragma once
// Undo for a document, in steps as an edit control makes them: a run of typed characters, a
// run of backspaces (or of deletes) at one place, and each other edit, is one step; so are all
// the edits between BeginGroup and EndGroup. Undoing a step restores the text and the
// selection as they were before it. Undone steps can be redone until the next edit.
#include "text/TextDocument.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace text {

struct Selection {
    Position anchor = 0;
    Position caret = 0;
    bool operator==(const Selection&) const = default;
};

class UndoHistory : public TextObserver {
public:
    // Records every edit of document from now on.
    explicit UndoHistory(TextDocument& document);
    ~UndoHistory() override;

    // The view reports every change of the selection; each step keeps the one current at its
    // first edit. A caret that moves away from the end of a typing run ends the run.
    void SetSelection(Selection selection);

    // Nestable; the edits of the outermost group form one step, which never joins a run.
    void BeginGroup();
    void EndGroup();

    bool CanUndo() const { return !steps_.empty(); }
    // Undoes the last step; returns the selection to restore. Only when CanUndo().
    Selection Undo();
    bool CanRedo() const { return !undone_.empty(); }
    // Makes the last undone step again; returns the selection to show, a caret after its last
    // edit. Only when CanRedo().
    Selection Redo();
    void Clear();

    // Unmodified exactly when the history is back at the save point.
    bool Modified() const;
    void SetSavePoint();
    // Modified with no way back by undo (a save point that no step reaches).
    void MarkModified();

    void TextChanged(const TextChange& change) override;
    void TextLoaded() override;

private:
    enum class Run { None, Typing, Backspace, Delete };
    // Small, so that the million edits of a Replace All take little more than their bytes.
    struct Edit {
        Position position = 0;
        std::uint32_t removedLength = 0;
        std::uint32_t insertedLength = 0;
    };
    // Only the bytes that are not in the document are kept: a step to undo holds what its edits
    // removed, an undone one what they inserted.
    struct Step {
        std::uint64_t id = 0;
        Selection before;
        std::vector<Edit> edits;
        // Those bytes, edit after edit, but for the large runs the document handed over.
        std::string bytes;
        // The edits' indexes with those runs, in order.
        std::vector<std::pair<size_t, SharedBytes>> blocks;
        // And those with a delta from the bytes in the document (ByteDelta.h), in order.
        std::vector<std::pair<size_t, std::string>> deltas;
        Run run = Run::None;
    };

    // The bytes an edit removed, added to the step as its edit number `edit`.
    static void Keep(Step& step, size_t edit, const TextChange& change);
    // The edit's bytes, for from..to of the document, made from its delta.
    std::string FromDelta(const std::string& delta, Position from, Position to, Position length) const;
    static void Record(Step& step, const TextChange& change);
    bool JoinRun(const TextChange& change);
    std::uint64_t TopId() const { return steps_.empty() ? 0 : steps_.back().id; }

    TextDocument& document_;
    std::vector<Step> steps_;
    // The undone steps, the last undone last.
    std::vector<Step> undone_;
    Selection selection_;
    int groupDepth_ = 0;
    bool groupStarted_ = false;
    bool undoing_ = false;
    // While undoing or redoing: where what the document removes goes.
    Step* taken_ = nullptr;
    size_t takenEdit_ = 0;
    // Step ids are never reused, so a save point stays unreachable once its step is undone.
    std::uint64_t nextId_ = 1;
    std::uint64_t savedId_ = 0;
};

} // namespace text
