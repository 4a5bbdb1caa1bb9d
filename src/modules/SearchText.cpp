/*
 * Brings line breaks to one form and turns a Replace All into a series of edits. Start finds the
 * first match; each Next then gathers close matches into one edit and looks ahead for the match
 * after them. The caller has to make each edit before asking for another, because the stored
 * position already counts on it.
 */
#include "modules/SearchText.h"

#include <vector>

std::string AsDocumentText(std::string_view text, size_t limit)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool lineBreak = text[i] == '\r' || text[i] == '\n';
        // With one byte of room left a break is dropped whole.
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

void ReplaceAllPass::Start(const ReplacedText& text, size_t from)
{
    next_ = from == std::string::npos ? from : text.Find(from);
}

ReplaceEdit ReplaceAllPass::Next(const ReplacedText& text, size_t span, size_t joinGap)
{
    std::vector<size_t> matches{next_};
    size_t end = next_ + patternLength_;
    size_t written = replacement_.size();
    for (;;) {
        // Found before the edit is made, then shifted below: replacing 3 bytes at 10 with 5 moves
        // a match at 100 to 102.
        next_ = text.Find(end);
        if (Done() || next_ - end >= joinGap || next_ - matches.front() + written >= span)
            break;
        matches.push_back(next_);
        end = next_ + patternLength_;
        written += replacement_.size();
    }
    ReplaceEdit edit;
    edit.from = matches.front();
    edit.to = end;
    const std::string old = matches.size() > 1 ? text.Read(edit.from, edit.to) : std::string();
    for (size_t i = 0; i < matches.size(); ++i) {
        if (i > 0)
            edit.text.append(old, matches[i - 1] + patternLength_ - edit.from,
                             matches[i] - matches[i - 1] - patternLength_);
        edit.text += replacement_;
    }
    // The text after the edit moves by what it adds.
    if (!Done())
        next_ = next_ + edit.text.size() - (edit.to - edit.from);
    return edit;
}
