#include "text/ByteDelta.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace text::delta {
namespace {

// Each step is a count with its kind in the low two bits.
enum Kind : unsigned { kCopy = 0, kSkip = 1, kLiteral = 2 };
// How far apart the two may get at one difference, and how many equal bytes align them again.
constexpr size_t kReach = 64;
constexpr size_t kAligned = 8;
// Where that fails, the farther search covers a pattern and a replacement of up to 255 bytes.
constexpr size_t kFarBytes = 256;
constexpr size_t kFarBase = 512;
// Checked after this many bytes: a delta of mostly literal bytes is not worth keeping.
constexpr size_t kTrial = 64 * 1024;

void Put(std::string& out, size_t count, Kind kind)
{
    std::uint64_t value = (std::uint64_t(count) << 2) | kind;
    while (value >= 0x80) {
        out += char(value | 0x80);
        value >>= 7;
    }
    out += char(value);
}

size_t Get(std::string_view delta, size_t& at)
{
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = std::uint8_t(delta[at++]);
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (byte < 0x80)
            return size_t(value);
    }
}

size_t Common(std::string_view a, size_t i, std::string_view b, size_t j)
{
    const size_t most = std::min(a.size() - i, b.size() - j);
    size_t n = 0;
    while (n + 8 <= most && std::memcmp(a.data() + i + n, b.data() + j + n, 8) == 0)
        n += 8;
    while (n < most && a[i + n] == b[j + n])
        ++n;
    return n;
}

// The nearest a, b (by a + b) after which kAligned bytes of both are equal.
bool Realign(std::string_view a, size_t i, std::string_view b, size_t j, size_t& skipA, size_t& skipB)
{
    for (size_t d = 1; d <= 2 * kReach; ++d) {
        for (size_t x = d > kReach ? d - kReach : 0; x <= std::min(d, kReach); ++x) {
            const size_t y = d - x;
            if (i + x + kAligned > a.size() || j + y + kAligned > b.size() || a[i + x] != b[j + y])
                continue;
            if (std::memcmp(a.data() + i + x, b.data() + j + y, kAligned) == 0) {
                skipA = x;
                skipB = y;
                return true;
            }
        }
    }
    // Farther, by longer runs (markup repeats itself): the nearest x, y with 2 * kAligned bytes
    // from i + x found in b's window at j + y.
    constexpr size_t kFarAligned = 2 * kAligned;
    const std::string_view window = b.substr(j, std::min(b.size() - j, kFarBase + kFarAligned));
    size_t best = std::string_view::npos;
    for (size_t x = 0; x <= kFarBytes && x < best && i + x + kFarAligned <= a.size(); ++x) {
        const size_t y = window.find(a.substr(i + x, kFarAligned));
        if (y != std::string_view::npos && x + y > 0 && x + y < best) {
            best = x + y;
            skipA = x;
            skipB = y;
        }
    }
    return best != std::string_view::npos;
}

} // namespace

std::optional<std::string> Encode(std::string_view bytes, std::string_view base)
{
    std::string out;
    size_t i = 0;
    size_t j = 0;
    size_t literal = 0;
    while (i < bytes.size()) {
        if (const size_t same = Common(bytes, i, base, j)) {
            Put(out, same, kCopy);
            i += same;
            j += same;
            continue;
        }
        size_t skipBytes = 0;
        size_t skipBase = 0;
        if (!Realign(bytes, i, base, j, skipBytes, skipBase)) {
            skipBytes = std::min(kReach, bytes.size() - i);
            skipBase = std::min(kReach, base.size() - j);
        }
        if (skipBytes > 0) {
            Put(out, skipBytes, kLiteral);
            out.append(bytes.substr(i, skipBytes));
        }
        if (skipBase > 0)
            Put(out, skipBase, kSkip);
        i += skipBytes;
        j += skipBase;
        literal += skipBytes;
        if (i >= kTrial && literal * 4 > i)
            return std::nullopt;
    }
    if (out.size() * 4 > bytes.size())
        return std::nullopt;
    return out;
}

void Decode(std::string_view delta, std::string_view base, char* out)
{
    size_t at = 0;
    size_t from = 0;
    while (at < delta.size()) {
        const size_t step = Get(delta, at);
        const size_t count = step >> 2;
        switch (Kind(step & 3)) {
        case kCopy:
            std::memcpy(out, base.data() + from, count);
            out += count;
            from += count;
            break;
        case kSkip:
            from += count;
            break;
        case kLiteral:
            std::memcpy(out, delta.data() + at, count);
            out += count;
            at += count;
            break;
        }
    }
}

} // namespace text::delta
