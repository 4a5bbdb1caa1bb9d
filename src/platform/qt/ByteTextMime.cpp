/*
 * Offers document bytes as plain text, converting them each time the text is asked for, and turns
 * the text of a mime object back into document bytes.
 */
#include "platform/qt/ByteTextMime.h"

#include "platform/qt/Codec.h"

namespace {
const QString kPlainText = QStringLiteral("text/plain");
}

QStringList ByteTextMime::formats() const { return {kPlainText}; }

bool ByteTextMime::hasFormat(const QString& mimeType) const { return mimeType == kPlainText; }

QVariant ByteTextMime::retrieveData(const QString& mimeType, QMetaType) const
{
    if (mimeType != kPlainText)
        return {};
    // Other programs take line breaks as LF, as the editor always gave them.
    return codec::ToExternalText(bytes_(), page_);
}

std::string BytesOfMime(const QMimeData* mime, text::CodePage page)
{
    // Bytes held in the same code page skip the conversion, so their CR LF breaks arrive as they
    // were copied.
    if (const auto* own = dynamic_cast<const ByteTextMime*>(mime); own && own->Page() == page)
        return own->Bytes();
    return codec::ToDocumentBytes(mime->text(), page);
}
