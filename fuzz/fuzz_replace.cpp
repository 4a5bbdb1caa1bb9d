// The Replace All pass, searching the text engine's snapshots, against replacing match after
// match and searching anew after each, on texts, patterns, replacements, starts and piece sizes
// of any bytes: the edits it hands out, made in order on the document, give the same text, and
// after each one the next match it names is where a fresh search finds it.
#include "modules/SearchText.h"
#include "text/TextDocument.h"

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

// Few symbols, so that matches and overlaps are frequent; or the bytes as they came. Line
// breaks as the document holds them.
std::string Symbols(const uint8_t* data, size_t size, bool raw)
{
    static const char kSymbols[] = {'a', 'A', 'b', '\r', '\n', '\0', 'z', 'Z'};
    std::string s(reinterpret_cast<const char*>(data), size);
    if (!raw)
        for (char& c : s)
            c = kSymbols[(unsigned char)c % 8];
    return text::NormaliseLineBreaks(s);
}

// The document as the editor's Replace All sees it: through a snapshot taken for each edit.
class DocumentText : public ReplacedText {
public:
    DocumentText(text::TextDocument& document, const std::string& pattern, bool matchCase)
        : document_(document),
          snapshot_(document.Snapshot()),
          pattern_(pattern),
          matchCase_(matchCase)
    {
    }
    size_t Find(size_t from) const override
    {
        const text::Position at = from > size_t(snapshot_->Length())
                                      ? text::kNotFound
                                      : snapshot_->Find(text::Position(from), pattern_, matchCase_);
        return at == text::kNotFound ? std::string::npos : size_t(at);
    }
    std::string Read(size_t from, size_t to) const override
    {
        return document_.Range(text::Position(from), text::Position(to));
    }

private:
    text::TextDocument& document_;
    std::shared_ptr<const text::TextSnapshot> snapshot_;
    const std::string& pattern_;
    bool matchCase_;
};

} // namespace

// Input: pattern length, replacement length, flags, start, piece size seed, gap position; then
// the pattern, the replacement and the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const size_t patternLength = std::min<size_t>(data[0] % 8, size - 6);
    const size_t replacementLength = std::min<size_t>(data[1] % 8, size - 6 - patternLength);
    const bool matchCase = data[2] & 1, raw = data[2] & 2;
    const uint8_t* rest = data + 6;
    const std::string pattern = Symbols(rest, patternLength, raw);
    const std::string replacement = Symbols(rest + patternLength, replacementLength, raw);
    const std::string text =
        Symbols(rest + patternLength + replacementLength, size - 6 - patternLength - replacementLength, raw);
    const std::string searched = matchCase ? pattern : NaiveUpper(pattern);
    // Starts within the text mostly, now and then beyond it.
    const size_t from = data[3] == 0xFF ? std::string::npos : data[3] % (text.size() + 3);
    const unsigned seed = data[4];

    text::TextDocument document;
    document.Load(text);
    // The gap somewhere in the text, so that matches across it are searched too.
    const text::Position gap = document.Snap(text::Position(data[5] % (text.size() + 1)));
    document.Insert(gap, "z");
    document.Erase(gap, gap + 1);

    ReplaceAllPass pass(pattern.size(), replacement);
    pass.Start(DocumentText(document, pattern, matchCase), from);
    const size_t first = NaiveFind(matchCase ? text : NaiveUpper(text), from, searched);
    Check(pass.Done() ? first == std::string::npos : first == pass.NextMatch());
    for (unsigned step = 0; !pass.Done(); ++step) {
        const std::string before = document.Text();
        const size_t next = pass.NextMatch();
        const size_t span = 1 + (seed * (step + 1)) % 97;
        const size_t joinGap = (seed >> 4) * step % 41;
        const ReplaceEdit edit = pass.Next(DocumentText(document, pattern, matchCase), span, joinGap);
        Check(edit.from == next && edit.from < edit.to && edit.to <= before.size());
        document.Replace(text::Position(edit.from), text::Position(edit.to), edit.text);
        // What a fresh search after the last replacement finds.
        const std::string edited = document.Text();
        Check(edited == std::string(before).replace(edit.from, edit.to - edit.from, edit.text));
        const size_t resume = edit.from + edit.text.size();
        const size_t fresh = NaiveFind(matchCase ? edited : NaiveUpper(edited), resume, searched);
        Check(pass.Done() ? fresh == std::string::npos : fresh == pass.NextMatch());
    }
    Check(document.Text() == NaiveReplaceAll(text, matchCase, searched, replacement, from));
    return 0;
}
