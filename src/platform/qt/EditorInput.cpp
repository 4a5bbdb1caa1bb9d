// The editor's input: keys, input methods, the mouse, the clipboard, drag and drop.
#include "platform/qt/EditorView.h"

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/qt/ByteTextMime.h"
#include "platform/qt/Codec.h"
#include "platform/qt/FormHost.h"
#include "text/Words.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>

namespace {

// The editor's own bindings of these keys would act behind the menu's back: they go to the
// menu items whose shortcuts they are.
struct StandardKey {
    QKeySequence::StandardKey key;
    QKeyCombination menuShortCut;
};
// One command can have several key sequences: where Qt takes Shift+Insert for Paste, it is looked
// up in the menu as Ctrl+V.
const StandardKey kMenuKeys[] = {
    {QKeySequence::Cut, QKeyCombination(Qt::ControlModifier, Qt::Key_X)},
    {QKeySequence::Copy, QKeyCombination(Qt::ControlModifier, Qt::Key_C)},
    {QKeySequence::Paste, QKeyCombination(Qt::ControlModifier, Qt::Key_V)},
    {QKeySequence::Undo, QKeyCombination(Qt::ControlModifier, Qt::Key_Z)},
    {QKeySequence::SelectAll, QKeyCombination(Qt::ControlModifier, Qt::Key_A)},
};

// The input method sees this much text on either side of the caret, not the whole line.
constexpr text::Position kSurroundingBytes = 256;
// Timer interval in milliseconds while a selection is dragged outside the viewport.
constexpr int kAutoScrollMs = 50;

using text::ByteClass;
using text::ClassOf;

// Text from an editor comes back as its original bytes, with CR LF breaks intact; other programs'
// text is converted.
std::string BytesOfMime(const QMimeData* mime)
{
    if (const auto* own = dynamic_cast<const ByteTextMime*>(mime))
        return own->Bytes();
    return codec::ToDocumentBytes(mime->text());
}

} // namespace

// --- clipboard and edits --------------------------------------------------------------------

void EditorView::Cut()
{
    if (anchor_ == caret_)
        return;
    // The copy has to come first, since the next call removes the bytes it reads.
    Copy();
    ReplaceSelection({});
}

void EditorView::Copy()
{
    if (anchor_ == caret_)
        return;
    // The bytes are captured now, so later edits do not change what is pasted.
    QGuiApplication::clipboard()->setMimeData(new ByteTextMime([bytes = SelectedBytes()] { return bytes; }));
}

// Inserts through ReplaceSelection and not TypeBytes, so pasting pushes text along even in
// overwrite mode.
void EditorView::Paste()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (mime && mime->hasText())
        ReplaceSelection(BytesOfMime(mime));
}

void EditorView::TypeBytes(const std::string& bytes)
{
    if (overwrite_ && anchor_ == caret_) {
        // Overwriting stops at the line's end.
        const Position lineEnd = document_.LineEnd(document_.LineOf(caret_));
        // Selects the bytes about to be overwritten, and ReplaceSelection does the rest. With the
        // caret at 10, the line end at 12 and five bytes typed, the anchor becomes 12: two bytes
        // go and five come in.
        anchor_ = std::min(lineEnd, caret_ + Position(bytes.size()));
    }
    ReplaceSelection(bytes);
}

// An existing selection is deleted as it is, and step is not called. Otherwise step finds the far
// end, and the stretch between it and the caret is selected and removed. At the edge of the
// document step returns the caret itself, leaving an empty selection.
void EditorView::DeleteBy(Position (EditorView::*step)(Position) const)
{
    if (anchor_ == caret_) {
        const Position to = (this->*step)(caret_);
        anchor_ = to;
    }
    ReplaceSelection({});
}

// --- keys -----------------------------------------------------------------------------------

