// Reading line breaks as the document loads a file: CR LF, lone CR and lone LF each end a line,
// no CR or LF is left inside a line, every other byte is; the text holds each break as CR LF,
// and a file that already has CR LF breaks only loads and saves unchanged.
#include "text/TextDocument.h"

#include "Plain.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// As the program saves: the whole text in one piece.
std::string_view LoadAndSave(text::TextDocument& document, std::string_view file)
{
    document.LoadFrom(text::Position(file.size()), [&](char* out) { std::memcpy(out, file.data(), file.size()); });
    return document.Contiguous();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += bytes[i];
        }
    }
    std::string crlf = lines[0];
    for (size_t n = 1; n < lines.size(); ++n)
        crlf += "\r\n" + lines[n];

    const std::string normalised = text::NormaliseLineBreaks(bytes);
    Check(normalised == crlf);
    Check(text::NormaliseLineBreaks(normalised) == normalised);

    text::TextDocument document;
    Check(LoadAndSave(document, bytes) == crlf);
    Check(document.Length() == text::Position(crlf.size()));
    Check(size_t(document.LineCount()) == lines.size());
    for (size_t n = 0; n < lines.size(); ++n) {
        const auto line = text::Position(n);
        Check(document.Range(document.LineStart(line), document.LineEnd(line)) == lines[n]);
    }

    // Loaded again from what was saved, into the same document: not a byte changes.
    const std::string saved(document.Contiguous());
    Check(LoadAndSave(document, saved) == saved);
    Check(size_t(document.LineCount()) == lines.size());
    return 0;
}
