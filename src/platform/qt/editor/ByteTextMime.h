#pragma once
// Clipboard and drag data holding document bytes, turned into Qt text only when a reader asks
// (Select all on 50 MB then costs nothing until something pastes it). Internal to the
// platform layer.
#include "text/CodePage.h"

#include <QMimeData>
#include <functional>
#include <string>
#include <string_view>

class ByteTextMime : public QMimeData {
public:
    // bytes gives the text whenever it is asked for, CR LF line breaks and all, in page.
    ByteTextMime(std::function<std::string()> bytes, text::CodePage page) : bytes_(std::move(bytes)), page_(page) {}
    // Holding the bytes themselves, which a paste then reads without a copy.
    ByteTextMime(std::string bytes, text::CodePage page) : held_(std::move(bytes)), page_(page) {}

    // The bytes it holds, or those it is given made in scratch.
    std::string_view Bytes(std::string& scratch) const;
    text::CodePage Page() const { return page_; }
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::function<std::string()> bytes_;
    std::string held_;
    text::CodePage page_;
};

// The bytes of any clipboard or drag data for a document in page: this program's own as they
// are when they are in that page, other text encoded in it; into scratch unless the data holds
// them.
std::string_view BytesOfMime(const QMimeData* mime, text::CodePage page, std::string& scratch);
