// FindFrom against the plain search it stands for, on texts, patterns and starts of any bytes;
// UpperCaseAZ and AsDocumentText against their own definitions.
#include "modules/SearchText.h"

#include "Plain.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Every line break (CR LF, lone CR, lone LF) as CR LF.
std::string NaiveCrLf(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            out += "\r\n";
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

// Input: pattern length, two bytes of start, then the pattern and the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const size_t patternLength = std::min<size_t>(data[0] % 16, size - 3);
    const unsigned start = data[1] | unsigned(data[2]) << 8;
    const std::string pattern(reinterpret_cast<const char*>(data + 3), patternLength);
    const std::string text(reinterpret_cast<const char*>(data + 3 + patternLength), size - 3 - patternLength);

    // Starts around the text's length matter most; now and then one far beyond it.
    const size_t from = start == 0xFFFF ? std::string::npos : start % (text.size() + 3);
    Check(FindFrom(text, from, pattern) == NaiveFind(text, from, pattern));

    // Searching without Match case: both sides upper-cased first.
    std::string upperText = text, upperPattern = pattern;
    UpperCaseAZ(upperText);
    UpperCaseAZ(upperPattern);
    Check(upperText == NaiveUpper(text));
    Check(upperText.size() == text.size());
    std::string twice = upperText;
    UpperCaseAZ(twice);
    Check(twice == upperText);
    Check(FindFrom(upperText, from, upperPattern) == NaiveFind(NaiveUpper(text), from, NaiveUpper(pattern)));

    // Every match the search walks through, one after the other, as Find Next does.
    size_t expected = NaiveFind(text, 0, pattern);
    for (size_t at = FindFrom(text, 0, pattern); at != std::string::npos; at = FindFrom(text, at + 1, pattern)) {
        Check(at == expected);
        expected = NaiveFind(text, at + 1, pattern);
    }
    Check(expected == std::string::npos);

    // A pattern as the document holds it: the longest start of its CR LF form that fits the
    // limit without half a line break.
    const size_t limit = start % 300;
    const std::string asDocument = AsDocumentText(text, limit);
    const std::string crLf = NaiveCrLf(text);
    Check(asDocument.size() <= limit && crLf.compare(0, asDocument.size(), asDocument) == 0);
    Check(asDocument.size() == crLf.size() || asDocument.size() + (crLf[asDocument.size()] == '\r' ? 2 : 1) > limit);
    Check(NaiveCrLf(asDocument) == asDocument);
    return 0;
}
