#include "text/Characters.h"

#include "text/Windows1252.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace text {
namespace {

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The bytes of w equal to 0: their high bit set in the result, exactly (no carry between bytes).
std::uint64_t ZeroBytes(std::uint64_t w) { return ~(((w & ~kHighBits) + ~kHighBits) | w) & kHighBits; }

// Bytes that are not continuation bytes, less the LFs (each the second half of a CR LF), 8 at
// a time.
std::size_t CountUtf8(const char* bytes, std::size_t size)
{
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        const std::uint64_t continuations = w & ~(w << 1) & kHighBits;
        count +=
            8 - std::size_t(std::popcount(continuations)) - std::size_t(std::popcount(ZeroBytes(w ^ (kOnes * '\n'))));
    }
    for (; i < size; ++i)
        count += !IsContinuation(bytes[i]) && bytes[i] != '\n';
    return count;
}

std::size_t CountWindows1252(const char* bytes, std::size_t size)
{
    return size - std::size_t(std::count(bytes, bytes + size, '\n'));
}

} // namespace

bool IsCharacterBoundary(const TextDocument& document, Position pos, CodePage page)
{
    if (pos <= 0 || pos >= document.Length())
        return pos == 0 || pos == document.Length();
    const char byte = document.At(pos);
    if (byte == '\n' && document.At(pos - 1) == '\r')
        return false;
    return page == CodePage::Windows1252 || !IsContinuation(byte);
}

Position CharacterStart(const TextDocument& document, Position pos, CodePage page)
{
    pos = std::clamp<Position>(pos, 0, document.Length());
    while (!IsCharacterBoundary(document, pos, page))
        --pos;
    return pos;
}

Position NextCharacter(const TextDocument& document, Position pos, CodePage page)
{
    pos = std::clamp<Position>(pos, 0, document.Length());
    if (pos == document.Length())
        return pos;
    ++pos;
    while (!IsCharacterBoundary(document, pos, page))
        ++pos;
    return pos;
}

Position PreviousCharacter(const TextDocument& document, Position pos, CodePage page)
{
    pos = std::clamp<Position>(pos, 0, document.Length());
    return pos == 0 ? 0 : CharacterStart(document, pos - 1, page);
}

std::size_t CountCharacters(std::string_view bytes, CodePage page)
{
    return page == CodePage::Utf8 ? CountUtf8(bytes.data(), bytes.size())
                                  : CountWindows1252(bytes.data(), bytes.size());
}

Position CountCharacters(const TextDocument& document, Position from, Position to, CodePage page)
{
    // In pieces, so that at most one piece is copied where the range spans the gap.
    constexpr Position kPiece = 1 << 16;
    std::string scratch;
    Position count = 0;
    for (Position at = from; at < to; at += kPiece)
        count += Position(CountCharacters(document.Read(at, std::min(to, at + kPiece), scratch), page));
    return count;
}

char32_t CharacterAt(const TextDocument& document, Position pos, CodePage page)
{
    const auto byte = static_cast<unsigned char>(document.At(pos));
    if (page == CodePage::Windows1252)
        return Windows1252ToUnicode(byte);
    if (byte < 0x80)
        return byte;
    // The lead byte's length and the bits it carries; each continuation byte carries six more.
    const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    char32_t code = byte & (0x7F >> length);
    for (int i = 1; i < length && pos + i < document.Length(); ++i)
        code = code << 6 | (static_cast<unsigned char>(document.At(pos + i)) & 0x3F);
    return code;
}

} // namespace text