int EditorView::ShortCutOf(QKeyEvent* event) const
{
    for (const StandardKey& k : kMenuKeys)
        if (event->matches(k.key))
            return k.menuShortCut.toCombined();
    return event->keyCombination().toCombined();
}

bool EditorView::event(QEvent* e)
{
    // Accepting this event makes Qt send the key as an ordinary key press instead of triggering a
    // shortcut, so keyPressEvent gets it and passes it to the form.
    if (e->type() == QEvent::ShortcutOverride && !Silent()) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (edit_.Form()->Menu && edit_.Form()->Menu->FindShortCut(ShortCutOf(key))) {
            e->accept();
            return true;
        }
    }
    // Tab is typed, not a move to the next control.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

// A menu shortcut wins and ends the handling. Otherwise OnKeyDown runs, then moving is tried
// before editing, and OnKeyPress comes last, for keys that carry text, whether or not the editor
// used them.
void EditorView::keyPressEvent(QKeyEvent* event)
{
    if (!Silent()) {
        if (edit_.Form()->DispatchShortCut(ShortCutOf(event))) {
            if (event->matches(QKeySequence::SelectAll))
                SetPrimarySelection();
            event->accept();
            return;
        }
        RunHandler(edit_.OnKeyDown, &edit_);
    }
    bool handled = false;
    // Set only around the key's own handling, so edits made from elsewhere do not see it.
    paintEditAtOnce_ = true;
    RunHandler([&] { handled = MoveByKey(event) || EditByKey(event); });
    paintEditAtOnce_ = false;
    if (handled)
        event->accept();
    else
        event->ignore();
    if (!Silent() && !event->text().isEmpty())
        RunHandler(edit_.OnKeyPress, &edit_);
}

void EditorView::keyReleaseEvent(QKeyEvent* event)
{
    QAbstractScrollArea::keyReleaseEvent(event);
    if (!Silent())
        RunHandler(edit_.OnKeyUp, &edit_);
}

// The common end of caret moves: extend keeps the anchor and so grows or shrinks the selection,
// otherwise both ends land on the new position. Unless keepGoal is set, the remembered column for
// vertical moves is forgotten.
void EditorView::MoveCaret(Position to, bool extend, bool keepGoal)
{
    if (!keepGoal)
        goalX_ = -1;
    Select(extend ? anchor_ : to, to);
    // A selection made with the mouse is claimed when the button comes up.
    if (extend && press_ == Press::None)
        SetPrimarySelection();
    EnsureCaretVisible();
}

EditorView::Position EditorView::LeftOf(Position pos) const
{
    const Position line = document_.LineOf(pos);
    if (pos == document_.LineStart(line))
        return line == 0 ? 0 : document_.LineEnd(line - 1);
    return pos - 1;
}

EditorView::Position EditorView::RightOf(Position pos) const
{
    const Position line = document_.LineOf(pos);
    if (pos == document_.LineEnd(line))
        return line + 1 < document_.LineCount() ? document_.LineStart(line + 1) : pos;
    return pos + 1;
}

// Passes the run of equal class under the caret, then the blanks after it, and never leaves the
// line except from its very end. In "aa  aa" it goes from 0 over 2 to 4; from a blank it passes
// only blanks.
EditorView::Position EditorView::WordRightOf(Position pos) const
{
    const Position lineEnd = document_.LineEnd(document_.LineOf(pos));
    if (pos == lineEnd)
        return RightOf(pos);
    const ByteClass first = ClassOf(static_cast<unsigned char>(document_.At(pos)));
    if (first != ByteClass::Blank)
        while (pos < lineEnd && ClassOf(static_cast<unsigned char>(document_.At(pos))) == first)
            ++pos;
    while (pos < lineEnd && ClassOf(static_cast<unsigned char>(document_.At(pos))) == ByteClass::Blank)
        ++pos;
    return pos;
}

