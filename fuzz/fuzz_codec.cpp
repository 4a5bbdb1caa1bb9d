// Bytes to editor text and back: every byte value survives, line breaks come back as CR LF.
// Then arbitrary editor text (the input read as UTF-16) to bytes: one byte per character,
// two per line break, '?' exactly for what has no byte.
#include "platform/qt/Codec.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// CR LF, lone CR and lone LF each become CR LF.
std::string CrLf(std::string_view bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else {
            out += bytes[i];
        }
    }
    return out;
}

bool Separator(QChar c) { return c == u'\n' || c == QChar::ParagraphSeparator; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const QString plain = codec::ToText(bytes);
    Check(size_t(plain.size()) == size);
    Check(codec::ToBytes(plain) == bytes);

    const QString text = codec::FileToText(bytes);
    const std::string saved = codec::TextToCrLf(text);
    Check(saved == CrLf(bytes));
    Check(codec::FileToText(saved) == text);
    Check(codec::Representable(text) == text);

    // Editor text of any characters, line breaks as '\n' or U+2029.
    QString any(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        any[qsizetype(i / 2)] = QChar(char16_t(data[i] | data[i + 1] << 8));
    const std::string out = codec::TextToCrLf(any);
    size_t at = 0;
    bool hasCr = false;
    for (qsizetype i = 0; i < any.size(); ++i) {
        const QChar c = any[i];
        if (c.isHighSurrogate() && i + 1 < any.size() && any[i + 1].isLowSurrogate())
            ++i; // one character, one '?'
        if (Separator(c)) {
            Check(out.compare(at, 2, "\r\n") == 0);
            at += 2;
            continue;
        }
        Check(at < out.size());
        const unsigned char b = static_cast<unsigned char>(out[at++]);
        if (codec::HasByte(c))
            Check(codec::ByteToChar(b) == c);
        else
            Check(b == '?');
        hasCr = hasCr || c == u'\r';
    }
    Check(at == out.size());
    Check(codec::TextToCrLf(codec::Representable(any)) == out);
    // Read back, the text is what was shown (Representable), line breaks as '\n'. A CR inside
    // a line would come back as a break; the editor never holds one.
    if (!hasCr) {
        QString shown = codec::Representable(any);
        for (QChar& c : shown)
            if (Separator(c))
                c = u'\n';
        Check(codec::FileToText(out) == shown);
    }
    return 0;
}
