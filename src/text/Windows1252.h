#pragma once
// Windows-1252 as Unicode. 0x80..0x9F hold its own characters, and the five bytes it leaves
// unassigned (81, 8D, 8F, 90, 9D) stand for the C1 controls of the same value, so that every
// byte is a character and comes back as itself; every other byte is the Latin-1 character of
// its value.
#include <array>

namespace text {

inline constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char16_t Windows1252ToUnicode(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t(byte);
}

} // namespace text