// The mirror image: blanks before the caret first, then one run. From 4 in "aa  aa" it goes over 2
// to 0.
EditorView::Position EditorView::WordLeftOf(Position pos) const
{
    const Position lineStart = document_.LineStart(document_.LineOf(pos));
    if (pos == lineStart)
        return LeftOf(pos);
    while (pos > lineStart && ClassOf(static_cast<unsigned char>(document_.At(pos - 1))) == ByteClass::Blank)
        --pos;
    // Only blanks lay before the caret. Going on would read the byte before the line.
    if (pos == lineStart)
        return pos;
    const ByteClass run = ClassOf(static_cast<unsigned char>(document_.At(pos - 1)));
    while (pos > lineStart && ClassOf(static_cast<unsigned char>(document_.At(pos - 1))) == run)
        --pos;
    return pos;
}

// Home goes to the start of the screen line, which in a wrapped paragraph need not be the start of
// the document line.
EditorView::Position EditorView::LineHome(Position pos) const { return ScreenLineStart(ScreenLineOf(pos)); }

EditorView::Position EditorView::LineEndOf(Position pos) const
{
    // Ends are compared with the document line's end below, so that only a wrapped line gives up
    // its trailing blank; at the true end the blank is passed.
    const Position screenLine = ScreenLineOf(pos);
    const Position start = ScreenLineStart(screenLine);
    const Position end = ScreenLineEnd(screenLine);
    // A wrapped line that ends in a blank ends before it: after it is the next line's start.
    if (end > start && end < document_.LineEnd(document_.LineOf(start)) &&
        ClassOf(static_cast<unsigned char>(document_.At(end - 1))) == ByteClass::Blank)
        return end - 1;
    return end;
}

EditorView::Position EditorView::VerticalMove(Position pos, Position screenLines)
{
    const Position from = ScreenLineOf(pos);
    const Position last = ScreenLineCount() - 1;
    // Page moves that overshoot stop at the first or last screen line.
    const Position to = std::clamp<Position>(from + screenLines, 0, last);
    // The goal is taken at the first vertical move and kept through the following ones, so passing
    // a short line does not lose the column. Adding the scroll value makes it independent of
    // horizontal scrolling.
    if (goalX_ < 0)
        goalX_ = XOf(pos, from) + horizontalScrollBar()->value();
    // No line further that way: the caret stays, as in the edit control before.
    if (to == from)
        return pos;
    // Turns the goal back into an offset within the target line, whose alignment can shift it
    // differently from the line left behind.
    const qreal x = goalX_ - indent_ - AlignmentOffset(to);
    return PositionNearest(to, x);
}

bool EditorView::MoveByKey(QKeyEvent* event)
{
    enum Move { Left, Right, WordLeft, WordRight, Up, Down, PageUp, PageDown, Home, End, Top, Bottom };
    struct Binding {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        Move to;
    };
    static const Binding kMoves[] = {
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Left},
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Right},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, WordLeft},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, WordRight},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Up},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Down},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, PageUp},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, PageDown},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Home},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, End},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Top},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Bottom},
    };
    for (const Binding& b : kMoves) {
        // The selecting form of each binding is tested first; only if it fails does the plain form
        // count.
        const bool extend = event->matches(b.select);
        if (!extend && !event->matches(b.move))
            continue;
        // Plain Left and Right with a selection go to its edge and not one step from the caret:
        // with 5 to 9 selected, Left gives 5 and Right gives 9.
        const bool collapse = !extend && anchor_ != caret_;
        const Position page = VisibleLines();
        switch (b.to) {
        case Left:
            return MoveCaret(collapse ? SelectionStart() : LeftOf(caret_), extend), true;
        case Right:
            return MoveCaret(collapse ? SelectionEnd() : RightOf(caret_), extend), true;
        case WordLeft:
            return MoveCaret(WordLeftOf(caret_), extend), true;
        case WordRight:
            return MoveCaret(WordRightOf(caret_), extend), true;
        case Up:
            // The last argument keeps goalX_, which the move has just used or set, for the next
            // vertical key.
            return MoveCaret(VerticalMove(caret_, -1), extend, true), true;
        case Down:
            return MoveCaret(VerticalMove(caret_, 1), extend, true), true;
        case PageUp:
        case PageDown: {
            const Position lines = b.to == PageUp ? -page : page;
            const Position to = VerticalMove(caret_, lines);
            // The view scrolls by as many lines as the caret moves, so the caret keeps its height
            // on the screen; the scroll bar limits the value at either end. MoveCaret follows and
            // brings the caret into view if needed.
            verticalScrollBar()->setValue(int(FirstVisibleLine() + lines));
            return MoveCaret(to, extend, true), true;
        }
        case Home:
            return MoveCaret(LineHome(caret_), extend), true;
        case End:
            return MoveCaret(LineEndOf(caret_), extend), true;
        case Top:
            return MoveCaret(0, extend), true;
        case Bottom:
            return MoveCaret(document_.Length(), extend), true;
        }
    }
    return false;
}

