// The UTF-8 check against Unicode's definition decoded the slow way, whole and in pieces;
// then, on valid text, the steps by characters against the characters that definition finds.
#include "text/Characters.h"
#include "text/CodePage.h"
#include "text/Utf8Validator.h"

#include "Plain.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Character {
    size_t start;
    char32_t code;
};

// The characters of bytes by the definition, or false where they are not well-formed UTF-8.
bool NaiveDecode(const std::string& bytes, std::vector<Character>& characters)
{
    for (size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        if (length == 0 || at + size_t(length) > bytes.size())
            return false;
        char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[at + size_t(i)]);
            if ((next >> 6) != 0x2)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        characters.push_back({at, code});
        at += size_t(length);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte says where the text is split into pieces; the rest is the text.
    if (size == 0)
        return 0;
    const size_t step = size_t(data[0]) * 3 + 1;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<Character> characters;
    const bool valid = NaiveDecode(bytes, characters);
    Check(text::IsValidUtf8(bytes) == valid);
    text::Utf8Validator pieces;
    for (size_t at = 0; at < bytes.size(); at += step)
        pieces.Feed(std::string_view(bytes).substr(at, step));
    Check(pieces.Valid() == valid);
    if (!valid) {
        Check(text::ChooseCodePage(bytes) == text::CodePage::Windows1252);
        return 0;
    }

    // Line breaks are CR LF in the document, and each is one character.
    text::TextDocument document;
    document.Load(bytes);
    const std::string held = document.Text();
    characters.clear();
    Check(NaiveDecode(held, characters));
    std::vector<text::Position> starts;
    for (size_t i = 0; i < characters.size(); ++i)
        if (!(characters[i].code == '\n' && i > 0 && characters[i - 1].code == '\r'))
            starts.push_back(text::Position(characters[i].start));
    starts.push_back(document.Length());

    const auto page = text::CodePage::Utf8;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        Check(text::NextCharacter(document, starts[i], page) == starts[i + 1]);
        Check(text::PreviousCharacter(document, starts[i + 1], page) == starts[i]);
        for (text::Position inside = starts[i] + 1; inside < starts[i + 1]; ++inside)
            Check(text::CharacterStart(document, inside, page) == starts[i]);
    }
    size_t next = 0;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        while (characters[next].start != size_t(starts[i]))
            ++next;
        Check(text::CharacterAt(document, starts[i], page) == characters[next].code);
    }
    const auto count = text::Position(starts.size() - 1);
    Check(text::CountCharacters(document, 0, document.Length(), page) == count);
    Check(text::CountCharacters(held, page) == size_t(count));
    return 0;
}
