#pragma once
// What the fuzzers hold the program's code against: how a harness fails, and the plain
// definitions of searching that the fast code stands for.
#include "Reference.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Ends the run, so that libFuzzer keeps the input.
inline void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// The first place at or after from where pattern stands in text, byte for byte.
inline size_t NaiveFind(const std::string& text, size_t from, const std::string& pattern)
{
    if (pattern.empty() || from > text.size())
        return std::string::npos;
    for (size_t at = from; at + pattern.size() <= text.size(); ++at)
        if (std::memcmp(text.data() + at, pattern.data(), pattern.size()) == 0)
            return at;
    return std::string::npos;
}

// Each byte as a search without Match case compares it.
inline std::string NaiveUpper(std::string s)
{
    for (char& c : s)
        c = reference::FoldAZ(c);
    return s;
}
