#pragma once
// The bytes of a journal of unsaved edits: a header that says what the document was opened
// from, then one record per edit. Every part carries its length and a checksum, so that a
// journal cut short by a crash gives back every edit before the cut, and a damaged one is
// known as damaged rather than replayed in part.
#include "platform/FileIdentity.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace journal {

constexpr std::uint32_t kFormatVersion = 1;

// A fast 64-bit hash of bytes, for the loaded text and for each part's checksum.
std::uint64_t HashBytes(std::string_view bytes);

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

std::string EncodeHeader(const Header& header);
// Appends one record to out.
void EncodeEdit(std::int64_t position, std::int64_t removed, std::string_view inserted, std::string& out);

struct Contents {
    enum State {
        Whole,      // every record complete
        CutShort,   // the last record was cut short (or never written): the edits before it stand
        Damaged,    // a bad part with good bytes after it, or a header that does not read
        Newer,      // a format this program does not know
        NotJournal, // does not begin as a journal does
    };
    State Kind = NotJournal;
    Header Head; // read when Kind is Whole, CutShort, or Damaged after a good header
    bool HeadRead = false;
    std::vector<Edit> Edits;

    bool Replayable() const { return Kind == Whole || Kind == CutShort; }
};

Contents Decode(std::string_view bytes);

} // namespace journal
