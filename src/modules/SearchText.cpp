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

std::string AsDocumentText(std::string_view text, size_t limit)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool lineBreak = text[i] == '\r' || text[i] == '\n';
        if (out.size() + (lineBreak ? 2 : 1) > limit)
            break;
        if (!lineBreak) {
            out += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        out += "\r\n";
    }
    return out;
}

ReplaceAllPass::ReplaceAllPass(std::string text, bool matchCase, std::string pattern, std::string replacement,
                               size_t from)
    : text_(std::move(text)),
      pattern_(std::move(pattern)),
      replacement_(std::move(replacement))
{
    if (!matchCase) {
        searched_ = text_;
        UpperCaseAZ(searched_);
    }
    next_ = FindFrom(Searched(), from, pattern_);
}

ReplaceEdit ReplaceAllPass::Next(size_t span)
{
    ReplaceEdit edit;
    edit.from = edit.to = next_;
    do {
        edit.text.append(text_, edit.to, next_ - edit.to);
        edit.text += replacement_;
        edit.to = next_ + pattern_.size();
        next_ = FindFrom(Searched(), edit.to, pattern_);
    } while (!Done() && next_ - edit.from + edit.text.size() < span);
    shift_ += (long long)edit.text.size() - (long long)(edit.to - edit.from);
    return edit;
}
