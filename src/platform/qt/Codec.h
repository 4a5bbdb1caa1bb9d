#pragma once
// Byte text <-> Qt text. Bytes map by Windows-1252; its five unassigned bytes map to the
// C1 controls of the same value, so every byte value survives a round trip.
#include "text/CodePage.h"

#include <QString>
#include <string>
#include <string_view>

namespace codec {

QChar ByteToChar(unsigned char byte);
bool HasByte(QChar ch);

// No line-break handling: one byte per character, '?' for a character that has no byte.
QString ToText(std::string_view bytes);
std::string ToBytes(QStringView text);

// Typed or pasted text without unrepresentable characters: each becomes one '?', also one
// beyond 16 bits. A paragraph separator (U+2029) is kept, for the caller to make a line break.
QString Representable(QStringView text);

// Document bytes as other programs and screen readers take text: line breaks as LF.
QString ToExternalText(std::string_view bytes);
// Typed, pasted or inserted text as document bytes: as Representable, and a paragraph separator
// a line break, which the document holds as CR LF like every other.
std::string ToDocumentBytes(QStringView text);

// The same by a document's code page. In Windows-1252 as above; in UTF-8 a document's bytes,
// valid by construction, decode as UTF-8, and text encodes as UTF-8 with nothing lost: no '?',
// a character beyond 16 bits is four bytes. Only half a surrogate pair, which is no character,
// becomes U+FFFD.
QString ToText(std::string_view bytes, text::CodePage page);
std::string ToBytes(QStringView text, text::CodePage page);
QString Representable(QStringView text, text::CodePage page);
QString ToExternalText(std::string_view bytes, text::CodePage page);
std::string ToDocumentBytes(QStringView text, text::CodePage page);

// Where bytes and the text they show meet: the UTF-16 code units that bytes (whole characters)
// show as, and the bytes of the characters in the first units of that text; a unit inside a
// character beyond 16 bits counts the whole character. For positions in Qt's terms (the input
// method's, the accessibility interface's).
qsizetype TextLength(std::string_view bytes, text::CodePage page);
std::size_t BytesOfText(std::string_view bytes, qsizetype units, text::CodePage page);

} // namespace codec

namespace codec {
// Program strings shown in captions, panels and messages: paths come from the file system in
// the locale's encoding (UTF-8), so valid UTF-8 is shown as such; anything else by the code page.
QString ToDisplay(std::string_view bytes);
// A component's name as Qt keeps it (object and accessible names, font families): byte for
// byte, as names are ASCII.
QString ToName(std::string_view name);
// A file name chosen in a Qt dialog or dropped: the bytes the file system knows it by.
std::string FileNameBytes(const QString& fileName);
} // namespace codec
