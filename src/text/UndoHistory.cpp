#include "text/UndoHistory.h"

#include "text/ByteDelta.h"

namespace text {
namespace {

// One character as typing or a backspace makes it: a byte, or a line break.
bool IsOneCharacter(std::string_view bytes) { return bytes.size() == 1 || bytes == "\r\n"; }

// A typed character that goes on a typing run; a tab starts one, a line break is a step alone.
bool GoesOnTyping(std::string_view bytes) { return bytes.size() == 1 && bytes != "\t"; }

// An edit this large both ways (a piece of a Replace All) keeps a delta when the two are alike.
constexpr size_t kDeltaFrom = 16 * 1024;

template <class Entries>
bool LastIs(const Entries& entries, size_t edit)
{
    return !entries.empty() && entries.back().first == edit;
}

} // namespace

UndoHistory::UndoHistory(TextDocument& document) : document_(document) { document_.AddObserver(this); }

UndoHistory::~UndoHistory() { document_.RemoveObserver(this); }

void UndoHistory::SetSelection(Selection selection)
{
    if (!steps_.empty() && steps_.back().run != Run::None && !(selection == selection_))
        steps_.back().run = Run::None;
    selection_ = selection;
}

void UndoHistory::BeginGroup()
{
    if (groupDepth_++ == 0)
        groupStarted_ = false;
}

void UndoHistory::EndGroup()
{
    if (groupDepth_ > 0)
        --groupDepth_;
}

void UndoHistory::Keep(Step& step, size_t edit, const TextChange& change)
{
    if (change.removedBlock) {
        step.blocks.emplace_back(edit, change.removedBlock);
        return;
    }
    if (change.removed.size() >= kDeltaFrom && change.inserted.size() >= kDeltaFrom) {
        if (auto delta = delta::Encode(change.removed, change.inserted)) {
            step.deltas.emplace_back(edit, std::move(*delta));
            return;
        }
    }
    step.bytes.append(change.removed);
}

std::string UndoHistory::FromDelta(const std::string& delta, Position from, Position to, Position length) const
{
    std::string scratch;
    const std::string_view base = document_.Read(from, to, scratch);
    std::string bytes(size_t(length), '\0');
    delta::Decode(delta, base, bytes.data());
    return bytes;
}

void UndoHistory::Record(Step& step, const TextChange& change)
{
    step.edits.push_back({change.position, std::uint32_t(change.removedLength), std::uint32_t(change.insertedLength)});
    Keep(step, step.edits.size() - 1, change);
}

bool UndoHistory::JoinRun(const TextChange& change)
{
    if (steps_.empty())
        return false;
    Step& step = steps_.back();
    Edit& last = step.edits.back();
    // A run handed over by the document, or kept as a delta, stays as it is.
    if (LastIs(step.blocks, step.edits.size() - 1) || LastIs(step.deltas, step.edits.size() - 1))
        return false;
    const Position lastEnd = last.position + last.insertedLength;
    const bool typed = change.removedLength == 0 && GoesOnTyping(change.inserted);
    // In overwrite mode a typed character replaces one.
    const bool overtyped = change.removedLength == 1 && GoesOnTyping(change.inserted);
    const bool deleted = change.insertedLength == 0 && IsOneCharacter(change.removed);
    if (step.run == Run::Typing && (typed || overtyped) && change.position == lastEnd) {
        // The last edit's removed bytes end the step's: what is overwritten goes after them.
        step.bytes.append(change.removed);
        last.removedLength += std::uint32_t(change.removedLength);
        last.insertedLength += std::uint32_t(change.insertedLength);
    } else if (step.run == Run::Backspace && deleted && last.insertedLength == 0 &&
               change.position + change.removedLength == last.position) {
        // The last edit's bytes end the step's: what a backspace takes goes before them.
        step.bytes.insert(step.bytes.size() - last.removedLength, change.removed);
        last.removedLength += std::uint32_t(change.removedLength);
        last.position = change.position;
    } else if (step.run == Run::Delete && deleted && last.insertedLength == 0 && change.position == last.position) {
        step.bytes.append(change.removed);
        last.removedLength += std::uint32_t(change.removedLength);
    } else {
        return false;
    }
    return true;
}

void UndoHistory::TextChanged(const TextChange& change)
{
    if (undoing_) {
        Keep(*taken_, takenEdit_, change);
        return;
    }
    undone_.clear();
    if (groupDepth_ > 0) {
        if (!groupStarted_) {
            steps_.push_back({nextId_++, selection_, {}, {}, {}, {}, Run::None});
            groupStarted_ = true;
        }
        Record(steps_.back(), change);
        return;
    }
    if (JoinRun(change)) {
        selection_ = {change.position + change.insertedLength, change.position + change.insertedLength};
        return;
    }
    // A new step; whether a run may go on from it depends on its first edit and on where the
    // caret stood: before the removed character for a delete, after it for a backspace.
    const bool collapsed = selection_.anchor == selection_.caret;
    Run run = Run::None;
    if (change.insertedLength == 1)
        run = Run::Typing;
    else if (change.insertedLength == 0 && IsOneCharacter(change.removed) && collapsed)
        run = selection_.caret == change.position                          ? Run::Delete
              : selection_.caret == change.position + change.removedLength ? Run::Backspace
                                                                           : Run::None;
    steps_.push_back({nextId_++, selection_, {}, {}, {}, {}, run});
    Record(steps_.back(), change);
    selection_ = {change.position + change.insertedLength, change.position + change.insertedLength};
}

void UndoHistory::TextLoaded() { Clear(); }

Selection UndoHistory::Undo()
{
    Step step = std::move(steps_.back());
    steps_.pop_back();
    // What the undo takes out of the document: the edits' inserted bytes, the last edit's first.
    Step taken;
    undoing_ = true;
    taken_ = &taken;
    try {
        size_t end = step.bytes.size();
        for (size_t i = step.edits.size(); i-- > 0;) {
            const Edit& edit = step.edits[i];
            const Position from = edit.position;
            const Position to = from + edit.insertedLength;
            takenEdit_ = i;
            if (LastIs(step.blocks, i)) {
                SharedBytes block = std::move(step.blocks.back().second);
                step.blocks.pop_back();
                document_.PutBack(from, to, std::move(block));
            } else if (LastIs(step.deltas, i)) {
                const std::string removed = FromDelta(step.deltas.back().second, from, to, edit.removedLength);
                step.deltas.pop_back();
                document_.Replace(from, to, removed);
            } else {
                end -= edit.removedLength;
                document_.Replace(from, to, std::string_view(step.bytes).substr(end, edit.removedLength));
            }
        }
    } catch (...) {
        undoing_ = false;
        throw;
    }
    undoing_ = false;
    // Edit after edit again.
    step.bytes.clear();
    step.bytes.shrink_to_fit();
    size_t end = taken.bytes.size();
    auto block = taken.blocks.rbegin();
    auto delta = taken.deltas.rbegin();
    for (size_t i = 0; i < step.edits.size(); ++i) {
        if (block != taken.blocks.rend() && block->first == i) {
            step.blocks.push_back(std::move(*block++));
        } else if (delta != taken.deltas.rend() && delta->first == i) {
            step.deltas.push_back(std::move(*delta++));
        } else {
            end -= step.edits[i].insertedLength;
            step.bytes.append(taken.bytes, end, step.edits[i].insertedLength);
        }
    }
    groupStarted_ = false;
    // What is typed next is a step of its own.
    if (!steps_.empty())
        steps_.back().run = Run::None;
    selection_ = step.before;
    const Selection before = step.before;
    undone_.push_back(std::move(step));
    return before;
}

Selection UndoHistory::Redo()
{
    Step step = std::move(undone_.back());
    undone_.pop_back();
    // What the redo takes out of the document: the edits' removed bytes, edit after edit.
    Step taken;
    undoing_ = true;
    taken_ = &taken;
    Position caret = 0;
    try {
        size_t at = 0;
        size_t block = 0;
        size_t delta = 0;
        for (size_t i = 0; i < step.edits.size(); ++i) {
            const Edit& edit = step.edits[i];
            const Position from = edit.position;
            const Position to = from + edit.removedLength;
            takenEdit_ = i;
            if (block < step.blocks.size() && step.blocks[block].first == i) {
                caret = document_.PutBack(from, to, std::move(step.blocks[block++].second));
            } else if (delta < step.deltas.size() && step.deltas[delta].first == i) {
                const std::string inserted = FromDelta(step.deltas[delta].second, from, to, edit.insertedLength);
                step.deltas[delta++].second.clear();
                caret = document_.Replace(from, to, inserted);
            } else {
                caret = document_.Replace(from, to, std::string_view(step.bytes).substr(at, edit.insertedLength));
                at += edit.insertedLength;
            }
        }
    } catch (...) {
        undoing_ = false;
        throw;
    }
    undoing_ = false;
    step.bytes = std::move(taken.bytes);
    step.blocks = std::move(taken.blocks);
    step.deltas = std::move(taken.deltas);
    groupStarted_ = false;
    step.run = Run::None;
    steps_.push_back(std::move(step));
    selection_ = {caret, caret};
    return selection_;
}

void UndoHistory::Clear()
{
    steps_.clear();
    undone_.clear();
    savedId_ = 0;
    groupStarted_ = false;
}

bool UndoHistory::Modified() const { return TopId() != savedId_; }

void UndoHistory::SetSavePoint()
{
    if (!steps_.empty())
        steps_.back().run = Run::None;
    savedId_ = TopId();
}

void UndoHistory::MarkModified() { savedId_ = ~std::uint64_t(0); }

} // namespace text