bool EditorView::EditByKey(QKeyEvent* event)
{
    // Shift and the keypad flag do not count, so Shift+Backspace and the keypad's Enter act like
    // the plain keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // The word deletions are tested before the switch, where Backspace and Delete with Control
    // held would be turned down.
    if (event->matches(QKeySequence::DeleteStartOfWord))
        return DeleteBy(&EditorView::WordLeftOf), true;
    if (event->matches(QKeySequence::DeleteEndOfWord))
        return DeleteBy(&EditorView::WordRightOf), true;
    if (event->matches(QKeySequence::Redo))
        return Redo(), true;
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (mods != Qt::NoModifier)
            return false;
        return DeleteBy(&EditorView::LeftOf), true;
    case Qt::Key_Delete:
        if (mods != Qt::NoModifier)
            return false;
        return DeleteBy(&EditorView::RightOf), true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier)
            return false;
        // A line break is inserted, in overwrite mode too.
        return ReplaceSelection("\r\n"), true;
    case Qt::Key_Tab:
        if (mods != Qt::NoModifier)
            return false;
        return TypeBytes("\t"), true;
    case Qt::Key_Backtab:
        return false;
    case Qt::Key_Insert:
        if (mods != Qt::NoModifier)
            return false;
        overwrite_ = !overwrite_;
        RestartBlink();
        return true;
    default:
        break;
    }
    const QString typed = event->text();
    // Control and Alt chords are commands, not text; AltGr gives text on some layouts.
    const bool chord = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    // Keys such as Escape carry a control character as their text, which must not end up in the
    // document.
    if (typed.isEmpty() || chord || typed.at(0).category() == QChar::Other_Control)
        return false;
    TypeBytes(codec::ToDocumentBytes(typed));
    return true;
}

// --- input methods --------------------------------------------------------------------------

void EditorView::inputMethodEvent(QInputMethodEvent* event)
{
    RunHandler([&] {
        if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
            if (event->replacementLength() > 0) {
                // The start is relative to the caret, often negative. With the caret at 20, start
                // -3 and length 3, anchor and caret become 17 and 20, and the committed text
                // replaces that stretch. As a selection then exists, overwrite mode takes nothing
                // more.
                const Position from = document_.Snap(caret_ + event->replacementStart());
                anchor_ = from;
                caret_ = document_.Snap(from + event->replacementLength());
            }
            TypeBytes(codec::ToDocumentBytes(event->commitString()));
        }
    });
    // The composition is kept apart from the document and only displayed, so it is stored after
    // the commit has changed the text. Its cursor defaults to the end; an attribute of length 0
    // hides it, kept as -1.
    preedit_ = event->preeditString();
    preeditCursor_ = int(preedit_.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes())
        if (attribute.type == QInputMethodEvent::Cursor)
            preeditCursor_ = attribute.length > 0 ? attribute.start : -1;
    viewport()->update();
    // Makes the input method ask again for the caret rectangle and the surrounding text.
    updateMicroFocus();
    event->accept();
}

