#pragma once
// The document's text as bytes (shown in its code page, CodePage.h) with every line break held
// as CR LF, so a byte offset is the position the program counts (a line break counts 2).
//
// A gap buffer holds the bytes, and a packed array the start of every line. Moving the gap and
// shifting the line starts after an edit are done lazily, at the place of the next edit, so
// typing in one place costs the same in a 100 MB document as in an empty one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace text {

using Position = std::int64_t;

// The program counts positions in an int: longer texts are refused (std::length_error).
constexpr Position kMaxDocumentBytes = 0x7FFFFFFF - (1 << 20);
constexpr Position kNotFound = -1;

// CR LF, lone CR and lone LF each become CR LF; every other byte, NUL included, is kept.
std::string NormaliseLineBreaks(std::string_view bytes);

// Bytes in a block of their own, which the document and its undo history hand to each other
// instead of copying them: a large run an edit removed, or one an undo puts back.
class ByteBlock {
public:
    // Takes data, a block from malloc.
    ByteBlock(char* data, Position size) : data_(data), size_(size) {}
    ~ByteBlock();
    ByteBlock(const ByteBlock&) = delete;
    ByteBlock& operator=(const ByteBlock&) = delete;
    std::string_view View() const { return {data_, size_t(size_)}; }
    // The block is the caller's, to free; this one is left empty.
    char* Release();

private:
    char* data_;
    Position size_;
};
using SharedBytes = std::shared_ptr<ByteBlock>;

// What an edit did, as the observers see it right after it was made: the text from position
// on was `removed` and is now `inserted`. The views are valid only during the call. The edit
// began in `line`, took the line breaks that ended removedLines lines from there and brought
// insertedLines new ones.
struct TextChange {
    Position position = 0;
    Position removedLength = 0;
    Position insertedLength = 0;
    std::string_view removed;
    std::string_view inserted;
    // Set when the removed run was large: the block `removed` views, which an observer may keep
    // instead of copying it.
    SharedBytes removedBlock = nullptr;
    Position line = 0;
    Position removedLines = 0;
    Position insertedLines = 0;
};

// Where a position stands after the change: beyond what was removed it moves with the text,
// inside it to where it was (an insertion at pos puts pos after the text inserted).
Position FollowChange(Position pos, const TextChange& change);

class TextObserver {
public:
    virtual ~TextObserver() = default;
    virtual void TextChanged(const TextChange& change) = 0;
    // The whole text was replaced by Load.
    virtual void TextLoaded() = 0;
};

class TextDocument;

// The whole text as it stood when TextDocument::Snapshot took it. It reads the document's own
// bytes: the document's changes since are kept in it, small ones as the bytes they replaced, and
// a search turns the document back for its time (so it is an edit, for other threads). Only a
// large change, a long run of them, or a load copies the text into it; so a key typed after a
// search waits on no copy.
class TextSnapshot {
public:
    // An empty text; also what a snapshot holds once its document is gone.
    TextSnapshot() = default;
    Position Length() const;
    // As TextDocument::Find, on the text as it stood.
    Position Find(Position from, std::string_view pattern, bool matchCase) const;

private:
    friend class TextDocument;
    // A change since it was taken: position..+length now stands where bytes stood (while the
    // document is turned back, the other way round).
    struct Change {
        Position position = 0;
        Position length = 0;
        std::string bytes;
    };
    TextDocument* document_ = nullptr; // while the text is the document's and changes_
    mutable std::vector<Change> changes_;
    Position changedBytes_ = 0;
    Position length_ = 0;
    std::string copy_; // once it is not
};

class TextDocument {
    friend class TextSnapshot;

public:
    TextDocument();
    ~TextDocument();
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;

    // Loading replaces the whole text and normalises its line breaks. Beyond kMaxDocumentBytes
    // (after normalising) it throws std::length_error and leaves the document as it was.
    void Load(std::string_view bytes);
    // Without a second copy of the file: fill writes exactly size bytes into the document's own
    // buffer (e.g. reads the file there). What fill throws passes on; the document is unchanged.
    void LoadFrom(Position size, const std::function<void(char* out)>& fill);

    Position Length() const;
    // Logical lines, split at CR LF; an empty text, or one ending in CR LF, has an empty last line.
    Position LineCount() const;
    // The line holding pos (0 .. Length(); a position inside a CR LF belongs to its line).
    Position LineOf(Position pos) const;
    Position LineStart(Position line) const;
    // Where the line's text ends, before its CR LF.
    Position LineEnd(Position line) const;

