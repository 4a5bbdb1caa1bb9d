#include "text/LineBreaks.h"

#include "text/TextDocument.h"

#include <cstring>

namespace text::detail {

std::size_t CountLoneBreaks(const char* bytes, std::size_t size)
{
    // memchr runs over the long stretches between breaks far faster than a byte loop.
    std::size_t lone = 0;
    const char* end = bytes + size;
    for (const char* at = bytes; (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))); ++at)
        lone += at == bytes || at[-1] != '\r';
    for (const char* at = bytes; (at = static_cast<const char*>(std::memchr(at, '\r', size_t(end - at)))); ++at)
        lone += at + 1 == end || at[1] != '\n';
    return lone;
}

std::size_t ExpandLoneBreaks(char* bytes, std::size_t size, std::size_t added)
{
    if (added == 0)
        return size;
    // From the back, so each byte moves once; next is the original byte after i, which the
    // writing may already have overwritten.
    std::size_t out = size + added;
    char next = 0;
    for (std::size_t i = size; i-- > 0;) {
        const char c = bytes[i];
        if (c == '\n') {
            bytes[--out] = '\n';
            if (i == 0 || bytes[i - 1] != '\r')
                bytes[--out] = '\r';
        } else if (c == '\r' && (i + 1 == size || next != '\n')) {
            bytes[--out] = '\n';
            bytes[--out] = '\r';
        } else {
            bytes[--out] = c;
        }
        next = c;
    }
    return size + added;
}

std::size_t FindLineStarts(const char* bytes, std::size_t size, std::vector<std::uint32_t>& starts)
{
    starts.clear();
    starts.push_back(0);
    std::size_t pairs = 0;
    const char* end = bytes + size;
    for (const char* at = bytes; (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))); ++at) {
        pairs += at != bytes && at[-1] == '\r';
        starts.push_back(std::uint32_t(at + 1 - bytes));
    }
    return pairs;
}

std::size_t CountLoneCRs(const char* bytes, std::size_t size, std::size_t pairs)
{
    // Every CR is in a pair or alone.
    std::size_t crs = 0;
    const char* end = bytes + size;
    for (const char* at = bytes; (at = static_cast<const char*>(std::memchr(at, '\r', size_t(end - at)))); ++at)
        ++crs;
    return crs - pairs;
}

} // namespace text::detail

namespace text {

std::string NormaliseLineBreaks(std::string_view bytes)
{
    std::string out(bytes);
    const std::size_t added = detail::CountLoneBreaks(out.data(), out.size());
    const std::size_t size = out.size();
    out.resize(size + added);
    detail::ExpandLoneBreaks(out.data(), size, added);
    return out;
}

} // namespace text
