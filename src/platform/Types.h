#pragma once
// Program-side types of the platform layer: what the forms and modules see.
// Nothing here names a Qt type.
#include <functional>
#include <stdexcept>
#include <string>

// 8-bit text, one byte per character (Windows-1252).
using AnsiString = std::string;

class TObject {
public:
    virtual ~TObject() = default;
    AnsiString Name;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Raised by platform operations; reaches the application's error box unless a caller catches it.
class EPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EFOpenError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};
class EFCreateError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};
class EWriteError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};
class EPrinterError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};

// Format with exactly one "%s".
AnsiString Format(const AnsiString& pattern, const AnsiString& arg);
