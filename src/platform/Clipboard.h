/*
 * Lets callers ask whether the clipboard holds a given format.
 */
#pragma once

enum TClipboardFormat { CF_TEXT };

class TClipboard {
public:
    bool HasFormat(TClipboardFormat format) const;
};

TClipboard* Clipboard();