QVariant EditorView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The text near the caret within its line, never the whole paragraph.
    const Position line = document_.LineOf(caret_);
    // Positions in the answers count from here, so the cursor position, the anchor and the
    // surrounding text must all use the same start.
    const Position from = std::max(document_.LineStart(line), caret_ - kSurroundingBytes);
    const Position to = std::min(document_.LineEnd(line), caret_ + kSurroundingBytes);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return CaretRect().toAlignedRect().translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return int(caret_ - from);
    case Qt::ImAnchorPosition:
        // The anchor can lie on another line. With the range 100 to 140 and the anchor at 30, the
        // answer is 0, the nearest place inside the text given.
        return int(std::clamp(anchor_, from, to) - from);
    case Qt::ImSurroundingText:
        return codec::ToText(document_.Range(from, to));
    case Qt::ImTextBeforeCursor:
        return codec::ToText(document_.Range(from, caret_));
    case Qt::ImTextAfterCursor:
        return codec::ToText(document_.Range(caret_, to));
    case Qt::ImCurrentSelection:
        // A selection can span many lines, so at most its first 256 bytes are handed over.
        return codec::ToText(
            document_.Range(SelectionStart(), std::min(SelectionEnd(), SelectionStart() + kSurroundingBytes)));
    case Qt::ImAbsolutePosition:
        return qlonglong(caret_);
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// --- mouse ----------------------------------------------------------------------------------

void EditorView::mousePressEvent(QMouseEvent* event)
{
    if (!Silent())
        RunHandler(edit_.OnMouseDown, &edit_);
    const Position pos = PositionAt(event->position());
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* mime = clipboard->supportsSelection() ? clipboard->mimeData(QClipboard::Selection) : nullptr;
        if (mime && mime->hasText()) {
            // Taken before the caret moves, since the selection being pasted can be this editor's
            // own.
            const std::string bytes = BytesOfMime(mime);
            RunHandler([&] {
                Select(pos, pos);
                ReplaceSelection(bytes);
            });
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    lastMouse_ = event->position().toPoint();
    // Qt has no triple click, so it is a press soon after the last double click and close to the
    // previous press. pressPoint_ is therefore compared before it is updated.
    const bool thirdClick = event->timestamp() - doubleClickTime_ < quint64(QApplication::doubleClickInterval()) &&
                            (lastMouse_ - pressPoint_).manhattanLength() < QApplication::startDragDistance();
    pressPoint_ = lastMouse_;
    if (thirdClick) {
        // The whole line, with its line break.
        press_ = Press::None;
        pressedWord_ = {};
        const Position line = document_.LineOf(pos);
        Select(document_.LineStart(line),
               line + 1 < document_.LineCount() ? document_.LineStart(line + 1) : document_.Length());
        SetPrimarySelection();
    } else if ((event->modifiers() & Qt::ShiftModifier) && pressedWord_.end > pressedWord_.start &&
               SelectionStart() <= pressedWord_.start && SelectionEnd() >= pressedWord_.end) {
        // After a double click, to the nearer edge of the word clicked, keeping the first word.
        press_ = Press::Words;
        const Word word = WordAt(pos);
        // For a word from 10 to 16, a press at 12 is nearer the start and gives 10; at 13 the
        // distances are equal and the end, 16, is taken.
        const Position edge = pos - word.start < word.end - pos ? word.start : word.end;
        if (edge < pressedWord_.start)
            Select(pressedWord_.end, edge);
        else
            Select(pressedWord_.start, std::max(pressedWord_.end, edge));
        EnsureCaretVisible();
    } else if (event->modifiers() & Qt::ShiftModifier) {
        press_ = Press::Selecting;
        MoveCaret(pos, true);
    } else if (anchor_ != caret_ && pos >= SelectionStart() && pos < SelectionEnd()) {
        // The press may start a drag, so the selection stays until the mouse has moved far enough
        // or the button comes up.
        press_ = Press::MaybeDrag;
    } else {
        press_ = Press::Selecting;
        pressedWord_ = {};
        MoveCaret(pos, false);
    }
}

// Finds the run of one byte class around pos, without leaving its line. At the line's end it takes
// the run just before; on an empty line start and end are equal.
EditorView::Word EditorView::WordAt(Position pos) const
{
    const Position line = document_.LineOf(pos);
    const Position lineStart = document_.LineStart(line);
    const Position lineEnd = document_.LineEnd(line);
    if (pos == lineEnd && pos > lineStart)
        --pos;
    Word word{pos, pos};
    if (pos < lineEnd) {
        const ByteClass run = ClassOf(static_cast<unsigned char>(document_.At(pos)));
        while (word.start > lineStart && ClassOf(static_cast<unsigned char>(document_.At(word.start - 1))) == run)
            --word.start;
        while (word.end < lineEnd && ClassOf(static_cast<unsigned char>(document_.At(word.end))) == run)
            ++word.end;
    }
    return word;
}

void EditorView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return mousePressEvent(event);
    // Starts the time in which one more press selects the line.
    doubleClickTime_ = event->timestamp();
    pressedWord_ = WordAt(PositionAt(event->position()));
    press_ = Press::Words;
    goalX_ = -1;
    Select(pressedWord_.start, pressedWord_.end);
    EnsureCaretVisible();
}

