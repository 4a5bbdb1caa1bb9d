// The Replace All pass against replacing match after match and searching anew after each, on
// texts, patterns, replacements, starts and piece sizes of any bytes: the edits it hands out,
// made in order, give the same text, and after each one the next match it names is where a
// fresh search finds it.
#include "modules/SearchText.h"

#include "Plain.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string NaiveReplaceAll(std::string text, bool matchCase, const std::string& pattern,
                            const std::string& replacement, size_t from)
{
    for (size_t cursor = from;;) {
        const size_t at = NaiveFind(matchCase ? text : NaiveUpper(text), cursor, pattern);
        if (at == std::string::npos)
            return text;
        text.replace(at, pattern.size(), replacement);
        cursor = at + replacement.size();
    }
}

// Few symbols, so that matches and overlaps are frequent; or the bytes as they came.
std::string Symbols(const uint8_t* data, size_t size, bool raw)
{
    static const char kSymbols[] = {'a', 'A', 'b', '\r', '\n', '\0', 'z', 'Z'};
    std::string s(reinterpret_cast<const char*>(data), size);
    if (!raw)
        for (char& c : s)
            c = kSymbols[(unsigned char)c % 8];
    return s;
}

} // namespace

// Input: pattern length, replacement length, flags, start, piece size seed; then the pattern,
// the replacement and the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const size_t patternLength = std::min<size_t>(data[0] % 8, size - 5);
    const size_t replacementLength = std::min<size_t>(data[1] % 8, size - 5 - patternLength);
    const bool matchCase = data[2] & 1, raw = data[2] & 2;
    const uint8_t* rest = data + 5;
    const std::string typed = Symbols(rest, patternLength, raw);
    const std::string replacement = Symbols(rest + patternLength, replacementLength, raw);
    const std::string text =
        Symbols(rest + patternLength + replacementLength, size - 5 - patternLength - replacementLength, raw);
    const std::string pattern = matchCase ? typed : NaiveUpper(typed);
    // Starts within the text mostly, now and then beyond it.
    const size_t from = data[3] == 0xFF ? std::string::npos : data[3] % (text.size() + 3);
    const unsigned seed = data[4];

    ReplaceAllPass pass(text, matchCase, pattern, replacement, from);
    std::string edited = text;
    size_t lastTo = 0;
    for (unsigned step = 0; !pass.Done(); ++step) {
        const size_t next = pass.NextMatch();
        Check(next >= lastTo && next + pattern.size() <= text.size());
        const long long shift = pass.Shift();
        const size_t span = 1 + (seed * (step + 1)) % 97;
        const ReplaceEdit edit = pass.Next(span);
        Check(edit.from == next && edit.from < edit.to && edit.to <= text.size());
        edited.replace(size_t((long long)edit.from + shift), edit.to - edit.from, edit.text);
        lastTo = edit.to;
        // What a fresh search after the last replacement finds.
        const size_t resume = size_t((long long)edit.to + pass.Shift());
        const size_t fresh = NaiveFind(matchCase ? edited : NaiveUpper(edited), resume, pattern);
        if (pass.Done())
            Check(fresh == std::string::npos);
        else
            Check(fresh == size_t((long long)pass.NextMatch() + pass.Shift()));
        // The text beyond the last edit is the snapshot's, moved by the shift.
        Check(edited.size() == size_t((long long)text.size() + pass.Shift()));
        Check(edited.compare(resume, std::string::npos, text, edit.to) == 0);
    }
    Check(edited == NaiveReplaceAll(text, matchCase, pattern, replacement, from));
    return 0;
}
