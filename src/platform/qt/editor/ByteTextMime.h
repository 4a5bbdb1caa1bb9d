#pragma once
// Clipboard and drag data holding document bytes, turned into Qt text only when a reader asks
// (Select all on 50 MB then costs nothing until something pastes it). Internal to the
// platform layer.
#include <QMimeData>
#include <functional>
#include <string>

class ByteTextMime : public QMimeData {
public:
    // bytes gives the text whenever it is asked for, CR LF line breaks and all.
    explicit ByteTextMime(std::function<std::string()> bytes) : bytes_(std::move(bytes)) {}

    std::string Bytes() const { return bytes_(); }
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::function<std::string()> bytes_;
};

// The document bytes of any clipboard or drag data: this program's own as they are, other
// programs' text by the code page.
std::string BytesOfMime(const QMimeData* mime);
