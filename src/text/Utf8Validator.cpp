#include "text/Utf8Validator.h"

#include "text/Utf8Vector.h"

#include <array>
#include <bit>
#include <cstring>

namespace text {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// What a lead byte starts: the bytes of its character (0 for a byte that starts none) and the
// range its first continuation byte must be in.
struct Lead {
    std::uint8_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
};

constexpr std::array<Lead, 256> MakeLeads()
{
    std::array<Lead, 256> leads{};
    for (int b = 0; b < 0x80; ++b)
        leads[b].length = 1;
    for (int b = 0xC2; b <= 0xDF; ++b)
        leads[b].length = 2;
    for (int b = 0xE0; b <= 0xEF; ++b)
        leads[b].length = 3;
    for (int b = 0xF0; b <= 0xF4; ++b)
        leads[b].length = 4;
    leads[0xE0].low = 0xA0;  // below: overlong
    leads[0xED].high = 0x9F; // above: surrogates
    leads[0xF0].low = 0x90;  // below: overlong
    leads[0xF4].high = 0x8F; // above: beyond U+10FFFF
    return leads;
}
constexpr std::array<Lead, 256> kLeads = MakeLeads();

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The end of the character that starts at at, which has its four bytes before the end of the
// piece; nullptr when it is not well-formed.
const unsigned char* WholeCharacter(const unsigned char* at)
{
    const Lead lead = kLeads[at[0]];
    if (lead.length < 2 || at[1] < lead.low || at[1] > lead.high)
        return nullptr;
    if (lead.length > 2 && !IsContinuation(at[2]))
        return nullptr;
    if (lead.length > 3 && !IsContinuation(at[3]))
        return nullptr;
    return at + lead.length;
}

// The first byte at or after at that is not ASCII, or end. Most text is ASCII for long
// stretches: 32 bytes at a time there, and then 8, where the first high bit found tells the
// byte.
const unsigned char* SkipAscii(const unsigned char* at, const unsigned char* end)
{
    while (end - at >= 32) {
        std::uint64_t w[4];
        std::memcpy(w, at, sizeof w);
        if (((w[0] | w[1] | w[2] | w[3]) & kHighBits) != 0)
            break;
        at += 32;
    }
    while (end - at >= 8) {
        std::uint64_t w;
        std::memcpy(&w, at, sizeof w);
        const std::uint64_t high = w & kHighBits;
        if (high != 0) {
            const int bit =
                std::endian::native == std::endian::little ? std::countr_zero(high) : std::countl_zero(high);
            return at + bit / 8;
        }
        at += 8;
    }
    while (at < end && *at < 0x80)
        ++at;
    return at;
}

} // namespace

void Utf8Validator::Feed(std::string_view piece)
{
    const auto* at = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* end = at + piece.size();
    at = Continue(at, end);
    if (broken_ || at == end)
        return;
    at = detail::CheckUtf8Blocks(at, end);
    broken_ = at == nullptr;
    while (!broken_ && at < end) {
        at = SkipAscii(at, end);
        // Non-ASCII text (Greek, Cyrillic, CJK) has its characters one after another.
        while (end - at >= 4 && *at >= 0x80 && (at = WholeCharacter(at))) {}
        if (!at) {
            broken_ = true;
        } else if (at < end && *at >= 0x80) {
            // A character that the next piece may end.
            const Lead lead = kLeads[*at++];
            broken_ = lead.length < 2;
            need_ = std::uint8_t(lead.length - 1);
            low_ = lead.low;
            high_ = lead.high;
            at = Continue(at, end);
        }
    }
}

const unsigned char* Utf8Validator::Continue(const unsigned char* at, const unsigned char* end)
{
    for (; !broken_ && need_ > 0 && at < end; ++at) {
        broken_ = *at < low_ || *at > high_;
        --need_;
        low_ = 0x80;
        high_ = 0xBF;
    }
    return at;
}

bool IsValidUtf8(std::string_view bytes)
{
    Utf8Validator validator;
    validator.Feed(bytes);
    return validator.Valid();
}

} // namespace text
