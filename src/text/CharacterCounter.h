#pragma once
// The characters from a line's start to the caret, asked for on every key: kept from one
// question to the next, so that a key at the end of a 10 MB line counts the bytes it moved over,
// not the line again. Edits after the counted range keep the count, edits before it move it,
// edits inside it start it afresh.
#include "text/CodePage.h"
#include "text/TextDocument.h"

namespace text {

class CharacterCounter : private TextObserver {
public:
    explicit CharacterCounter(TextDocument& document);
    ~CharacterCounter() override;
    CharacterCounter(const CharacterCounter&) = delete;
    CharacterCounter& operator=(const CharacterCounter&) = delete;

    // As CountCharacters(document, from, to, page).
    Position Count(Position from, Position to, CodePage page);

private:
    void TextChanged(const TextChange& change) override;
    void TextLoaded() override { counted_ = false; }

    TextDocument& document_;
    bool counted_ = false;
    CodePage page_ = CodePage::Utf8;
    Position from_ = 0;
    Position to_ = 0;
    Position count_ = 0;
};

} // namespace text
