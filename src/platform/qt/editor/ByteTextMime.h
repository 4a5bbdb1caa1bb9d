#pragma once
// Clipboard and drag data holding document bytes, turned into Qt text only when a reader asks
// (Select all on 50 MB then costs nothing until something pastes it). Internal to the
// platform layer.
#include <QMimeData>
#include <functional>
#include <string>
#include <string_view>

class ByteTextMime : public QMimeData {
public:
    // bytes gives the text whenever it is asked for, CR LF line breaks and all.
    explicit ByteTextMime(std::function<std::string()> bytes) : bytes_(std::move(bytes)) {}
    // Holding the bytes themselves, which a paste then reads without a copy.
    explicit ByteTextMime(std::string bytes) : held_(std::move(bytes)) {}

    // The bytes it holds, or those it is given made in scratch.
    std::string_view Bytes(std::string& scratch) const;
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::function<std::string()> bytes_;
    std::string held_;
};

// The document bytes of any clipboard or drag data: this program's own as they are, other
// programs' text by the code page; into scratch unless the data holds them.
std::string_view BytesOfMime(const QMimeData* mime, std::string& scratch);
