// Bytes to shown text and back: every byte value survives, and the shown text typed or pasted
// again gives the same bytes. Then arbitrary typed text (the input read as UTF-16) to bytes:
// one byte per character, '?' exactly for what has no byte, one for a character beyond 16 bits.
// In a UTF-8 document: valid bytes shown and typed again are the same bytes, and any typed
// text becomes valid UTF-8 that shows as typed.
#include "platform/qt/Codec.h"
#include "text/Utf8Validator.h"

#include "Plain.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The byte of each character, -1 for none: the inverse of the byte table, found by looking.
const std::array<int, 0x10000>& ByteOfChar()
{
    static const std::array<int, 0x10000> table = [] {
        std::array<int, 0x10000> bytes;
        bytes.fill(-1);
        for (int b = 0; b < 256; ++b) {
            const char16_t c = codec::ByteToChar(static_cast<unsigned char>(b)).unicode();
            Check(bytes[c] < 0); // no two bytes show as one character
            bytes[c] = b;
        }
        return bytes;
    }();
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::array<int, 0x10000>& byteOf = ByteOfChar();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const QString shown = codec::ToText(bytes);
    Check(size_t(shown.size()) == size);
    for (size_t i = 0; i < size; ++i)
        Check(byteOf[shown[qsizetype(i)].unicode()] == data[i]);
    Check(codec::ToBytes(shown) == bytes);
    Check(codec::Representable(shown) == shown);

    // Typed text of any characters.
    QString typed(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        typed[qsizetype(i / 2)] = QChar(char16_t(data[i] | data[i + 1] << 8));
    const QString representable = codec::Representable(typed);
    qsizetype at = 0;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        Check(codec::HasByte(c) == (byteOf[c.unicode()] >= 0));
        Check(at < representable.size());
        const QChar kept = representable[at++];
        if (byteOf[c.unicode()] >= 0 || c == QChar::ParagraphSeparator) {
            Check(kept == c);
            continue;
        }
        Check(kept == u'?');
        if (c.isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate())
            ++i; // one character, one '?'
    }
    Check(at == representable.size());
    Check(codec::Representable(representable) == representable);

    const std::string typedBytes = codec::ToBytes(representable);
    Check(typedBytes.size() == size_t(representable.size()));
    bool separator = false;
    for (qsizetype i = 0; i < representable.size(); ++i) {
        const int b = byteOf[representable[i].unicode()];
        Check(static_cast<unsigned char>(typedBytes[size_t(i)]) == (b >= 0 ? b : '?'));
        separator = separator || representable[i] == QChar::ParagraphSeparator;
    }
    // Shown again, the bytes are the text as typed. A paragraph separator has no byte: the
    // caller makes it a line break first.
    if (!separator)
        Check(codec::ToText(typedBytes) == representable);

    const auto utf8 = text::CodePage::Utf8;
    if (text::IsValidUtf8(bytes)) {
        const QString decoded = codec::ToText(bytes, utf8);
        Check(codec::TextLength(bytes, utf8) == decoded.size());
        Check(codec::ToBytes(decoded, utf8) == bytes);
    }
    const std::string typedUtf8 = codec::ToBytes(typed, utf8);
    Check(text::IsValidUtf8(typedUtf8));
    Check(codec::ToText(typedUtf8, utf8) == codec::Representable(typed, utf8));
    return 0;
}
