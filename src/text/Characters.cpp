/*
 * Finds characters from the bytes around a position, with nothing stored between calls.
 * IsCharacterBoundary holds the rule for the steps, which clamp their position and then walk byte
 * by byte until it agrees. The counts judge each byte by itself instead, so a long range can be
 * cut into pieces anywhere. Decoding takes a character's length from its lead byte.
 */
#include "text/Characters.h"

#include "text/Windows1252.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace text {
namespace {

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Counts a character where a byte is neither a continuation byte (80..BF, which as signed
// chars are below -64) nor an LF (the second half of a CR LF); with units, one more for a lead
// byte of four (F0..F7, -16 and up). In blocks of fixed length, which the compiler turns into
// vector code.
template <bool units>
std::size_t CountUtf8(const char* bytes, std::size_t size)
{
    const auto counts = [](signed char b) { return int(b >= -64 && b != '\n') + int(units && b >= -16 && b < 0); };
    constexpr std::size_t kBlock = 64;
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        // A byte adds at most 2, so a block's sum is at most 128 and an int holds it.
        int block = 0;
        for (std::size_t k = 0; k < kBlock; ++k)
            block += counts(static_cast<signed char>(bytes[i + k]));
        count += std::size_t(block);
    }
    for (; i < size; ++i)
        count += std::size_t(counts(static_cast<signed char>(bytes[i])));
    return count;
}

std::size_t CountWindows1252(const char* bytes, std::size_t size)
{
    // A CR LF counts once, by its CR.
    return size - std::size_t(std::count(bytes, bytes + size, '\n'));
}

} // namespace

bool IsCharacterBoundary(const TextDocument& document, Position pos, CodePage page)
{
    // The two ends are boundaries whatever the bytes are, and a position outside the text is none.
    // This also keeps both reads below within the text, pos - 1 included.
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
    // Ends at 0 at the latest, which is a boundary.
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
    // Ends at Length() at the latest. From the CR of a CR LF this takes two steps, as the position
    // before the LF is refused.
    while (!IsCharacterBoundary(document, pos, page))
        ++pos;
    return pos;
}

Position PreviousCharacter(const TextDocument& document, Position pos, CodePage page)
{
    pos = std::clamp<Position>(pos, 0, document.Length());
    // One byte back lands inside the character before pos or on its start: with three bytes at
    // 10..12 and pos 13, it goes to 12, then back to 10.
    return pos == 0 ? 0 : CharacterStart(document, pos - 1, page);
}

std::size_t CountCharacters(std::string_view bytes, CodePage page)
{
    return page == CodePage::Utf8 ? CountUtf8<false>(bytes.data(), bytes.size())
                                  : CountWindows1252(bytes.data(), bytes.size());
}

// In pieces, so that at most one piece is copied where the range spans the gap.
template <typename Count>
Position CountInPieces(const TextDocument& document, Position from, Position to, Count count)
{
    constexpr Position kPiece = 1 << 16;
    std::string scratch;
    Position total = 0;
    // A piece may end inside a character or between CR and LF without harm: the lead byte or the
    // CR is counted in its own piece, and the rest adds nothing in the next.
    for (Position at = from; at < to; at += kPiece)
        total += Position(count(document.Read(at, std::min(to, at + kPiece), scratch)));
    return total;
}

Position CountCharacters(const TextDocument& document, Position from, Position to, CodePage page)
{
    return CountInPieces(document, from, to, [page](std::string_view bytes) { return CountCharacters(bytes, page); });
}

Position CountUtf16Units(const TextDocument& document, Position from, Position to, CodePage page)
{
    // Each Windows-1252 character fits in one 16-bit unit, so the two counts are equal.
    if (page == CodePage::Windows1252)
        return CountCharacters(document, from, to, page);
    return CountInPieces(document, from, to,
                         [](std::string_view bytes) { return CountUtf8<true>(bytes.data(), bytes.size()); });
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
    // For E2 82 AC the length is 3 and the mask 0F, so code starts as 2, becomes 82 and ends as
    // 20AC (all hexadecimal).
    char32_t code = byte & (0x7F >> length);
    for (int i = 1; i < length && pos + i < document.Length(); ++i)
        code = code << 6 | (static_cast<unsigned char>(document.At(pos + i)) & 0x3F);
    return code;
}

char32_t Utf8CharacterAt(std::string_view bytes, std::size_t at, std::size_t* length)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const std::size_t size = lead < 0xC0 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // A continuation byte in the lead's place also gives U+FFFD, with length 1. The length is at
    // least 1 and stays within bytes, so a caller can step by it: a four-byte lead with two bytes
    // left gives 2.
    if (bytes.size() - at < size || (lead >= 0x80 && lead < 0xC0)) {
        *length = std::min(size, bytes.size() - at);
        return 0xFFFD;
    }
    *length = size;
    if (size == 1)
        return lead;
    char32_t code = lead & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i)
        code = code << 6 | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
    return code;
}

} // namespace text
