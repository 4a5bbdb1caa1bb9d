#include "modules/SearchText.h"

#include <algorithm>
#include <functional>

void UpperCaseAZ(std::string& text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
}

size_t FindFrom(const std::string& text, size_t from, const std::string& pattern)
{
    if (pattern.empty() || from > text.size() || text.size() - from < pattern.size())
        return std::string::npos;
    const auto begin = text.begin() + std::ptrdiff_t(from);
    const auto found =
        std::search(begin, text.end(), std::boyer_moore_horspool_searcher(pattern.begin(), pattern.end()));
    return found == text.end() ? std::string::npos : size_t(found - text.begin());
}
