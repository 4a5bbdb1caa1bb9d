#include "text/Utf8Validator.h"

#include <cstring>

namespace text {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The first byte at or after at that is not ASCII, or end. Most text is ASCII for long
// stretches: 32 bytes at a time there.
const unsigned char* SkipAscii(const unsigned char* at, const unsigned char* end)
{
    while (end - at >= 32) {
        std::uint64_t w[4];
        std::memcpy(w, at, sizeof w);
        if (((w[0] | w[1] | w[2] | w[3]) & kHighBits) != 0)
            break;
        at += 32;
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
    while (!broken_ && at < end) {
        if (need_ == 0) {
            at = SkipAscii(at, end);
            if (at == end)
                return;
            const unsigned char lead = *at++;
            low_ = 0x80;
            high_ = 0xBF;
            if (lead >= 0xC2 && lead <= 0xDF) {
                need_ = 1;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                need_ = 2;
                low_ = lead == 0xE0 ? 0xA0 : 0x80;
                high_ = lead == 0xED ? 0x9F : 0xBF;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                need_ = 3;
                low_ = lead == 0xF0 ? 0x90 : 0x80;
                high_ = lead == 0xF4 ? 0x8F : 0xBF;
            } else {
                broken_ = true;
            }
            continue;
        }
        const unsigned char next = *at++;
        broken_ = next < low_ || next > high_;
        --need_;
        low_ = 0x80;
        high_ = 0xBF;
    }
}

bool IsValidUtf8(std::string_view bytes)
{
    Utf8Validator validator;
    validator.Feed(bytes);
    return validator.Valid();
}

} // namespace text
