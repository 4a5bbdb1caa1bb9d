// Find: memchr for the pattern's rarest byte (both of its cases when folding), then a compare
// at each place it occurs. The gap splits the text in two; matches across it are looked for in
// a small copy of the bytes either side.
#include "text/TextDocument.h"

#include <algorithm>
#include <cstring>

namespace text {
namespace {

// Without Match case only a to z and A to Z are one letter each: a byte as it is compared then.
// Without a branch per byte: mixed-case text would mispredict on most of them.
char Fold(char c) { return char(c - (((unsigned char)(c - 'a') < 26u) << 5)); }

// How common a byte is in web-page sources and plain text, most common first; bytes not
// listed are taken as rare.
constexpr std::string_view kCommonBytes = " etaoinsrhldcu\r\n<>=\"/mfpgwybv.,-:;k_'0123456789xjqz#&()";

int Commonness(unsigned char c)
{
    const size_t at = kCommonBytes.find(char(c));
    return at == std::string_view::npos ? 0 : int(kCommonBytes.size() - at);
}

class Matcher {
public:
    Matcher(std::string_view pattern, bool matchCase) : pattern_(pattern), matchCase_(matchCase)
    {
        if (!matchCase) {
            folded_.resize(pattern.size());
            std::transform(pattern.begin(), pattern.end(), folded_.begin(), Fold);
        }
        int best = 1 << 30;
        for (size_t i = 0; i < pattern.size(); ++i) {
            const unsigned char c = (unsigned char)pattern[i];
            const int rank = Folds(c) ? Commonness(c | 0x20) + Commonness(c & ~0x20) : Commonness(c);
            if (rank < best) {
                best = rank;
                rare_ = i;
            }
        }
        const unsigned char c = (unsigned char)pattern[rare_];
        first_ = char(Folds(c) ? c | 0x20 : c);
        second_ = char(Folds(c) ? c & ~0x20 : c);
    }

    // The first match that lies wholly in bytes[from, size); npos when none.
    size_t FindIn(const char* bytes, size_t size, size_t from) const
    {
        const size_t m = pattern_.size();
        if (size < m || from > size - m)
            return npos;
        // The rare byte of a match starting at s is at s + rare_, s in from .. size - m.
        const char* scan = bytes + from + rare_;
        const char* stop = bytes + size - m + rare_ + 1;
        // Each case's next place is kept until the other's have been passed, so every byte is
        // scanned once per case.
        const char* nextFirst = Next(scan, stop, first_);
        const char* nextSecond = first_ == second_ ? nullptr : Next(scan, stop, second_);
        while (nextFirst || nextSecond) {
            const bool takeFirst = !nextSecond || (nextFirst && nextFirst < nextSecond);
            const char* at = takeFirst ? nextFirst : nextSecond;
            if (Matches(at - rare_))
                return size_t(at - rare_ - bytes);
            if (takeFirst)
                nextFirst = Next(at + 1, stop, first_);
            else
                nextSecond = Next(at + 1, stop, second_);
        }
        return npos;
    }

    static constexpr size_t npos = size_t(-1);

private:
    // c stands for two bytes, its lower and upper case.
    bool Folds(unsigned char c) const { return !matchCase_ && Fold(char(c | 0x20)) == char(c & ~0x20); }

    static const char* Next(const char* from, const char* stop, char c)
    {
        return from >= stop ? nullptr : static_cast<const char*>(std::memchr(from, c, size_t(stop - from)));
    }

    bool Matches(const char* at) const
    {
        if (matchCase_)
            return std::memcmp(at, pattern_.data(), pattern_.size()) == 0;
        for (size_t i = 0; i < folded_.size(); ++i)
            if (Fold(at[i]) != folded_[i])
                return false;
        return true;
    }

    std::string_view pattern_;
    bool matchCase_;
    std::string folded_;
    size_t rare_ = 0;
    char first_ = 0;
    char second_ = 0;
};

} // namespace

Position TextDocument::Find(Position from, std::string_view pattern, bool matchCase) const
{
    const Position m = Position(pattern.size());
    const Position length = Length();
    if (m == 0 || from < 0 || from > length - m)
        return kNotFound;
    const Matcher matcher(pattern, matchCase);
    const char* data = data_.get();
    if (from < gapStart_) {
        const size_t at = matcher.FindIn(data, size_t(gapStart_), size_t(from));
        if (at != Matcher::npos)
            return Position(at);
        // Matches that start before the gap and end after it.
        const Position seamFrom = std::max(from, gapStart_ - (m - 1));
        const Position seamTo = std::min(length, gapStart_ + m - 1);
        if (seamFrom < gapStart_ && seamTo > gapStart_) {
            std::string seam;
            Read(seamFrom, seamTo, seam);
            const size_t inSeam = matcher.FindIn(seam.data(), seam.size(), 0);
            if (inSeam != Matcher::npos)
                return seamFrom + Position(inSeam);
        }
    }
    const Position after = std::max(from, gapStart_);
    const size_t at = matcher.FindIn(data + gapEnd_, size_t(length - gapStart_), size_t(after - gapStart_));
    return at == Matcher::npos ? kNotFound : gapStart_ + Position(at);
}

Position TextSnapshot::Find(Position from, std::string_view pattern, bool matchCase) const
{
    if (document_)
        return document_->FindAsItStood(*this, from, pattern, matchCase);
    if (pattern.empty() || from < 0 || from > Length())
        return kNotFound;
    const size_t at = Matcher(pattern, matchCase).FindIn(copy_.data(), copy_.size(), size_t(from));
    return at == Matcher::npos ? kNotFound : Position(at);
}

} // namespace text
