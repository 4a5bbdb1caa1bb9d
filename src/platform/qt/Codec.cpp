#include "platform/qt/Codec.h"

#include <algorithm>
#include <array>

namespace codec {
namespace {

// 0x80..0x9F; the unassigned bytes keep their own value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 256> MakeByteTable()
{
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = (b >= 0x80 && b < 0xA0) ? kHighControls[b - 0x80] : char16_t(b);
    return table;
}
constexpr std::array<char16_t, 256> kByteToChar = MakeByteTable();

int ByteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c < 0x100))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c)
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

QString ToText(std::string_view bytes)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (unsigned char b : bytes)
        *out++ = kByteToChar[b];
    return text;
}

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

QString ToExternalText(std::string_view bytes)
{
    QString text = ToText(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

std::string ToDocumentBytes(QStringView text)
{
    QString representable = Representable(text);
    representable.replace(QChar::ParagraphSeparator, u'\n');
    return ToBytes(representable);
}

} // namespace codec

#include <QFile>
#include <QStringDecoder>

namespace codec {

QString ToDisplay(std::string_view bytes)
{
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; });
    if (!ascii) {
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