void EditorView::mouseMoveEvent(QMouseEvent* event)
{
    lastMouse_ = event->position().toPoint();
    if (press_ == Press::MaybeDrag) {
        if ((lastMouse_ - pressPoint_).manhattanLength() < QApplication::startDragDistance())
            return;
        press_ = Press::None;
        // Kept before exec, which runs its own event loop: a drop handled there can change the
        // selection.
        const Position from = SelectionStart();
        const Position to = SelectionEnd();
        auto* drag = new QDrag(this);
        drag->setMimeData(new ByteTextMime([bytes = SelectedBytes()] { return bytes; }));
        // A drop on this same editor clears the flag while exec runs, and the text is then not
        // erased a second time below.
        draggingOut_ = true;
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        // A move onto this editor was made by the drop; a move elsewhere takes the text away.
        if (draggingOut_ && done == Qt::MoveAction)
            RunHandler([&] {
                Select(from, to);
                ReplaceSelection({});
            });
        draggingOut_ = false;
        return;
    }
    if (press_ != Press::Selecting && press_ != Press::Words)
        return;
    // Outside the viewport the timer runs, so the selection can go on growing while the mouse is
    // still; it is not restarted on each move.
    if (viewport()->rect().contains(lastMouse_))
        autoScroll_.stop();
    else if (!autoScroll_.isActive())
        autoScroll_.start(kAutoScrollMs, this);
    const Position pos = PositionAt(event->position());
    if (press_ == Press::Words) {
        // Whole words on from the word first clicked.
        const Word word = WordAt(pos);
        // With the first word at 10 to 14, reaching a word at 3 to 6 selects from 14 back to 3,
        // and one at 20 to 25 selects 10 to 25. The first word stays inside either way.
        if (word.start < pressedWord_.start)
            Select(pressedWord_.end, word.start);
        else
            Select(pressedWord_.start, std::max(pressedWord_.end, word.end));
        EnsureCaretVisible();
    } else {
        MoveCaret(pos, true);
    }
}

void EditorView::mouseReleaseEvent(QMouseEvent* event)
{
    autoScroll_.stop();
    // No drag came of the press inside the selection, so it was a plain click and the caret goes
    // there.
    if (press_ == Press::MaybeDrag && event->button() == Qt::LeftButton)
        MoveCaret(PositionAt(event->position()), false);
    const bool selecting = press_ == Press::Selecting || press_ == Press::Words;
    press_ = Press::None;
    // Claimed once here and not at every mouse move.
    if (selecting)
        SetPrimarySelection();
}