    char At(Position pos) const;
    std::string Range(Position from, Position to) const;
    std::string Text() const;
    // The bytes from..to as one view: into the buffer when they lie on one side of the gap,
    // else copied into scratch. Safe to call from several threads while no edit is made.
    std::string_view Read(Position from, Position to, std::string& scratch) const;
    // The whole text in one piece (the gap is moved to the end): valid until the next edit.
    std::string_view Contiguous();
    // The text as it stands now, kept as it is through later changes (see TextSnapshot).
    std::shared_ptr<const TextSnapshot> Snapshot();
    // Changes with every edit and every load; a snapshot taken at another revision is stale.
    std::uint64_t Revision() const { return revision_; }

    // pos clamped to 0..Length(); a position between CR and LF moves to the end of its line.
    Position Snap(Position pos) const;

    // Replaces from..to (clamped, swapped when reversed) with bytes, normalised to CR LF. A
    // range boundary inside a CR LF widens the range over the whole break; an empty range
    // inside one stands at the end of its line. An empty range and no bytes is no edit at all.
    // Returns the end of the inserted text. Throws
    // std::length_error, changing nothing, when the text would exceed kMaxDocumentBytes.
    Position Replace(Position from, Position to, std::string_view bytes);
    // As above with bytes already normalised; the block becomes the document's buffer, with no
    // copy, when no one else holds it and it is the larger part of the text.
    Position PutBack(Position from, Position to, SharedBytes bytes);
    Position Insert(Position at, std::string_view bytes) { return Replace(at, at, bytes); }
    void Erase(Position from, Position to) { Replace(from, to, {}); }

    // The first match of pattern at or after from; kNotFound when none, for an empty pattern
    // or a start beyond the text. Without matchCase only a-z and A-Z are folded. Matches may
    // overlap: the next search starts at the match + 1.
    Position Find(Position from, std::string_view pattern, bool matchCase) const;

    // Observers are told of every change after it is made, in the order they were added.
    void AddObserver(TextObserver* observer);
    void RemoveObserver(TextObserver* observer);

private:
    Position GapLength() const { return gapEnd_ - gapStart_; }
    void MoveGap(Position to);
    void ReserveGap(Position length);
    Position StoredLineStart(Position line) const;
    void MoveStep(Position line);
    // The steps of Replace: the range as edited, with its boundaries outside the line breaks;
    // the line starts, given change's position and lengths (fills in its lines); the bytes.
    void WidenToBreaks(Position& from, Position& to) const;
    void ReplaceLineStarts(TextChange& change, std::string_view bytes);
    void ReplaceBytes(Position from, Position to, std::string_view bytes);
    Position ReplaceWith(Position from, Position to, std::string_view bytes, SharedBytes* block);
    // A large edit: the text is built anew around the inserted bytes (in the block, when it can
    // be taken over), and the old buffer, with the removed run moved to its start, is handed on.
    SharedBytes Rebuild(Position from, Position to, std::string_view bytes, SharedBytes* block, bool handOver);
    void CopyOut(Position from, Position to, char* out) const;
    // Before a change that removes and inserts so many bytes: the snapshots still held that it
    // would take beyond what they keep get their own copy of the text; the others are returned.
    std::vector<std::shared_ptr<TextSnapshot>> FollowingSnapshots(Position removed, Position inserted);
    // After it: they keep it.
    static void KeepChange(const std::vector<std::shared_ptr<TextSnapshot>>& following, Position from,
                           Position inserted, std::string_view removed);
    void KeepSnapshots();
    void CopyInto(TextSnapshot& snapshot);
    // The document as the snapshot's text stood, and back.
    void TurnBack(std::vector<TextSnapshot::Change>& changes);
    void TurnForward(std::vector<TextSnapshot::Change>& changes);
    void Swap(TextSnapshot::Change& change);
    void TellObservers(const std::function<void(TextObserver&)>& tell);
    Position FindAsItStood(const TextSnapshot& snapshot, Position from, std::string_view pattern, bool matchCase);

    std::unique_ptr<char, void (*)(void*)> data_;
    Position capacity_ = 0;
    Position gapStart_ = 0;
    Position gapEnd_ = 0;
    // lineStarts_[i] is where line i begins; the entries after stepLine_ lack stepDelta_
    // (unsigned, so that the sum wraps to the right start).
    std::vector<std::uint32_t> lineStarts_;
    Position stepLine_ = 0;
    std::uint32_t stepDelta_ = 0;
    std::uint64_t revision_ = 0;
    std::vector<TextObserver*> observers_;
    // The one of the text as it stands, and those taken before that are still held.
    std::weak_ptr<TextSnapshot> snapshot_;
    std::vector<std::weak_ptr<TextSnapshot>> following_;
};

} // namespace text
