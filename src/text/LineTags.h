#pragma once
// A small value for every logical line, 0 for most (the view keeps each paragraph's alignment
// here), following the document's edits: the lines a line break splits off take the value of
// the line it split; lines joined keep the first one's.
#include "text/TextDocument.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace text {

class LineTags : public TextObserver {
public:
    explicit LineTags(TextDocument& document);
    ~LineTags() override;
    LineTags(const LineTags&) = delete;
    LineTags& operator=(const LineTags&) = delete;

    std::uint8_t At(Position line) const;
    // Lines first..last, both included.
    void Set(Position first, Position last, std::uint8_t value);

    void TextChanged(const TextChange& change) override;
    void TextLoaded() override { tags_.clear(); }

private:
    using Tag = std::pair<Position, std::uint8_t>;
    TextDocument& document_;
    std::vector<Tag> tags_; // sorted by line; only the lines whose value is not 0
};

} // namespace text