void EditorView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    selectionShown_ = true;
    viewport()->update();
    RestartBlink();
    // The focus that comes back with the program's window, or after a pop-up menu, to the editor
    // that had it last is no entering. The first focus of an editor is, however it comes: the
    // editors of a start with files take it before the frame's window is active.
    static QPointer<EditorView> entered;
    const bool back =
        event->reason() == Qt::PopupFocusReason || (event->reason() == Qt::ActiveWindowFocusReason && entered == this);
    entered = this;
    if (!Silent() && !back)
        RunHandler(edit_.OnEnter, &edit_);
}

void EditorView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The selection stays in sight under the pop-up menu that acts on it.
    selectionShown_ = event->reason() == Qt::PopupFocusReason;
    blink_.stop();
    autoScroll_.stop();
    viewport()->update();
}

void EditorView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The font setup comes before the new layout, which depends on it.
        SetupFont();
        Relayout();
    }
}

void EditorView::contextMenuEvent(QContextMenuEvent* event)
{
    if (TPopupMenu* popup = edit_.Form()->PopupMenu)
        popup->Popup(event->globalPos().x(), event->globalPos().y());
}

// --- drag and drop --------------------------------------------------------------------------

void EditorView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void EditorView::dragMoveEvent(QDragMoveEvent* event)
{
    // Files are not inserted at a position, so no drop caret is set for them.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    if (!event->mimeData()->hasText())
        return event->ignore();
    dropCaret_ = PositionAt(event->position());
    viewport()->update();
    event->acceptProposedAction();
}

void EditorView::dragLeaveEvent(QDragLeaveEvent*)
{
    // -1 stands for no drop position to show.
    dropCaret_ = -1;
    viewport()->update();
}

void EditorView::dropEvent(QDropEvent* event)
{
    dropCaret_ = -1;
    viewport()->update();
    const QMimeData* mime = event->mimeData();
    if (mime->hasUrls()) {
        event->acceptProposedAction();
        // Files dropped on a document open in windows of their own, as on the frame.
        if (TFormHost* frame = FrameHostOf(this))
            frame->DeliverDrop(DroppedItems(mime));
        return;
    }
    if (!mime->hasText())
        return event->ignore();
    Position at = PositionAt(event->position());
    // Read before anything is erased, since a move takes its source text out of this document.
    const std::string bytes = BytesOfMime(mime);
    const bool move = event->source() == this && event->dropAction() == Qt::MoveAction;
    // Both edges count as inside, as dropping there would put the text back where it was.
    // Reporting a copy keeps the drag's source from deleting it.
    if (move && at >= SelectionStart() && at <= SelectionEnd()) {
        // Onto itself: nothing moves.
        draggingOut_ = false;
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    RunHandler([&] {
        // Erasing and inserting form one undo step. The local object closes the group on every way
        // out of the block.
        history_.BeginGroup();
        struct EndGroup {
            text::UndoHistory& history;
            ~EndGroup() { history.EndGroup(); }
        } group{history_};
        if (move) {
            const Position from = SelectionStart();
            const Position to = SelectionEnd();
            document_.Erase(from, to);
            // The erased bytes lay before the target, which moves back by their number: with 5 to
            // 8 moved to 12, the text goes in at 9. A target before the selection stays as it is.
            if (at > to)
                at -= to - from;
            // Tells mouseMoveEvent, still waiting in exec, that the original text is already gone.
            draggingOut_ = false;
        }
        Select(at, at);
        // The end comes from Insert and is not worked out from the size of the bytes, so the
        // selection covers what the document really took in.
        const Position end = document_.Insert(at, bytes);
        Select(at, end);
        EnsureCaretVisible();
    });
    event->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}
