/*
 * Converts between the document's bytes and Qt's UTF-16 text. The functions without a page work in
 * Windows-1252, through a table for decoding and a search for encoding; those with a page choose
 * between these and UTF-8. Text leaving the document has its CR LF pairs shortened to LF, and text
 * entering it has paragraph separators turned into LF. Two further functions translate between
 * byte counts and UTF-16 counts, and the last ones handle program strings and file names, which
 * follow other rules than document text.
 */
#include "platform/qt/Codec.h"

#include "text/Windows1252.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace codec {
namespace {

// Runs at compile time, so decoding a byte is one array read.
constexpr std::array<char16_t, 256> MakeByteTable()
{
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = text::Windows1252ToUnicode(static_cast<unsigned char>(b));
    return table;
}
constexpr std::array<char16_t, 256> kByteToChar = MakeByteTable();

// Outside 0x80 to 0x9F a byte equals its character, so only those 32 places need a search: a match
// at index 5 gives 0x85. The result is -1 if nothing matches, as for either half of a surrogate
// pair.
int ByteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c < 0x100))
        return c;
    for (int i = 0; i < 32; ++i)
        if (text::kWindows1252High[i] == c)
            return 0x80 + i;
    return -1;
}

// '?' for characters that have no byte.
char CharToByte(QChar ch)
{
    const int b = ByteOf(ch.unicode());
    return b < 0 ? '?' : char(b);
}

} // namespace

QChar ByteToChar(unsigned char byte) { return QChar(kByteToChar[byte]); }

bool HasByte(QChar ch) { return ByteOf(ch.unicode()) >= 0; }

// Text index and byte index stay equal here, since each byte gives exactly one UTF-16 unit.
QString ToText(std::string_view bytes)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (unsigned char b : bytes)
        *out++ = kByteToChar[b];
    return text;
}

// Works unit by unit, so a surrogate pair would come out as two question marks; Representable
// makes it one beforehand.
std::string ToBytes(QStringView text)
{
    std::string bytes(size_t(text.size()), '\0');
    char* out = bytes.data();
    for (QChar c : text)
        *out++ = CharToByte(c);
    return bytes;
}

QString Representable(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The separator has no byte and would become '?', so it is let through before the test can
        // reject it.
        if (c == QChar::ParagraphSeparator || HasByte(c)) {
            out += c;
            continue;
        }
        // A character beyond 16 bits is two code units, and still one character.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        out += u'?';
    }
    return out;
}

// Only CR LF pairs change; a lone CR stays. The result can be shorter than the bytes, so its
// positions are not document positions: "a\r\nb" goes from four to three.
QString ToExternalText(std::string_view bytes)
{
    QString text = ToText(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

std::string ToDocumentBytes(QStringView text)
{
    // The separator has to become LF before ToBytes, which would write '?' for it. No CR is added
    // here.
    QString representable = Representable(text);
    representable.replace(QChar::ParagraphSeparator, u'\n');
    return ToBytes(representable);
}

} // namespace codec

namespace codec {
namespace {

// In the sequence high, high, low only the first unit is alone, as the second pairs with the
// third.
bool IsLoneSurrogate(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 == text.size() || !text[i + 1].isLowSurrogate();
    return c.isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate());
}

// Every character that UTF-8 has, which is all but half a surrogate pair.
QString Utf8Representable(QStringView text)
{
    // The test reads the untouched text while the copy is changed, so one replacement cannot alter
    // the verdict on its neighbour. The length stays the same.
    QString out = text.toString();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (IsLoneSurrogate(text, i))
            out[i] = QChar::ReplacementCharacter;
    return out;
}

std::string Utf8Bytes(QStringView text)
{
    // Qt's encoder would write '?' for half a surrogate pair.
    const QByteArray encoded = Utf8Representable(text).toUtf8();
    // The size is passed along so that a zero byte in the text does not cut it short.
    return std::string(encoded.constData(), size_t(encoded.size()));
}

bool IsUtf8(text::CodePage page) { return page == text::CodePage::Utf8; }

// The bytes of the UTF-8 character whose lead byte is lead, and the UTF-16 units it is.
int Utf8Length(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }
// A continuation byte would also count as one unit here, so callers must pass lead bytes only.
int Utf16Units(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }

} // namespace

QString ToText(std::string_view bytes, text::CodePage page)
{
    if (!IsUtf8(page))
        return ToText(bytes);
    // A byte-order mark is a character of the document like any other: QString::fromUtf8 would
    // drop one at the start.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

std::string ToBytes(QStringView text, text::CodePage page) { return IsUtf8(page) ? Utf8Bytes(text) : ToBytes(text); }

QString Representable(QStringView text, text::CodePage page)
{
    return IsUtf8(page) ? Utf8Representable(text) : Representable(text);
}

QString ToExternalText(std::string_view bytes, text::CodePage page)
{
    if (!IsUtf8(page))
        return ToExternalText(bytes);
    QString text = ToText(bytes, page);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

std::string ToDocumentBytes(QStringView text, text::CodePage page)
{
    if (!IsUtf8(page))
        return ToDocumentBytes(text);
    QString lines = text.toString();
    lines.replace(QChar::ParagraphSeparator, u'\n');
    return Utf8Bytes(lines);
}

// Counts at lead bytes and skips continuation bytes. One ASCII letter, a two-byte and a four-byte
// character make 7 bytes and 1 + 1 + 2 = 4 units.
qsizetype TextLength(std::string_view bytes, text::CodePage page)
{
    if (!IsUtf8(page))
        return qsizetype(bytes.size());
    qsizetype units = 0;
    for (unsigned char b : bytes)
        units += (b & 0xC0) != 0x80 ? Utf16Units(b) : 0;
    return units;
}

// Steps over whole characters until enough units are passed. With the 1, 2 and 4 byte characters
// above and units 3, the count goes 1, 2, 4 and the offset 1, 3, 7, so 7 is returned. Zero or
// negative units give 0.
std::size_t BytesOfText(std::string_view bytes, qsizetype units, text::CodePage page)
{
    if (!IsUtf8(page))
        return std::min(bytes.size(), size_t(std::max<qsizetype>(units, 0)));
    std::size_t at = 0;
    for (qsizetype shown = 0; shown < units && at < bytes.size(); at += size_t(Utf8Length(uchar(bytes[at]))))
        shown += Utf16Units(uchar(bytes[at]));
    // A character cut off at the end would carry the offset past the bytes.
    return std::min(at, bytes.size());
}

} // namespace codec

#include <QFile>

namespace codec {

QString ToDisplay(std::string_view bytes)
{
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; });
    if (!ascii) {
        // Stateless decoding reports a character cut off at the end as an error, so such a string
        // falls back to the code page. A lone byte E9 does too, while C3 A9 is shown as one
        // character.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString decoded = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        if (!utf8.hasError())
            return decoded;
    }
    return ToText(bytes);
}

QString ToName(std::string_view name) { return QString::fromLatin1(name.data(), qsizetype(name.size())); }

std::string FileNameBytes(const QString& fileName)
{
    const QByteArray encoded = QFile::encodeName(fileName);
    return std::string(encoded.constData(), size_t(encoded.size()));
}

} // namespace codec
