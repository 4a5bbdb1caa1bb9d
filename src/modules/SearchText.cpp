#include "modules/SearchText.h"

#include <cstring>
#include <string.h>

void UpperCaseAZ(std::string& text)
{
    // Without a branch per byte: mixed-case text would mispredict on most of them.
    for (char& c : text)
        c = char(c - (((unsigned char)(c - 'a') < 26u) << 5));
}

size_t FindFrom(const std::string& text, size_t from, const std::string& pattern)
{
    if (pattern.empty() || from > text.size() || text.size() - from < pattern.size())
        return std::string::npos;
    const char* begin = text.data() + from;
    const size_t length = text.size() - from;
    const void* found = pattern.size() == 1 ? std::memchr(begin, pattern[0], length)
                                            : ::memmem(begin, length, pattern.data(), pattern.size());
    return found ? size_t(static_cast<const char*>(found) - text.data()) : std::string::npos;
}
