/*
 * Turns a journal's header and edits into bytes and reads them back, with a 64-bit hash closing
 * the header and each record. Reading goes in two steps on one Contents: DecodeHead checks the
 * header and works out RecordsAt, then DecodeEdits takes the bytes from there on and gives the
 * final verdict in Read. Both sides must agree on the layout, since the decoders use plain
 * offsets: a change to an encoder needs the same change in its decoder, and old journals told
 * apart by the version.
 */
#include "journal/JournalFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace journal {

namespace {

constexpr std::string_view kMagic{"TARVIKJ\n", 8};
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;

// Little-endian, whatever the machine's order.
std::uint64_t Load64(const char* at)
{
    std::uint64_t value;
    // Copied rather than cast, since fields lie at any offset and may not be aligned for a 64-bit
    // read.
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap64(value);
    return value;
}

// Needs bits from 1 to 63: with 0, the right shift by 64 would be undefined.
std::uint64_t Rotate(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

std::uint64_t Round(std::uint64_t lane, std::uint64_t input) { return Rotate(lane + input * kPrime2, 31) * kPrime1; }

void Put64(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// Reads little-endian fields from a span, remembering whether it ran out.
class Reader {
public:
    // After the first read that does not fit, each later one gives zero or an empty view and moves
    // nothing, so a caller can read a row of fields and ask Ok() once.
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t U64()
    {
        if (!Has(8))
            return 0;
        const std::uint64_t value = Load64(bytes_.data() + at_);
        at_ += 8;
        return value;
    }
    std::uint32_t U32()
    {
        if (!Has(4))
            return 0;
        std::uint32_t value = 0;
        // From the highest byte down, so 02 00 00 00 gives 2. Without the cast, a byte above 0x7F
        // could be sign-extended and spoil the bits above it.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes_[at_ + size_t(i)]);
        at_ += 4;
        return value;
    }
    std::string_view Bytes(std::uint64_t length)
    {
        if (!Has(length))
            return {};
        const std::string_view part = bytes_.substr(at_, size_t(length));
        at_ += size_t(length);
        return part;
    }
    bool Ok() const { return ok_; }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    bool Has(std::uint64_t length)
    {
        // The length may come from a damaged file, so it is compared with what is left; at_ +
        // length could wrap round and seem to fit.
        if (ok_ && length <= bytes_.size() - at_)
            return true;
        ok_ = false;
        return false;
    }

    std::string_view bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

bool AllZero(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

} // namespace

Hasher::Hasher() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void Hasher::Add(std::string_view bytes)
{
    // An empty view may hold a null pointer, which memcpy must not be given even for no bytes.
    if (bytes.empty())
        return;
    size_ += bytes.size();
    // Fills the block left over from earlier calls first, so the split into pieces does not
    // matter: 20 bytes and then 50 make one block of 20 + 12, one of 32 read in place, and 6 held.
    if (held_ > 0) {
        const size_t taken = std::min(bytes.size(), sizeof block_ - held_);
        std::memcpy(block_ + held_, bytes.data(), taken);
        held_ += taken;
        bytes.remove_prefix(taken);
        if (held_ < sizeof block_)
            return;
        Consume(block_);
        held_ = 0;
    }
    for (; bytes.size() >= sizeof block_; bytes.remove_prefix(sizeof block_))
        Consume(bytes.data());
    std::memcpy(block_, bytes.data(), bytes.size());
    held_ = bytes.size();
}

// Four lanes, so that the multiplications of one block run side by side.
void Hasher::Consume(const char* block)
{
    for (int i = 0; i < 4; ++i)
        lanes_[i] = Round(lanes_[i], Load64(block + 8 * i));
}

std::uint64_t Hasher::Finish() const
{
    std::uint64_t hash;
    // A block is consumed as soon as it is full, so from 32 bytes on the lanes have taken input;
    // below that, all of it is still in block_.
    if (size_ >= sizeof block_) {
        hash = Rotate(lanes_[0], 1) + Rotate(lanes_[1], 7) + Rotate(lanes_[2], 12) + Rotate(lanes_[3], 18);
        for (std::uint64_t lane : lanes_)
            hash = (hash ^ Round(0, lane)) * kPrime1 + kPrime3;
    } else {
        hash = kPrime3;
    }
    hash += size_;
    // At most 31 bytes are held: up to three words of 8, then up to 7 single bytes.
    const char* at = block_;
    const char* end = block_ + held_;
    for (; end - at >= 8; at += 8)
        hash = Rotate(hash ^ Round(0, Load64(at)), 27) * kPrime1 + kPrime3;
    for (; at < end; ++at)
        hash = Rotate(hash ^ (static_cast<unsigned char>(*at) * kPrime3), 11) * kPrime1;
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    return hash ^ (hash >> 32);
}

std::uint64_t HashBytes(std::string_view bytes)
{
    Hasher hasher;
    hasher.Add(bytes);
    return hasher.Finish();
}

std::string EncodeHeader(const Header& header)
{
    std::string body;
    Put64(body, header.Pid);
    body.push_back(header.From.FromFile ? 1 : 0);
    Put64(body, header.From.Identity.Device);
    Put64(body, header.From.Identity.Inode);
    Put64(body, std::uint64_t(header.From.Identity.Size));
    Put64(body, std::uint64_t(header.From.Identity.ModifiedSeconds));
    Put64(body, std::uint64_t(header.From.Identity.ModifiedNanoseconds));
    Put64(body, header.From.Size);
    Put64(body, header.From.BytesHash);
    Put64(body, header.From.Path.size());
    body += header.From.Path;

    std::string out(kMagic);
    // The checksum covers version, body length and body, but not the magic.
    std::string checked;
    Put32(checked, kFormatVersion);
    Put64(checked, body.size());
    checked += body;
    out += checked;
    Put64(out, HashBytes(checked));
    return out;
}

RecordAround EncodeEditAround(std::int64_t position, std::int64_t removed, std::string_view inserted)
{
    RecordAround around;
    // The length counts position, removed and the inserted bytes, not itself or the checksum.
    // Inserting 5 bytes gives 21, in a record of 24 + 5 + 8 = 37 bytes.
    Put64(around.Head, 16 + inserted.size());
    Put64(around.Head, std::uint64_t(position));
    Put64(around.Head, std::uint64_t(removed));
    Hasher hasher;
    // Hashed in two pieces, which equals the single HashBytes over the joined record that
    // DecodeEdits makes.
    hasher.Add(around.Head);
    hasher.Add(inserted);
    Put64(around.Tail, hasher.Finish());
    return around;
}

void EncodeEdit(std::int64_t position, std::int64_t removed, std::string_view inserted, std::string& out)
{
    const RecordAround around = EncodeEditAround(position, removed, inserted);
    out += around.Head;
    out.append(inserted);
    out += around.Tail;
}

std::string EncodeBaseLength(std::uint64_t length)
{
    std::string out;
    Put64(out, length);
    return out;
}

Contents DecodeHead(std::string_view bytes)
{
    Contents contents;
    if (bytes.substr(0, kMagic.size()) != kMagic)
        return contents;
    // Stands for each early return below, and also after success, until DecodeEdits replaces it;
    // HeadRead is what tells a good header.
    contents.Read = Contents::Damaged;
    Reader head(bytes.substr(kMagic.size()));
    const std::uint32_t version = head.U32();
    // Asked before the checksum, as a newer format may lay out all that follows differently.
    if (head.Ok() && version > kFormatVersion) {
        contents.Read = Contents::Newer;
        return contents;
    }
    const std::uint64_t bodyLength = head.U64();
    const std::string_view body = head.Bytes(bodyLength);
    const std::uint64_t checksum = head.U64();
    // The 12 is the version's 4 bytes and the body length's 8.
    if (!head.Ok() || version == 0 || checksum != HashBytes(bytes.substr(kMagic.size(), 12 + body.size())))
        return contents;

    Reader fields(body);
    Header& h = contents.Head;
    h.Pid = fields.U64();
    h.From.FromFile = fields.Bytes(1) == std::string_view("\1", 1);
    h.From.Identity.Device = fields.U64();
    h.From.Identity.Inode = fields.U64();
    h.From.Identity.Size = std::int64_t(fields.U64());
    h.From.Identity.ModifiedSeconds = std::int64_t(fields.U64());
    h.From.Identity.ModifiedNanoseconds = std::int64_t(fields.U64());
    // Not stored in the journal, but taken from FromFile.
    h.From.Identity.Exists = h.From.FromFile;
    h.From.Size = fields.U64();
    h.From.BytesHash = fields.U64();
    h.From.Path = AnsiString(fields.Bytes(fields.U64()));
    if (!fields.Ok() || !fields.AtEnd())
        return contents;
    // Magic, version and length, body, checksum. With a path of 10 bytes the body is 73 + 10 = 83,
    // so this gives 111, and 119 once the copy's length is passed.
    contents.BaseAt = kMagic.size() + 12 + body.size() + 8;
    // The first version kept no copy of the file.
    if (version >= 2) {
        const std::uint64_t length = head.U64();
        if (!head.Ok())
            return contents;
        contents.BaseAt += 8;
        contents.BaseLength = length;
    }
    // kNoBase is all ones, a mark and not a length, so it must not be added.
    contents.RecordsAt = contents.BaseAt + (contents.BaseLength == kNoBase ? 0 : contents.BaseLength);
    contents.End = contents.RecordsAt;
    contents.HeadRead = true;
    return contents;
}

void DecodeEdits(std::string_view bytes, bool more, Contents& contents)
{
    size_t at = 0;
    while (at < bytes.size()) {
        const std::string_view rest = bytes.substr(at);
        // A record that runs past the end, or a bad one that only zeros follow (the room that
        // a crash left unwritten), is where the writing stopped; a bad one before good bytes
        // means the journal was damaged.
        const std::uint64_t length = rest.size() >= 8 ? Load64(rest.data()) : 0;
        // The size is tested first, or the subtraction would wrap. The 16 is the length field and
        // the checksum.
        const bool fits = rest.size() >= 16 && length <= rest.size() - 16;
        const std::string_view record = fits ? rest.substr(0, size_t(8 + length)) : std::string_view();
        // A length below 16 has no room for position and removed. This also rejects zeros, whose
        // length reads as 0.
        const bool good = fits && length >= 16 && Load64(rest.data() + 8 + length) == HashBytes(record);
        if (!good) {
            // 16 + length == rest.size() is a bad record that ends exactly where the bytes do.
            const bool last = !more && (!fits || 16 + length == rest.size() || AllZero(rest));
            contents.Read = last ? Contents::CutShort : Contents::Damaged;
            return;
        }
        contents.Edits.push_back({std::int64_t(Load64(record.data() + 8)), std::int64_t(Load64(record.data() + 16)),
                                  std::string(record.substr(24))});
        at += size_t(length + 16);
        // Moves only past a good record, so after a cut it marks where the whole ones end.
        contents.End = contents.RecordsAt + at;
    }
    // Even when each record here is good, data beyond these bytes means a gap inside the journal.
    contents.Read = more ? Contents::Damaged : Contents::Whole;
}

} // namespace journal
