#include "text/UndoHistory.h"

namespace text {
namespace {

// One character as typing or a backspace makes it: a byte, or a line break.
bool IsOneCharacter(std::string_view bytes) { return bytes.size() == 1 || bytes == "\r\n"; }

// A typed character that goes on a typing run; a tab starts one, a line break is a step alone.
bool GoesOnTyping(std::string_view bytes) { return bytes.size() == 1 && bytes != "\t"; }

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

void UndoHistory::Record(Step& step, const TextChange& change)
{
    step.edits.push_back({change.position, std::uint32_t(change.removedLength), std::uint32_t(change.insertedLength)});
    step.bytes.append(change.removed);
    step.bytes.append(change.inserted);
}

bool UndoHistory::JoinRun(const TextChange& change)
{
    if (steps_.empty())
        return false;
    Step& step = steps_.back();
    Edit& last = step.edits.back();
    const Position lastEnd = last.position + last.insertedLength;
    const bool typed = change.removedLength == 0 && GoesOnTyping(change.inserted);
    // In overwrite mode a typed character replaces one.
    const bool overtyped = change.removedLength == 1 && GoesOnTyping(change.inserted);
    const bool deleted = change.insertedLength == 0 && IsOneCharacter(change.removed);
    if (step.run == Run::Typing && (typed || overtyped) && change.position == lastEnd) {
        // The last edit's inserted bytes end the step's: what is overwritten goes before them.
        step.bytes.insert(step.bytes.size() - last.insertedLength, change.removed);
        last.removedLength += std::uint32_t(change.removedLength);
        step.bytes.append(change.inserted);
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
    if (undoing_)
        return;
    undone_.clear();
    if (groupDepth_ > 0) {
        if (!groupStarted_) {
            steps_.push_back({nextId_++, selection_, {}, {}, Run::None});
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
    steps_.push_back({nextId_++, selection_, {}, {}, run});
    Record(steps_.back(), change);
    selection_ = {change.position + change.insertedLength, change.position + change.insertedLength};
}

void UndoHistory::TextLoaded() { Clear(); }

Selection UndoHistory::Undo()
{
    Step step = std::move(steps_.back());
    steps_.pop_back();
    undoing_ = true;
    try {
        // From the last edit back, each one's bytes just before the next one's.
        size_t end = step.bytes.size();
        for (auto edit = step.edits.rbegin(); edit != step.edits.rend(); ++edit) {
            end -= edit->insertedLength + edit->removedLength;
            document_.Replace(edit->position, edit->position + edit->insertedLength,
                              std::string_view(step.bytes).substr(end, edit->removedLength));
        }
    } catch (...) {
        undoing_ = false;
        throw;
    }
    undoing_ = false;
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
    undoing_ = true;
    Position caret = 0;
    try {
        size_t at = 0;
        for (const Edit& edit : step.edits) {
            at += edit.removedLength;
            caret = document_.Replace(edit.position, edit.position + edit.removedLength,
                                      std::string_view(step.bytes).substr(at, edit.insertedLength));
            at += edit.insertedLength;
        }
    } catch (...) {
        undoing_ = false;
        throw;
    }
    undoing_ = false;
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
