#include "platform/qt/editor/ByteTextMime.h"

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
    return codec::ToExternalText(bytes_());
}

std::string BytesOfMime(const QMimeData* mime)
{
    if (const auto* own = dynamic_cast<const ByteTextMime*>(mime))
        return own->Bytes();
    return codec::ToDocumentBytes(mime->text());
}
