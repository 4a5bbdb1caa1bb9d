#include "text/Utf8Vector.h"

// After Keiser and Lemire, "Validating UTF-8 in less than one instruction per byte" (2021):
// every error is a pattern in the high and low nibble of a byte and the high nibble of the
// next, looked up in three 16-entry tables; continuation bytes that a lead of three or four
// bytes calls for are checked with the bytes two and three before.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace text::detail {
namespace {

constexpr char kTooShort = 1 << 0;       // a lead, then no continuation
constexpr char kTooLong = 1 << 1;        // ASCII, then a continuation
constexpr char kOverlong3 = 1 << 2;      // E0 80..9F
constexpr char kTooLarge = 1 << 3;       // F4 90..BF, F5..FF
constexpr char kSurrogate = 1 << 4;      // ED A0..BF
constexpr char kOverlong2 = 1 << 5;      // C0, C1
constexpr char kTooLarge1000 = 1 << 6;   // F5..FF 80..8F
constexpr char kOverlong4 = 1 << 6;      // F0 80..8F
constexpr char kTwoConts = char(1 << 7); // a continuation after a continuation: fine only where
                                         // a longer lead calls for it
constexpr char kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("ssse3"))) __m128i Lookup(__m128i nibbles, __m128i table)
{
    return _mm_shuffle_epi8(table, nibbles);
}

__attribute__((target("ssse3"))) __m128i HighNibbles(__m128i v)
{
    return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
}

// The errors of the 16 bytes of input, given the 16 before them.
__attribute__((target("ssse3"))) __m128i BlockErrors(__m128i input, __m128i before)
{
    const __m128i byte1High =
        _mm_setr_epi8(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts,
                      kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
                      kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
    constexpr char kLarge = kCarry | kTooLarge | kTooLarge1000;
    const __m128i byte1Low = _mm_setr_epi8(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry,
                                           kCarry, kCarry | kTooLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
                                           kLarge, kLarge, kLarge | kSurrogate, kLarge, kLarge);
    constexpr char kContinuation = kTooLong | kOverlong2 | kTwoConts;
    const __m128i byte2High =
        _mm_setr_epi8(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                      kContinuation | kOverlong3 | kTooLarge1000 | kOverlong4, kContinuation | kOverlong3 | kTooLarge,
                      kContinuation | kSurrogate | kTooLarge, kContinuation | kSurrogate | kTooLarge, kTooShort,
                      kTooShort, kTooShort, kTooShort);

    const __m128i previous1 = _mm_alignr_epi8(input, before, 15);
    const __m128i special =
        _mm_and_si128(_mm_and_si128(Lookup(HighNibbles(previous1), byte1High),
                                    Lookup(_mm_and_si128(previous1, _mm_set1_epi8(0x0F)), byte1Low)),
                      Lookup(HighNibbles(input), byte2High));
    // The third and fourth bytes of a character: there kTwoConts is right, anywhere else wrong.
    const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(input, before, 14), _mm_set1_epi8(char(0xE0 - 0x80)));
    const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(input, before, 13), _mm_set1_epi8(char(0xF0 - 0x80)));
    const __m128i must = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(char(0x80)));
    return _mm_xor_si128(must, special);
}

__attribute__((target("ssse3"))) const unsigned char* CheckWithShuffles(const unsigned char* at,
                                                                        const unsigned char* end)
{
    const unsigned char* const start = at;
    __m128i before = _mm_setzero_si128(); // at is a character start: as if ASCII came before
    __m128i errors = _mm_setzero_si128();
    // Where the bytes before end in a lead byte whose character needs more than is left.
    const __m128i kLastRoom = _mm_setr_epi8(char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
                                            char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
                                            char(0xFF), char(0xF0 - 1), char(0xE0 - 1), char(0xC0 - 1));
    for (; end - at >= 64; at += 64) {
        for (int i = 0; i < 64; i += 16) {
            const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
            // ASCII is wrong only where the bytes before it end inside a character.
            const __m128i found =
                _mm_movemask_epi8(input) == 0 ? _mm_subs_epu8(before, kLastRoom) : BlockErrors(input, before);
            errors = _mm_or_si128(errors, found);
            before = input;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) != 0xFFFF)
            return nullptr;
    }
    // Back to the start of the character the last block may have cut.
    for (int back = 1; back <= 3 && back <= at - start; ++back) {
        const unsigned char b = at[-back];
        if (b < 0x80)
            break;
        if (b >= 0xC0)
            return at - back;
    }
    return at;
}

} // namespace

const unsigned char* CheckUtf8Blocks(const unsigned char* at, const unsigned char* end)
{
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    return shuffles ? CheckWithShuffles(at, end) : at;
}

} // namespace text::detail

#else

namespace text::detail {

const unsigned char* CheckUtf8Blocks(const unsigned char* at, const unsigned char*) { return at; }

} // namespace text::detail

#endif
