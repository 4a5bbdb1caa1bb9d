// AsDocumentText against its own definition, on texts and limits of any bytes.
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

// Input: two bytes of limit, then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const unsigned limitSeed = data[0] | unsigned(data[1]) << 8;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    // A pattern as the document holds it: the longest start of its CR LF form that fits the
    // limit without half a line break.
    const size_t limit = limitSeed % 300;
    const std::string asDocument = AsDocumentText(text, limit);
    const std::string crLf = NaiveCrLf(text);
    Check(asDocument.size() <= limit && crLf.compare(0, asDocument.size(), asDocument) == 0);
    Check(asDocument.size() == crLf.size() || asDocument.size() + (crLf[asDocument.size()] == '\r' ? 2 : 1) > limit);
    Check(NaiveCrLf(asDocument) == asDocument);
    return 0;
}
