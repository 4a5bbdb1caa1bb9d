// Reading line breaks: CR LF, lone CR and lone LF each end a line; no CR or LF is left inside
// a line, every other byte is, and saving writes each break as CR LF.
#include "platform/qt/Codec.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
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

    const QString text = codec::FileToText(bytes);
    const QStringList read = text.split(u'\n');
    Check(size_t(read.size()) == lines.size());
    for (size_t n = 0; n < lines.size(); ++n) {
        const QString& line = read[qsizetype(n)];
        Check(!line.contains(u'\r') && !line.contains(u'\n'));
        Check(line == codec::ToText(lines[n]));
    }

    const std::string saved = codec::TextToCrLf(text);
    size_t breaks = 0;
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i] == '\r') {
            Check(i + 1 < saved.size() && saved[i + 1] == '\n');
            ++breaks;
        } else if (saved[i] == '\n') {
            Check(i > 0 && saved[i - 1] == '\r');
        }
    }
    Check(breaks == lines.size() - 1);
    // The program's count of positions: a line break is two.
    Check(saved.size() == size_t(text.size()) + breaks);
    return 0;
}
