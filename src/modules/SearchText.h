#pragma once
// Byte searching for find and replace: counted strings, so NUL bytes in a text are searched
// like any others.
#include <cstddef>
#include <string>

// "a" to "z" become "A" to "Z"; every other byte stays.
void UpperCaseAZ(std::string& text);

// The first offset at or after from where pattern occurs in text; npos when none, also for an
// empty pattern or a start beyond the text.
size_t FindFrom(const std::string& text, size_t from, const std::string& pattern);
