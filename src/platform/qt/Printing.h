#pragma once
// Internal to the platform layer.
#include <QFont>
#include <QPrinter>
#include <QString>

class QTextDocument;

// The application's current printer: what the print and printer setup dialogs chose.
QPrinter& ApplicationPrinter();

// The whole text, page after page over each page's printable area, in the given font,
// as one job named title. Throws EPrinterError when the printer refuses.
void PrintText(const QTextDocument& text, const QFont& font, const QString& title);
