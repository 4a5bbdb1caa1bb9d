#pragma once
// Whether bytes are well-formed UTF-8 as Unicode defines it: no overlong form (C0, C1, and
// E0 or F0 with too small a second byte), no surrogate (ED A0..ED BF), nothing beyond U+10FFFF
// (F4 90 and up, F5..FF), no continuation byte without its lead and no character cut short.
// NUL and the other controls are characters like any other.
#include <cstdint>
#include <string_view>

namespace text {

// Fed the bytes in pieces, as a file is read; a character may be split between two pieces.
class Utf8Validator {
public:
    void Feed(std::string_view piece);
    // Valid so far, and not inside a character: what the whole text is once fed to its end.
    bool Valid() const { return !broken_ && need_ == 0; }

private:
    // Takes the continuation bytes still to come from at; returns where they end.
    const unsigned char* Continue(const unsigned char* at, const unsigned char* end);

    bool broken_ = false;
    std::uint8_t need_ = 0; // continuation bytes still to come
    // The range the next continuation byte must be in: narrower than 80..BF only right after
    // E0, ED, F0 and F4.
    std::uint8_t low_ = 0x80;
    std::uint8_t high_ = 0xBF;
};

bool IsValidUtf8(std::string_view bytes);

} // namespace text
