#pragma once
// Inside the engine: the UTF-8 check of long texts 64 bytes at a time, with the processor's
// byte shuffles (SSSE3) where it has them.
namespace text::detail {

// Checks the bytes from at, a character start, in whole blocks, and returns where it stopped:
// at the start of the character that the last block ends in (at itself where there is nothing
// to do, too few bytes or no SSSE3). nullptr when a block holds a sequence that is not
// well-formed UTF-8. What lies after where it stopped is the caller's to check.
const unsigned char* CheckUtf8Blocks(const unsigned char* at, const unsigned char* end);

} // namespace text::detail
