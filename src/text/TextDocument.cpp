/*
 * Stores the text in a gap buffer beside an array of line starts, and carries every edit through
 * both. Replace and PutBack meet in ReplaceWith, which settles the range, lets snapshots that
 * cannot follow copy the text, changes the bytes in place or through Rebuild, then updates line
 * starts, snapshots, revision and observers, in that order. Line starts are corrected lazily:
 * those after stepLine_ still lack stepDelta_, so they are read through StoredLineStart. Snapshots
 * borrow the live buffer and undo their recorded changes in it while they are searched or copied.
 */
#include "text/TextDocument.h"

#include "text/LineBreaks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

namespace text {
namespace {

// Spare room after a load or a growth of the buffer: pages of it that are never written cost
// no memory.
constexpr Position kMinGap = 64 * 1024;

// The 64 KiB minimum holds up to a length of 1 MiB; beyond that the room grows with the text, so a
// 160 MiB text gets 10 MiB.
Position GapFor(Position length) { return std::max(kMinGap, length / 16); }

// What a snapshot keeps of the changes made since it was taken, before it copies the text.
constexpr Position kSnapshotBytes = 1 << 20;
// A search of a snapshot swaps each of its changes out and in again, so their number is bounded as
// well as their bytes.
constexpr size_t kSnapshotChanges = 4096;

// Removed runs from this size on are handed over, not copied, when they are the larger part.
constexpr Position kHandOver = 1 << 20;

std::unique_ptr<char, void (*)(void*)> Allocate(Position capacity)
{
    // At least one byte is asked for, since malloc(0) may return null without having failed.
    char* data = static_cast<char*>(std::malloc(size_t(std::max<Position>(capacity, 1))));
    if (!data)
        throw std::bad_alloc();
    return {data, std::free};
}

void CheckLength(Position length)
{
    if (length > kMaxDocumentBytes)
        throw std::length_error("The text is too long: the editor holds at most " + std::to_string(kMaxDocumentBytes) +
                                " characters");
}

bool HasLineBreak(std::string_view bytes)
{
    return std::memchr(bytes.data(), '\n', bytes.size()) || std::memchr(bytes.data(), '\r', bytes.size());
}

} // namespace

ByteBlock::~ByteBlock() { std::free(data_); }

// After this the destructor frees null, which does nothing, so the block has exactly one owner.
char* ByteBlock::Release()
{
    size_ = 0;
    return std::exchange(data_, nullptr);
}

Position FollowChange(Position pos, const TextChange& change)
{
    // If 10..15 is replaced by 3 bytes, 15 goes to 13, 12 falls back to 10 and 4 stays.
    if (pos >= change.position + change.removedLength)
        return pos + change.insertedLength - change.removedLength;
    return std::min(pos, change.position);
}

// The whole buffer is gap at first, and the single line start 0 stands for the empty first line;
// lineStarts_ is never empty.
TextDocument::TextDocument() : data_(Allocate(kMinGap)), capacity_(kMinGap), gapEnd_(kMinGap), lineStarts_{0} {}

TextDocument::~TextDocument()
{
    // Snapshots can outlive the document. Cutting their pointer keeps them from reading the freed
    // buffer, and as their copy_ is still empty they become empty texts.
    following_.push_back(snapshot_);
    for (const auto& held : following_)
        if (const auto snapshot = held.lock()) {
            snapshot->document_ = nullptr;
            snapshot->changes_.clear();
        }
}

void TextDocument::Load(std::string_view bytes)
{
    LoadFrom(Position(bytes.size()), [&](char* out) { std::memcpy(out, bytes.data(), bytes.size()); });
}

void TextDocument::LoadFrom(Position size, const std::function<void(char* out)>& fill)
{
    // Up to KeepSnapshots only local variables change, so a text that is too long, a failed
    // allocation or a throwing fill leaves the document untouched.
    CheckLength(size);
    Position capacity = size + GapFor(size);
    auto data = Allocate(capacity);
    fill(data.get());
    // The line starts of a file with CR LF breaks only, as most are, come from this one scan.
    std::vector<std::uint32_t> starts;
    const size_t pairs = detail::FindLineStarts(data.get(), size_t(size), starts);
    // Each lone LF or lone CR grows by one byte. "a LF b CR LF c CR d" has two LFs, one of them in
    // a pair, and one lone CR: added is 2, and 8 bytes become 10.
    const size_t added = (starts.size() - 1 - pairs) + detail::CountLoneCRs(data.get(), size_t(size), pairs);
    CheckLength(size + Position(added));
    if (size + Position(added) > capacity) {
        capacity = size + Position(added) + GapFor(size);
        char* grown = static_cast<char*>(std::realloc(data.get(), size_t(capacity)));
        if (!grown)
            throw std::bad_alloc();
        // realloc has already disposed of the old block, so the pointer is released, not freed a
        // second time. Had it failed, data would still own the old block.
        data.release();
        data.reset(grown);
    }
    const Position length = Position(detail::ExpandLoneBreaks(data.get(), size_t(size), added));
    // Expanding the breaks moved the bytes behind them, so the starts found by the first scan no
    // longer fit.
    if (added > 0)
        detail::FindLineStarts(data.get(), size_t(length), starts);

    // This has to come before the buffers are exchanged: snapshots still read the old text from
    // data_.
    KeepSnapshots();
    data_ = std::move(data);
    capacity_ = capacity;
    gapStart_ = length;
    gapEnd_ = capacity;
    lineStarts_ = std::move(starts);
    stepLine_ = 0;
    stepDelta_ = 0;
    ++revision_;
    TellObservers([](TextObserver& observer) { observer.TextLoaded(); });
}

Position TextDocument::Length() const { return capacity_ - GapLength(); }

Position TextDocument::LineCount() const { return Position(lineStarts_.size()); }

Position TextDocument::StoredLineStart(Position line) const
{
    const std::uint32_t stored = lineStarts_[size_t(line)];
    // The 32-bit sum wraps on purpose: a shift of -2 is stored as 0xFFFFFFFE, and 100 plus that
    // gives 98.
    return line > stepLine_ ? Position(std::uint32_t(stored + stepDelta_)) : Position(stored);
}

Position TextDocument::LineStart(Position line) const
{
    return StoredLineStart(std::clamp<Position>(line, 0, LineCount() - 1));
}

Position TextDocument::LineEnd(Position line) const
{
    line = std::clamp<Position>(line, 0, LineCount() - 1);
    // Each line but the last ends in CR LF, hence the 2; the last one has no break and runs to the
    // end of the text.
    return line + 1 < LineCount() ? StoredLineStart(line + 1) - 2 : Length();
}

Position TextDocument::LineOf(Position pos) const
{
    // The last line starting at or before pos.
    Position low = 0;
    Position high = LineCount() - 1;
    while (low < high) {
        // Rounding up makes low = mid progress: with low 3 and high 4, rounding down would give 3
        // again and never end.
        const Position mid = low + (high - low + 1) / 2;
        if (StoredLineStart(mid) <= pos)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

// There is no range check: pos must lie in 0..Length() - 1, so callers test against Length()
// first.
char TextDocument::At(Position pos) const { return data_.get()[pos < gapStart_ ? pos : pos + GapLength()]; }

std::string_view TextDocument::Read(Position from, Position to, std::string& scratch) const
{
    from = std::clamp<Position>(from, 0, Length());
    to = std::clamp<Position>(to, from, Length());
    const char* data = data_.get();
    // A range wholly before or after the gap is viewed in place; only one that straddles it is
    // joined in scratch.
    if (to <= gapStart_)
        return {data + from, size_t(to - from)};
    if (from >= gapStart_)
        return {data + from + GapLength(), size_t(to - from)};
    scratch.assign(data + from, size_t(gapStart_ - from));
    scratch.append(data + gapEnd_, size_t(to - gapStart_));
    return scratch;
}

std::string TextDocument::Range(Position from, Position to) const
{
    std::string scratch;
    const std::string_view bytes = Read(from, to, scratch);
    // When Read already built the bytes in scratch they are moved out rather than copied a second
    // time.
    return bytes.data() == scratch.data() ? std::move(scratch) : std::string(bytes);
}

std::string TextDocument::Text() const { return Range(0, Length()); }

std::string_view TextDocument::Contiguous()
{
    MoveGap(Length());
    return {data_.get(), size_t(Length())};
}

std::shared_ptr<const TextSnapshot> TextDocument::Snapshot()
{
    // One that is still held is of this text: every change moves it to following_.
    std::shared_ptr<TextSnapshot> snapshot = snapshot_.lock();
    if (!snapshot) {
        snapshot = std::make_shared<TextSnapshot>();
        snapshot->document_ = this;
        snapshot->length_ = Length();
        snapshot_ = snapshot;
    }
    return snapshot;
}

void TextDocument::CopyInto(TextSnapshot& snapshot)
{
    // The buffer is turned back, copied and turned forward again. Clearing document_ then marks
    // copy_ as the source from now on, and the snapshot needs no further changes.
    TurnBack(snapshot.changes_);
    snapshot.copy_ = Text();
    TurnForward(snapshot.changes_);
    snapshot.changes_.clear();
    snapshot.document_ = nullptr;
}

void TextDocument::KeepSnapshots()
{
    // Sizes this large exceed any snapshot's allowance, so FollowingSnapshots makes each one still
    // held copy the text.
    for (const auto& snapshot : FollowingSnapshots(kMaxDocumentBytes, kMaxDocumentBytes))
        CopyInto(*snapshot);
}

std::vector<std::shared_ptr<TextSnapshot>> TextDocument::FollowingSnapshots(Position removed, Position inserted)
{
    // The current snapshot joins the older ones because the text is about to change. This must run
    // before the edit, as a copy made here needs the old bytes. With 1,000,000 bytes already
    // recorded, removing 40,000 and inserting 10,000 passes 1,048,576, so that snapshot copies and
    // leaves the list.
    following_.push_back(std::exchange(snapshot_, {}));
    std::vector<std::shared_ptr<TextSnapshot>> following;
    std::erase_if(following_, [&](const std::weak_ptr<TextSnapshot>& held) {
        const auto snapshot = held.lock();
        if (!snapshot)
            return true;
        if (snapshot->changedBytes_ + removed + inserted <= kSnapshotBytes &&
            snapshot->changes_.size() < kSnapshotChanges) {
            following.push_back(snapshot);
            return false;
        }
        CopyInto(*snapshot);
        return true;
    });
    return following;
}

void TextDocument::KeepChange(const std::vector<std::shared_ptr<TextSnapshot>>& following, Position from,
                              Position inserted, std::string_view removed)
{
    for (const auto& snapshot : following) {
        snapshot->changedBytes_ += inserted + Position(removed.size());
        auto& changes = snapshot->changes_;
        // Typing: one change for the run.
        if (removed.empty() && !changes.empty() && changes.back().position + changes.back().length == from)
            changes.back().length += inserted;
        else
            changes.push_back({from, inserted, std::string(removed)});
    }
}

void TextDocument::Swap(TextSnapshot::Change& change)
{
    // Exchanges the bytes in the document with those in the change, which then describes the way
    // back: {10, 3, "ab"} over "xyz" becomes {10, 2, "xyz"}. Line starts, revision and observers
    // are left alone, so lines must not be asked for until the document is turned forward again.
    std::string now = Range(change.position, change.position + change.length);
    ReserveGap(Position(change.bytes.size()) - change.length);
    ReplaceBytes(change.position, change.position + change.length, change.bytes);
    change.length = Position(change.bytes.size());
    change.bytes = std::move(now);
}

void TextDocument::TurnBack(std::vector<TextSnapshot::Change>& changes)
{
    // Newest first: each position is right only in the text as it stood just after that change.
    // TurnForward goes the opposite way for the same reason.
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        Swap(*change);
}

void TextDocument::TurnForward(std::vector<TextSnapshot::Change>& changes)
{
    for (TextSnapshot::Change& change : changes)
        Swap(change);
}

Position TextDocument::FindAsItStood(const TextSnapshot& snapshot, Position from, std::string_view pattern,
                                     bool matchCase)
{
    if (snapshot.changes_.empty())
        return Find(from, pattern, matchCase);
    TurnBack(snapshot.changes_);
    Position at = kNotFound;
    // A search that throws must not leave the document in its old state, so it is turned forward
    // on both ways out.
    try {
        at = Find(from, pattern, matchCase);
    } catch (...) {
        TurnForward(snapshot.changes_);
        throw;
    }
    TurnForward(snapshot.changes_);
    return at;
}

// While the text is borrowed, the document's own length may have moved on, so the length noted at
// the start counts.
Position TextSnapshot::Length() const { return document_ ? length_ : Position(copy_.size()); }

Position TextDocument::Snap(Position pos) const
{
    pos = std::clamp<Position>(pos, 0, Length());
    // In "a CR LF b", 2 lies between CR and LF and becomes 1. The end of the text is excluded
    // because At cannot read there.
    return pos > 0 && pos < Length() && At(pos) == '\n' ? pos - 1 : pos;
}

void TextDocument::MoveGap(Position to)
{
    char* data = data_.get();
    // Only the bytes between the old and new place move. With the gap at 100..150 and to = 70,
    // bytes 70..100 go to 120..150 and the gap becomes 70..120. The ranges can overlap, hence
    // memmove.
    if (to < gapStart_) {
        const Position moved = gapStart_ - to;
        std::memmove(data + gapEnd_ - moved, data + to, size_t(moved));
        gapStart_ -= moved;
        gapEnd_ -= moved;
    } else if (to > gapStart_) {
        const Position moved = to - gapStart_;
        std::memmove(data + gapStart_, data + gapEnd_, size_t(moved));
        gapStart_ += moved;
        gapEnd_ += moved;
    }
}

void TextDocument::ReserveGap(Position length)
{
    // length is negative when an edit shrinks the text, and then nothing is done.
    if (GapLength() >= length)
        return;
    const Position after = capacity_ - gapEnd_;
    const Position capacity = Length() + length + GapFor(Length());
    // realloc can grow a large block by remapping its pages instead of copying them.
    char* grown = static_cast<char*>(std::realloc(data_.get(), size_t(capacity)));
    if (!grown)
        throw std::bad_alloc();
    data_.release();
    data_.reset(grown);
    // realloc kept the bytes at their old offsets; the part after the gap has to move to the new
    // end, which widens the gap by the room gained.
    std::memmove(grown + capacity - after, grown + gapEnd_, size_t(after));
    gapEnd_ = capacity - after;
    capacity_ = capacity;
}

void TextDocument::MoveStep(Position line)
{
    const Position count = LineCount();
    // Entries that come to lie before the step receive the delta, and those that fall behind it
    // give it back. With the step at 2 and a delta of 5, moving to 4 adds 5 to entries 3 and 4,
    // while moving to 1 subtracts 5 from entry 2.
    if (stepDelta_ != 0) {
        if (line > stepLine_) {
            for (Position i = stepLine_ + 1; i <= std::min(line, count - 1); ++i)
                lineStarts_[size_t(i)] += stepDelta_;
        } else {
            for (Position i = line + 1; i <= std::min(stepLine_, count - 1); ++i)
                lineStarts_[size_t(i)] -= stepDelta_;
        }
    }
    stepLine_ = line;
    // No entry is left after the step, so the delta would apply to nothing but lines added later.
    if (stepLine_ >= count - 1)
        stepDelta_ = 0;
}

void TextDocument::WidenToBreaks(Position& from, Position& to) const
{
    const Position length = Length();
    from = std::clamp<Position>(from, 0, length);
    to = std::clamp<Position>(to, 0, length);
    if (from > to)
        std::swap(from, to);
    if (from == to) {
        // An empty range is snapped as one point; widening it would turn an insertion inside a
        // break into the removal of that break. In "a CR LF b", 2..2 becomes 1..1, but 2..3
        // becomes 1..3.
        from = to = Snap(from);
    } else {
        from = Snap(from);
        if (to < length && At(to) == '\n')
            ++to;
    }
}

void TextDocument::ReplaceLineStarts(TextChange& change, std::string_view bytes)
{
    // The starts within from+1..to go, those of the inserted text come, and the lines after
    // shift by the difference.
    const Position from = change.position;
    const Position to = from + change.removedLength;
    // The bytes have already changed, but lineStarts_ has not, so from and to are looked up in the
    // old numbering. This must finish before the step moves on.
    const Position first = LineOf(from);
    // Most edits lie within one line: no second search for it.
    const Position last = first + 1 < LineCount() && to < StoredLineStart(first + 1) ? first : LineOf(to);
    MoveStep(first);
    stepDelta_ += std::uint32_t(change.insertedLength - change.removedLength);
    std::vector<std::uint32_t> starts;
    // New entries lie after the step, so they are stored without the delta that reading adds.
    // Inserting "x CR LF y" at 10 makes the delta 4 if it was 0: the new line starts at 13 and is
    // stored as 9.
    for (const char* at = bytes.data();
         (at = static_cast<const char*>(std::memchr(at, '\n', bytes.size() - size_t(at - bytes.data())))); ++at)
        starts.push_back(std::uint32_t(from + (at + 1 - bytes.data())) - stepDelta_);
    const auto begin = lineStarts_.begin() + first + 1;
    // Entries are overwritten as far as both counts reach, so the array shifts only by the
    // difference: three breaks replaced by one overwrite one entry and erase two.
    const Position kept = std::min<Position>(last - first, Position(starts.size()));
    std::copy(starts.begin(), starts.begin() + kept, begin);
    if (last - first > kept)
        lineStarts_.erase(begin + kept, begin + (last - first));
    else
        lineStarts_.insert(begin + kept, starts.begin() + kept, starts.end());
    if (stepLine_ >= LineCount() - 1)
        stepDelta_ = 0;
    change.line = first;
    change.removedLines = last - first;
    change.insertedLines = Position(starts.size());
}

void TextDocument::ReplaceBytes(Position from, Position to, std::string_view bytes)
{
    MoveGap(from);
    // Removing bytes merely widens the gap over them. The caller must have reserved enough room,
    // since the copy does not check it.
    gapEnd_ += to - from;
    std::memcpy(data_.get() + gapStart_, bytes.data(), bytes.size());
    gapStart_ += Position(bytes.size());
}

Position TextDocument::Replace(Position from, Position to, std::string_view bytes)
{
    return ReplaceWith(from, to, bytes, nullptr);
}

Position TextDocument::PutBack(Position from, Position to, SharedBytes bytes)
{
    // The block must not be null. A caller that moves its reference in leaves this one as the sole
    // holder, which ReplaceWith requires before it takes the block over.
    const std::string_view view = bytes->View();
    return ReplaceWith(from, to, view, &bytes);
}

void TextDocument::CopyOut(Position from, Position to, char* out) const
{
    std::string scratch;
    // Splitting at the gap puts each half on one side of it, so Read returns views into the buffer
    // and scratch stays unused. If the gap lies outside the range, one half is empty.
    const Position split = std::clamp(gapStart_, from, to);
    std::memcpy(out, Read(from, split, scratch).data(), size_t(split - from));
    std::memcpy(out + (split - from), Read(split, to, scratch).data(), size_t(to - split));
}

SharedBytes TextDocument::Rebuild(Position from, Position to, std::string_view bytes, SharedBytes* block, bool handOver)
{
    const Position length = Length();
    const Position inserted = Position(bytes.size());
    const Position capacity = length - (to - from) + inserted + GapFor(length - (to - from) + inserted);
    const Position after = length - to;
    char* fresh = nullptr;
    if (block) {
        // realloc grows a large block by remapping its pages; the bytes move up to their place.
        char* taken = (*block)->Release();
        fresh = static_cast<char*>(std::realloc(taken, size_t(capacity)));
        if (!fresh) {
            // Release gave up ownership, so the block has to be freed here; the document's own
            // buffer has not been touched yet.
            std::free(taken);
            throw std::bad_alloc();
        }
        block->reset();
        std::memmove(fresh + from, fresh, size_t(inserted));
    } else {
        fresh = Allocate(capacity).release();
        std::memcpy(fresh + from, bytes.data(), size_t(inserted));
    }
    // In a taken-over block the inserted bytes began at offset 0, so the text before them may be
    // written only once they have moved up.
    CopyOut(0, from, fresh);
    CopyOut(to, length, fresh + capacity - after);
    SharedBytes removed;
    if (handOver) {
        char* old = data_.get();
        const Position split = std::clamp(gapStart_, from, to);
        // This overwrites the start of the old buffer, so it follows the copies out of it. The two
        // halves of the removed run close up over the gap.
        std::memmove(old, old + from, size_t(split - from));
        std::memmove(old + (split - from), old + split + GapLength(), size_t(to - split));
        char* shrunk = static_cast<char*>(std::realloc(old, size_t(to - from)));
        data_.release();
        // If shrinking fails the old block is still valid and is handed on at its full size.
        removed = std::make_shared<ByteBlock>(shrunk ? shrunk : old, to - from);
    }
    data_.reset(fresh);
    capacity_ = capacity;
    gapStart_ = from + inserted;
    gapEnd_ = capacity - after;
    return removed;
}

Position TextDocument::ReplaceWith(Position from, Position to, std::string_view bytes, SharedBytes* block)
{
    WidenToBreaks(from, to);
    if (from == to && bytes.empty())
        return from;
    // Erase passes a view of nothing whose data is null, which memchr and memcpy must not see.
    if (bytes.empty())
        bytes = std::string_view("", 0);
    std::string normalised;
    if (!block && HasLineBreak(bytes) && detail::CountLoneBreaks(bytes.data(), bytes.size()) > 0) {
        normalised = NormaliseLineBreaks(bytes);
        bytes = normalised;
    }
    const Position inserted = Position(bytes.size());
    const Position removedLength = to - from;
    const Position kept = Length() - removedLength;
    // Checked before snapshots or buffer are touched, so a refused edit changes nothing.
    CheckLength(kept + inserted);
    const auto following = FollowingSnapshots(removedLength, inserted);
    // Either way the large run must be at least as long as all the rest, so what gets copied is
    // the smaller part. Removing 3 MiB of a 4 MiB text hands the run over; removing 3 MiB of 10
    // MiB copies it.
    const bool handOver = removedLength >= kHandOver && removedLength >= kept + inserted;
    const bool takeOver = block && block->use_count() == 1 && inserted >= kHandOver && inserted >= kept;
    const bool rebuild = handOver || takeOver;
    if (!rebuild)
        ReserveGap(inserted - removedLength);
    std::string removed;
    // The removed bytes are copied only if an observer or a following snapshot will read them. The
    // string has to outlive change, which merely views it.
    if (!handOver && (!observers_.empty() || !following.empty()) && to > from)
        removed = Range(from, to);
    TextChange change{from, removedLength, inserted, removed, bytes};
    if (rebuild) {
        change.removedBlock = Rebuild(from, to, bytes, takeOver ? block : nullptr, handOver);
        if (handOver)
            change.removed = change.removedBlock->View();
        // A taken-over block may have moved in realloc, so bytes can no longer be read; the
        // inserted text is viewed in the new buffer.
        change.inserted = {data_.get() + from, size_t(inserted)};
    } else {
        ReplaceBytes(from, to, bytes);
    }
    ReplaceLineStarts(change, change.inserted);
    KeepChange(following, from, inserted, change.removed);
    ++revision_;
    // Observers come last, when bytes, line starts and revision agree, so they can query the
    // document. If one throws, the edit still stands.
    TellObservers([&](TextObserver& observer) { observer.TextChanged(change); });
    return from + inserted;
}

// Every observer hears even when one before it fails: the journal, one of them, must stay in
// step with the text. The first failure is raised once all have heard.
void TextDocument::TellObservers(const std::function<void(TextObserver&)>& tell)
{
    std::exception_ptr failure;
    // The loop walks observers_ itself, so no observer may be added or removed during a call.
    for (TextObserver* observer : observers_) {
        try {
            tell(*observer);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

// The pointer is not owned: an observer has to be removed before it is destroyed, as LineTags does
// in its destructor.
void TextDocument::AddObserver(TextObserver* observer) { observers_.push_back(observer); }

void TextDocument::RemoveObserver(TextObserver* observer) { std::erase(observers_, observer); }

} // namespace text
