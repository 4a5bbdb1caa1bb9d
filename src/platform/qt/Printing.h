#pragma once
// Internal to the platform layer.
#include "text/CodePage.h"
#include "text/TextDocument.h"

#include <QFont>
#include <QPrinter>
#include <QString>

// The application's current printer: what the print and printer setup dialogs chose.
QPrinter& ApplicationPrinter();

// The whole text, its characters in page, page after page over each page's printable area, in
// the given font, its lines wrapped at the page's width, as one job named title. Throws
// EPrinterError when the printer refuses.
void PrintText(const text::TextDocument& text, text::CodePage page, const QFont& font, const QString& title);
