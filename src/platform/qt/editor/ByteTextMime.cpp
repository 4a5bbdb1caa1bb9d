/*
 * Serves document bytes as plain text, converted when a reader asks for them. Bytes() hands out a
 * view of the held string, or fills the caller's scratch from the function, so a view must not
 * outlive either the data object or the scratch.
 */
#include "platform/qt/editor/ByteTextMime.h"

#include "platform/qt/Codec.h"

namespace {
const QString kPlainText = QStringLiteral("text/plain");
}

std::string_view ByteTextMime::Bytes(std::string& scratch) const
{
    if (!bytes_)
        return held_;
    scratch = bytes_();
    return scratch;
}

QStringList ByteTextMime::formats() const { return {kPlainText}; }

bool ByteTextMime::hasFormat(const QString& mimeType) const { return mimeType == kPlainText; }

QVariant ByteTextMime::retrieveData(const QString& mimeType, QMetaType) const
{
    if (mimeType != kPlainText)
        return {};
    // Other programs take line breaks as LF, as the editor always gave them.
    std::string scratch;
    return codec::ToExternalText(Bytes(scratch), page_);
}

std::string_view BytesOfMime(const QMimeData* mime, text::CodePage page, std::string& scratch)
{
    // Bytes in another page would stand for other characters here, so they go through Qt text
    // instead. mime must not be null.
    if (const auto* own = dynamic_cast<const ByteTextMime*>(mime); own && own->Page() == page)
        return own->Bytes(scratch);
    scratch = codec::ToDocumentBytes(mime->text(), page);
    return scratch;
}
