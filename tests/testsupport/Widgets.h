#pragma once
// The one way tests and the benchmark reach the Qt widgets behind the program's forms: the
// windows they look at, what they send keys and mouse events to, and the few facts about the
// editor that only its widget knows. Nothing else outside the platform layer names the editor's
// Qt classes or the layer's internal headers (but tests/qt, which tests those pieces themselves;
// doorway_check keeps it so), so another editor view needs a new Widgets.cpp and nothing more.
#include "text/CodePage.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QMainWindow;
class QMenu;
class QWidget;
class TForm;
class TMenuItem;
class TRichEdit;

namespace widgets {

// The form's own window: the frame's main window, a document's window inside it, or a dialog.
QWidget* WindowOf(const TForm& form);
QMainWindow* FrameWindowOf(const TForm& frame);
QDialog* DialogWindowOf(const TForm& form);
QMenu* MenuOf(const TMenuItem& item);

// The editor as a widget: keys, mouse events and assistive technologies go to it.
QWidget* EditorOf(const TRichEdit& edit);
// The widget the editor paints its text on.
QWidget* EditorSurfaceOf(const TRichEdit& edit);

// Replaces the whole text as loading a file does: CR LF, lone CR and lone LF are line breaks,
// and the bytes choose the code page.
void SetText(TRichEdit& edit, std::string_view bytes);
// The same in the code page given, as for a file that declares it.
void SetText(TRichEdit& edit, std::string_view bytes, text::CodePage page);
text::CodePage CodePageOf(const TRichEdit& edit);
// Selects from anchor to position, both counted as the program counts (a line break is CR LF);
// position may come before anchor.
void Select(TRichEdit& edit, int anchor, int position);

// While wrapping, per paragraph: its text and the screen lines the layout rule gives it, each
// paragraph laid out afresh, in order.
struct ParagraphLines {
    std::string text;
    int laidOut = 0;
};
std::vector<ParagraphLines> ParagraphLineCounts(const TRichEdit& edit);
// The screen line a position stands on, counted within its paragraph, and where that line
// starts in the paragraph.
struct LineInParagraph {
    int line = 0;
    int start = 0;
};
LineInParagraph ScreenLineAt(const TRichEdit& edit, int position);

// The screen lines in view: the first, counted from 0 over the whole text, and how many whole
// lines the view has room for.
struct ShownLines {
    int first = 0;
    int room = 0;
};
ShownLines ShownLinesOf(const TRichEdit& edit);

// From now on the program prints into this PDF file, on A4 pages, as if the print dialog had
// chosen it.
void PrintInto(const std::string& pdfPath);

} // namespace widgets
