#pragma once
// The bytes of a journal of unsaved edits: a header that says what the document was opened
// from, a copy of the file as it was then (the text the edits are made on, which the file may
// not keep), then one record per edit. Every part carries its length and a checksum, so that a
// journal cut short by a crash gives back every edit before the cut, and a damaged one is
// known as damaged rather than replayed in part.
#include "platform/FileIdentity.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace journal {

constexpr std::uint32_t kFormatVersion = 2;
// In place of the copy's length: the file could not be copied as it was loaded.
constexpr std::uint64_t kNoBase = ~std::uint64_t(0);

// A fast 64-bit hash of bytes, for the loaded text and for each part's checksum.
std::uint64_t HashBytes(std::string_view bytes);

// The same hash of bytes given in pieces, as if they were one.
class Hasher {
public:
    Hasher();
    void Add(std::string_view bytes);
    std::uint64_t Finish() const;

private:
    void Consume(const char* block);

    std::uint64_t lanes_[4];
    char block_[32] = {};
    size_t held_ = 0;
    std::uint64_t size_ = 0;
};

struct Origin {
    bool FromFile = false; // false: an Untitled document, whose edits start from nothing
    AnsiString Path;
    FileIdentity Identity;
    // Of the text as loaded (line breaks as CR LF), on which the edits are made.
    std::uint64_t Size = 0;
    std::uint64_t BytesHash = 0;
};

struct Header {
    std::uint64_t Pid = 0; // of the process that wrote it, for whoever looks at the folder
    Origin From;
};

// Positions and counts are in the document's bytes, a line break counting as CR LF.
struct Edit {
    std::int64_t Position = 0;
    std::int64_t Removed = 0;
    std::string Inserted;
};

// The header, which the copy of the file follows: its length (or kNoBase), then its bytes.
std::string EncodeHeader(const Header& header);
std::string EncodeBaseLength(std::uint64_t length);
// Appends one record to out.
void EncodeEdit(std::int64_t position, std::int64_t removed, std::string_view inserted, std::string& out);
// What goes before and after the inserted bytes in the record of an edit, for a writer that
// does not copy them.
struct RecordAround {
    std::string Head;
    std::string Tail;
};
RecordAround EncodeEditAround(std::int64_t position, std::int64_t removed, std::string_view inserted);

struct Contents {
    enum Reading {
        Whole,      // every record complete
        CutShort,   // the last record was cut short (or never written): the edits before it stand
        Damaged,    // a bad part with good bytes after it, or a header that does not read
        Newer,      // a format this program does not know
        NotJournal, // does not begin as a journal does
    };
    Reading Read = NotJournal;
    Header Head; // read when Read is Whole, CutShort, or Damaged after a good header
    bool HeadRead = false;
    // Where in the journal the copy of the file lies; BaseLength kNoBase when there is none.
    std::uint64_t BaseAt = 0;
    std::uint64_t BaseLength = kNoBase;
    std::uint64_t RecordsAt = 0;
    std::vector<Edit> Edits;
    // Where the last whole record ends.
    std::uint64_t End = 0;

    bool Replayable() const { return Read == Whole || Read == CutShort; }
};

// The most bytes DecodeHead needs.
constexpr std::uint64_t kMostHeadBytes = 1 << 20;
// Reads the header and where the records begin from the journal's first bytes.
Contents DecodeHead(std::string_view prefix);
// Reads the records, the journal's bytes from RecordsAt on; nothing (or zeros only) follows them
// when more is false.
void DecodeEdits(std::string_view records, bool more, Contents& contents);

} // namespace journal
