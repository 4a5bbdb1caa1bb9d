#pragma once
// The editor to screen readers: an editable text. A line break is one character there ('\n'),
// as assistive technologies count, where the document holds CR LF. Internal to the platform layer.
#include "text/CodePage.h"
#include "text/TextDocument.h"

// Makes every EditorView answer as an editable text; once is enough.
void InstallEditorAccessibility();

// A document position as an accessible offset, and back: UTF-16 units in a UTF-8 document
// (counted from the start of the text, so only while a reader listens).
text::Position AccessibleOffset(const text::TextDocument& document, text::Position pos, text::CodePage page);
text::Position PositionOfOffset(const text::TextDocument& document, text::Position offset, text::CodePage page);
