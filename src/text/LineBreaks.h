#pragma once
// Inside the engine: the line-break scans that loading and NormaliseLineBreaks share.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace text::detail {

// The bytes that normalising would add: one per lone CR and per lone LF.
std::size_t CountLoneBreaks(const char* bytes, std::size_t size);
// Normalises in place; bytes has room for size + added. Returns the new size.
std::size_t ExpandLoneBreaks(char* bytes, std::size_t size, std::size_t added);
// The start of every line of CR LF text: 0, and the offset after each LF. Returns how many of
// those LFs have a CR before them.
std::size_t FindLineStarts(const char* bytes, std::size_t size, std::vector<std::uint32_t>& starts);
// CRs with no LF after them, given the CR LF pairs that FindLineStarts counted.
std::size_t CountLoneCRs(const char* bytes, std::size_t size, std::size_t pairs);

} // namespace text::detail
