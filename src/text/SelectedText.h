#pragma once
// The text last selected, as the X11 primary selection hands it out until something else is
// selected: read from the document while that part of it is unchanged, and kept as bytes of its
// own from the first edit that touches it.
#include "text/TextDocument.h"

#include <optional>
#include <string>

namespace text {

class SelectedText {
public:
    SelectedText(const TextDocument& document, Position from, Position to) : document_(&document), from_(from), to_(to)
    {
    }

    std::string Bytes() const;
    // Call for every edit of the document, after it is made.
    void Follow(const TextChange& change);
    // The document is going away: its bytes are kept.
    void Keep();
    // The whole text was replaced: what was selected is gone.
    void Lose();

private:
    const TextDocument* document_;
    Position from_;
    Position to_;
    std::optional<std::string> kept_;
    // Or, when a large edit removed all of it, the run the document handed over, from blockAt_.
    SharedBytes block_;
    Position blockAt_ = 0;
};

} // namespace text
