// The editor's input: keys, input methods, the mouse, the clipboard, drag and drop.
#include "platform/qt/editor/EditorView.h"

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/qt/Codec.h"
#include "platform/qt/FormHost.h"
#include "platform/qt/Native.h"
#include "platform/qt/editor/ByteTextMime.h"
#include "platform/qt/editor/KeyBindings.h"
#include "text/Characters.h"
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
    // Stands in for whichever keys the platform binds to the action: where Shift+Ins is a paste,
    // the menu is still asked about Ctrl+V.
    QKeyCombination menuShortCut;
};
const StandardKey kMenuKeys[] = {
    {QKeySequence::Cut, QKeyCombination(Qt::ControlModifier, Qt::Key_X)},
    {QKeySequence::Copy, QKeyCombination(Qt::ControlModifier, Qt::Key_C)},
    {QKeySequence::Paste, QKeyCombination(Qt::ControlModifier, Qt::Key_V)},
    {QKeySequence::Undo, QKeyCombination(Qt::ControlModifier, Qt::Key_Z)},
    {QKeySequence::SelectAll, QKeyCombination(Qt::ControlModifier, Qt::Key_A)},
};

// The input method sees this much text on either side of the caret, not the whole line.
constexpr text::Position kSurroundingBytes = 256;
// Interval of the timer that runs while the mouse is held outside the viewport during a selection.
constexpr int kAutoScrollMs = 50;

using text::ByteClass;
using text::ClassOf;

} // namespace

// --- edits ------------------------------------------------------------------------------

void EditorView::TypeBytes(const std::string& bytes)
{
    // Typed characters, Tab and an input method's plain commits share this path, so the mode
    // toggled by Insert applies to them alike. Enter does not come here, since a line break must
    // not overwrite.
    buffer_.Type(bytes, overwrite_);
    EnsureCaretVisible();
}

// The move names how far the deletion reaches from the caret: CharLeft is Backspace, WordRight
// deletes towards the end of the word.
void EditorView::DeleteBy(text::CaretMove move)
{
    buffer_.Delete(move);
    EnsureCaretVisible();
}

// --- keys -----------------------------------------------------------------------------------

// A typed character, and the keys that edit or move without Ctrl, Alt or Meta: the editor acts
// on them itself (its own shortcuts among them, Shift+Del and Shift+Ins, are dispatched by the
// form from keyPressEvent), so Qt's shortcut map is not searched for them.
bool EditorView::EditsByItself(QKeyEvent* event)
{
    // Shift and the keypad flag are left out of the mask on purpose: Shift+Del, selecting with
    // Shift+arrows and the keypad's digits still belong to the editor.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        break;
    }
    const QString text = event->text();
    // Tab and Escape carry control characters as their text, which do not print, so they are not
    // claimed here.
    return !text.isEmpty() && text.front().isPrint();
}

int EditorView::ShortCutOf(QKeyEvent* event) const
{
    for (const StandardKey& k : kMenuKeys)
        if (MatchesKey(event, k.key))
            return k.menuShortCut.toCombined();
    // A key outside the table is looked up as it was pressed.
    return event->keyCombination().toCombined();
}

bool EditorView::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride && !Silent()) {
        auto* key = static_cast<QKeyEvent*>(e);
        // The editor's own keys: no parent and no shortcut is asked about them.
        if (EditsByItself(key) || (edit_.Form()->Menu && edit_.Form()->Menu->FindShortCut(ShortCutOf(key)))) {
            // Accepting the override makes Qt deliver the key as an ordinary press instead of
            // firing a shortcut. keyPressEvent then hands it to the form, so a menu key accepted
            // here must be dispatched there, and both use ShortCutOf to agree on which it is.
            e->accept();
            return true;
        }
    }
    // Tab is typed, not a move to the next control.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Calling the handler directly and returning true keeps QWidget::event from taking either
        // key for a change of focus.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

// A key passes through fixed stages: the form's shortcuts, OnKeyDown, the move or edit itself,
// then OnKeyPress if the key carries text. A shortcut that is taken ends it at once, so the same
// key does not also type. While Silent() holds, shortcuts and handlers are skipped but the key
// still moves or edits. OnKeyPress therefore sees the text already changed.
void EditorView::keyPressEvent(QKeyEvent* event)
{
    if (!Silent()) {
        if (edit_.Form()->DispatchShortCut(ShortCutOf(event))) {
            // The menu's command selects without going through MoveCaret, which claims the primary
            // selection for the other selecting keys.
            if (MatchesKey(event, QKeySequence::SelectAll))
                SetPrimarySelection();
            event->accept();
            return;
        }
        RunHandler(edit_.OnKeyDown, &edit_);
    }
    bool handled = false;
    // Set just around the key's own work, so that it is off again while OnKeyPress runs.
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

void EditorView::MoveCaret(Position to, bool extend, bool keepGoal, text::Affinity affinity)
{
    // Select can drop the goal column, so it is saved first and put back for a vertical move.
    // Going down through a short line then comes back to the column the caret started from.
    const qreal goal = goalX_;
    Select(extend ? Anchor() : to, to, affinity);
    if (keepGoal)
        goalX_ = goal;
    // A selection made with the mouse is claimed when the button comes up.
    if (extend && press_ == Press::None)
        SetPrimarySelection();
    EnsureCaretVisible();
}

// With "hello " wrapped before "world", the screen line runs from 0 to 6 and this gives 5. At a
// break inside a word the result is also the start of the next screen line, and the caller has to
// say by affinity which of the two is meant. The last screen line of a document line keeps its
// trailing blanks.
EditorView::Position EditorView::LineEndOf(Position screenLine) const
{
    const Position start = ScreenLineStart(screenLine);
    const Position end = ScreenLineEnd(screenLine);
    // A wrapped line that ends in a blank ends before it: after it is the next line's start.
    if (end > start && end < document_.LineEnd(document_.LineOf(start)) &&
        ClassOf(static_cast<unsigned char>(document_.At(end - 1))) == ByteClass::Blank)
        return end - 1;
    return end;
}

// Works out the target alone; the caller moves the caret, and must keep the goal when it does. The
// number of lines is clamped, so a page down near the end lands on the last line.
EditorView::Position EditorView::VerticalMove(Position screenLines)
{
    const Position pos = Caret();
    const Position from = CaretScreenLine();
    const Position last = ScreenLineCount() - 1;
    const Position to = std::clamp<Position>(from + screenLines, 0, last);
    // A negative goal means none is set. It is kept in the coordinates of the scrolled content,
    // not of the window, so that scrolling sideways between two moves does not shift it.
    if (goalX_ < 0)
        goalX_ = XOf(pos, from) + horizontalScrollBar()->value();
    // No line further that way: the caret stays where it is.
    if (to == from)
        return pos;
    // Turned into a distance from the target line's own start, as alignment can differ from line
    // to line: goal 120, indent 10 and an alignment offset of 30 leave 80.
    const qreal x = goalX_ - indent_ - AlignmentOffset(to);
    return PositionNearest(to, x);
}

// Goes by the platform's standard bindings, not by fixed keys. A key that matches is reported as
// handled even when the caret has nowhere to go, so Left at the start of the text is not passed
// on.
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
    // A vertical move that finds no line further leaves the caret on the line it is drawn on.
    const auto moveVertically = [this](Position to, bool extend) {
        MoveCaret(to, extend, true, to == Caret() ? buffer_.CaretAffinity() : text::Affinity::Next);
    };
    for (const Binding& b : kMoves) {
        // A binding matches in its selecting or its plain form; the selecting one alone keeps the
        // anchor.
        const bool extend = MatchesKey(event, b.select);
        if (!extend && !MatchesKey(event, b.move))
            continue;
        const Position page = VisibleLines();
        switch (b.to) {
        case Left:
            return MoveCaret(buffer_.CaretTarget(text::CaretMove::CharLeft, extend), extend), true;
        case Right:
            return MoveCaret(buffer_.CaretTarget(text::CaretMove::CharRight, extend), extend), true;
        case WordLeft:
            return MoveCaret(buffer_.CaretTarget(text::CaretMove::WordLeft, extend), extend), true;
        case WordRight:
            return MoveCaret(buffer_.CaretTarget(text::CaretMove::WordRight, extend), extend), true;
        case Up:
            return moveVertically(VerticalMove(-1), extend), true;
        case Down:
            return moveVertically(VerticalMove(1), extend), true;
        case PageUp:
        case PageDown: {
            const Position lines = b.to == PageUp ? -page : page;
            const Position to = VerticalMove(lines);
            // The view scrolls by as many lines as the caret moves, so the caret keeps its height
            // in the window: with 40 visible lines, the first visible goes from 100 to 140 and the
            // caret from 110 to 150. At either end of the text the scroll bar limits the value
            // itself.
            verticalScrollBar()->setValue(int(FirstVisibleLine() + lines));
            return moveVertically(to, extend), true;
        }
        case Home:
            // The start of the screen line, which in a wrapped paragraph need not be the start of
            // the document's line.
            return MoveCaret(ScreenLineStart(CaretScreenLine()), extend), true;
        case End:
            // At a break inside a word the caret stays at the end of its own screen line.
            return MoveCaret(LineEndOf(CaretScreenLine()), extend, false, text::Affinity::Previous), true;
        case Top:
            return MoveCaret(buffer_.CaretTarget(text::CaretMove::TextStart, extend), extend), true;
        case Bottom:
            return MoveCaret(buffer_.CaretTarget(text::CaretMove::TextEnd, extend), extend), true;
        }
    }
    return false;
}

bool EditorView::EditByKey(QKeyEvent* event)
{
    // Without the keypad and Shift flags, the keypad's Enter and Shift+Backspace count as plain
    // keys below, while Ctrl, Alt and Meta still make a case decline.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // The word deletions are tried ahead of the switch, because their keys are usually Backspace
    // or Delete with a modifier, which the cases below turn down.
    if (MatchesKey(event, QKeySequence::DeleteStartOfWord))
        return DeleteBy(text::CaretMove::WordLeft), true;
    if (MatchesKey(event, QKeySequence::DeleteEndOfWord))
        return DeleteBy(text::CaretMove::WordRight), true;
    if (MatchesKey(event, QKeySequence::Redo)) {
        // Its keys only: the menu has no Redo.
        if (buffer_.Redo())
            EnsureCaretVisible();
        // Handled even with nothing to redo, so that the key does not go on to the tests below.
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (mods != Qt::NoModifier)
            return false;
        return DeleteBy(text::CaretMove::CharLeft), true;
    case Qt::Key_Delete:
        if (mods != Qt::NoModifier)
            return false;
        return DeleteBy(text::CaretMove::CharRight), true;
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
    // On layouts where AltGr arrives as Ctrl+Alt the character is typed, while Ctrl alone is a
    // chord. Escape has text too, but a control character, and is declined.
    if (typed.isEmpty() || chord || typed.at(0).category() == QChar::Other_Control)
        return false;
    TypeBytes(codec::ToDocumentBytes(typed, buffer_.Page()));
    return true;
}

// --- input methods --------------------------------------------------------------------------

void EditorView::inputMethodEvent(QInputMethodEvent* event)
{
    RunHandler([&] {
        // A commit is applied to the document before the new preedit text is taken over: one event
        // can carry both, and the preedit belongs after what was committed. A replacement with an
        // empty commit is a pure deletion, hence the second test.
        if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
            const std::string bytes = codec::ToDocumentBytes(event->commitString(), buffer_.Page());
            if (event->replacementLength() > 0) {
                // In UTF-16 units from the caret, within the text inputMethodQuery gave.
                const Position start = SurroundingStart();
                const Position lineEnd = document_.LineEnd(document_.LineOf(Caret()));
                // Reaches past the caret as well, since the range to replace may lie after it. The
                // end is moved back to the start of a character so that none is cut in two.
                const std::string around = document_.Range(
                    start,
                    text::CharacterStart(document_, std::min(lineEnd, Caret() + kSurroundingBytes), buffer_.Page()));
                const qsizetype caret = codec::TextLength(document_.Range(start, Caret()), buffer_.Page());
                const qsizetype first = std::max<qsizetype>(0, caret + event->replacementStart());
                // In UTF-8, take "naïve" with the caret after it: 5 units, 6 bytes. A replacement
                // of 3 units starting at -3 gives first = 2, so the bytes from 2 to 6 are
                // replaced, the two-byte ï included.
                const Position from = start + Position(codec::BytesOfText(around, first, buffer_.Page()));
                const Position to =
                    start + Position(codec::BytesOfText(around, first + event->replacementLength(), buffer_.Page()));
                buffer_.Type(from, to, bytes, overwrite_);
                EnsureCaretVisible();
            } else {
                TypeBytes(bytes);
            }
        }
    });
    preedit_ = event->preeditString();
    preeditCursor_ = int(preedit_.size());
    // With no Cursor attribute the caret stands after the preedit text; one of length zero asks
    // for a hidden caret, recorded as -1.
    for (const QInputMethodEvent::Attribute& attribute : event->attributes())
        if (attribute.type == QInputMethodEvent::Cursor)
            preeditCursor_ = attribute.length > 0 ? attribute.start : -1;
    viewport()->update();
    // Makes the input method ask again for the caret's rectangle, so that its candidate window can
    // follow.
    updateMicroFocus();
    event->accept();
}

QVariant EditorView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The text near the caret within its line, never the whole paragraph; the input method
    // counts in UTF-16 units.
    const Position line = document_.LineOf(Caret());
    const Position from = SurroundingStart();
    const Position to =
        text::CharacterStart(document_, std::min(document_.LineEnd(line), Caret() + kSurroundingBytes), buffer_.Page());
    const auto units = [&](Position end) { return int(codec::TextLength(document_.Range(from, end), buffer_.Page())); };
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // The rectangle is moved from the viewport's coordinates to those of the widget, which Qt
        // expects here.
        return CaretRect().toAlignedRect().translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return units(Caret());
    case Qt::ImAnchorPosition:
        // The anchor can lie lines away, outside the text reported, so it is held to its edges.
        // With the caret at 2000 on a line starting at 0, the text begins at 1744; an anchor at
        // 1000 is reported as 0.
        return units(std::clamp(Anchor(), from, to));
    case Qt::ImSurroundingText:
        return codec::ToText(document_.Range(from, to), buffer_.Page());
    case Qt::ImTextBeforeCursor:
        return codec::ToText(document_.Range(from, Caret()), buffer_.Page());
    case Qt::ImTextAfterCursor:
        return codec::ToText(document_.Range(Caret(), to), buffer_.Page());
    // A large selection is cut to its first bytes, again at the start of a character.
    case Qt::ImCurrentSelection:
        return codec::ToText(
            document_.Range(SelectionStart(),
                            text::CharacterStart(document_,
                                                 std::min(SelectionEnd(), SelectionStart() + kSurroundingBytes),
                                                 buffer_.Page())),
            buffer_.Page());
    case Qt::ImAbsolutePosition:
        return qlonglong(Caret());
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// Shared by the query and by the replacement in inputMethodEvent, whose offsets agree only because
// both start here. With the caret 300 bytes into its line the text starts at byte 44, or a little
// before if that falls inside a character; it does not reach back past the line's start.
EditorView::Position EditorView::SurroundingStart() const
{
    const Position lineStart = document_.LineStart(document_.LineOf(Caret()));
    return text::CharacterStart(document_, std::max(lineStart, Caret() - kSurroundingBytes), buffer_.Page());
}

// --- mouse ----------------------------------------------------------------------------------

void EditorView::mousePressEvent(QMouseEvent* event)
{
    if (!Silent())
        RunHandler(edit_.OnMouseDown, &edit_);
    // Looked up after OnMouseDown, since that handler may have changed the text or scrolled it.
    const Position pos = PositionAt(event->position());
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Where the platform has no primary selection, a middle click does nothing more.
        const QMimeData* mime = clipboard->supportsSelection() ? clipboard->mimeData(QClipboard::Selection) : nullptr;
        if (mime && mime->hasText()) {
            std::string scratch;
            // Fetched before the selection is moved, as the data may be made on request from the
            // text selected now.
            const std::string_view bytes = BytesOfMime(mime, buffer_.Page(), scratch);
            RunHandler([&] {
                // Collapsing the selection first makes the paste an insertion at the click,
                // instead of replacing what was selected.
                Select(pos, pos);
                ReplaceSelection(bytes);
            });
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    lastMouse_ = event->position().toPoint();
    // Qt reports no third click, so it is told by time and distance from the last double click:
    // with an interval of 400 ms, a press 300 ms after it counts and one after 500 ms does not.
    // pressPoint_ must still hold the earlier press here, so it is updated afterwards.
    const bool thirdClick = event->timestamp() - doubleClickTime_ < quint64(QApplication::doubleClickInterval()) &&
                            (lastMouse_ - pressPoint_).manhattanLength() < QApplication::startDragDistance();
    pressPoint_ = lastMouse_;
    if (thirdClick) {
        // The whole line, with its line break; a drag goes on by lines.
        press_ = Press::Lines;
        // Forgetting the word keeps a later Shift+click from extending by words.
        pressedWord_ = {};
        pressedLine_ = buffer_.WholeLineAt(pos);
        Select(pressedLine_.start, pressedLine_.end);
    } else if ((event->modifiers() & Qt::ShiftModifier) && pressedWord_.end > pressedWord_.start &&
               SelectionStart() <= pressedWord_.start && SelectionEnd() >= pressedWord_.end) {
        // After a double click, to the nearer edge of the word clicked, keeping the first word.
        press_ = Press::Words;
        const text::Span word = text::WordAt(document_, pos, buffer_.Page());
        // For a word from 10 to 20, a click at 13 takes 10, and one at 15, halfway, takes 20.
        const Position edge = pos - word.start < word.end - pos ? word.start : word.end;
        // Going backwards, the anchor moves to the far end of the first word so that it stays
        // selected: with that word at 30 to 35 and the edge at 10, the anchor is 35 and the caret
        // 10.
        if (edge < pressedWord_.start)
            Select(pressedWord_.end, edge);
        else
            Select(pressedWord_.start, std::max(pressedWord_.end, edge));
        EnsureCaretVisible();
    } else if (event->modifiers() & Qt::ShiftModifier) {
        // Set before MoveCaret, which would otherwise claim the primary selection at once instead
        // of on release.
        press_ = Press::Selecting;
        MoveCaret(pos, true);
    } else if (buffer_.HasSelection() && pos >= SelectionStart() && pos < SelectionEnd()) {
        // The selection is left alone until it is known what the press means: enough movement
        // starts a drag, a release without it puts the caret here.
        press_ = Press::MaybeDrag;
    } else {
        press_ = Press::Selecting;
        pressedWord_ = {};
        MoveCaret(pos, false);
    }
}

void EditorView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends a quick second press as a double click in place of a press, so for the other
    // buttons it is handled as one; two fast middle clicks paste twice.
    if (event->button() != Qt::LeftButton)
        return mousePressEvent(event);
    doubleClickTime_ = event->timestamp();
    pressedWord_ = text::WordAt(document_, PositionAt(event->position()), buffer_.Page());
    press_ = Press::Words;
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
        // Kept now, because exec runs an event loop of its own until the drop, and the selection
        // may change in the meantime.
        const Position from = SelectionStart();
        const Position to = SelectionEnd();
        auto* drag = new QDrag(this);
        drag->setMimeData(new ByteTextMime(buffer_.SelectedBytes(), buffer_.Page()));
        // dropEvent clears this flag when the text lands in this same editor. If it is still set
        // after exec, the text went elsewhere and a move has to be finished by erasing it here.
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
    if (press_ != Press::Selecting && press_ != Press::Words && press_ != Press::Lines)
        return;
    // Outside the viewport the timer is started only if it is not running: restarting it with each
    // movement would keep putting off its next tick.
    if (viewport()->rect().contains(lastMouse_))
        autoScroll_.stop();
    else if (!autoScroll_.isActive())
        autoScroll_.start(kAutoScrollMs, this);
    DragTo(PositionAt(event->position()));
}

void EditorView::DragTo(Position pos)
{
    if (press_ == Press::Words) {
        // The selection covers whole words from the one pressed to the one under the mouse, so the
        // first stays selected whichever way the drag goes.
        buffer_.SelectUnits(pressedWord_, text::WordAt(document_, pos, buffer_.Page()));
        EnsureCaretVisible();
    } else if (press_ == Press::Lines) {
        buffer_.SelectUnits(pressedLine_, buffer_.WholeLineAt(pos));
        EnsureCaretVisible();
    } else {
        MoveCaret(pos, true);
    }
}

void EditorView::mouseReleaseEvent(QMouseEvent* event)
{
    autoScroll_.stop();
    // The press inside the selection never became a drag, so it was a plain click after all.
    if (press_ == Press::MaybeDrag && event->button() == Qt::LeftButton)
        MoveCaret(PositionAt(event->position()), false);
    // Read before press_ is reset. The primary selection is claimed once here, not on each
    // movement.
    const bool selecting = press_ == Press::Selecting || press_ == Press::Words || press_ == Press::Lines;
    press_ = Press::None;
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
    // Compares with the editor that had the focus before this event, so it must come before
    // entered is replaced. Coming back from another program to the same editor is silent, while
    // moving to a second editor runs its OnEnter. As a QPointer, entered becomes null when its
    // editor is destroyed.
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
    // Neither blinking nor a drag's scrolling may go on without the focus.
    blink_.stop();
    autoScroll_.stop();
    viewport()->update();
}

void EditorView::FocusChanged(QWidget* now)
{
    const bool findHasFocus = now && FindDialogFormOf(now->window()) == edit_.Form();
    // Repaints just when the answer changes, not at each change of focus. A null now, when no
    // widget has the focus, counts as not being in the find dialog.
    if (findHasFocus != findHasFocus_) {
        findHasFocus_ = findHasFocus;
        viewport()->update();
    }
}

void EditorView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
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
    // Addresses are tested before text, because dragged files often carry their paths as text too,
    // which would be inserted into the document. dragMoveEvent and dropEvent keep the same order.
    if (event->mimeData()->hasUrls())
        AcceptFilesAsCopy(event);
    else if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void EditorView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        return AcceptFilesAsCopy(event);
    if (!event->mimeData()->hasText())
        return event->ignore();
    // Marks where the text would land; -1 stands for no mark, which leaving or dropping restores.
    dropCaret_ = PositionAt(event->position());
    viewport()->update();
    event->acceptProposedAction();
}

void EditorView::dragLeaveEvent(QDragLeaveEvent*)
{
    dropCaret_ = -1;
    viewport()->update();
}

void EditorView::dropEvent(QDropEvent* event)
{
    dropCaret_ = -1;
    viewport()->update();
    const QMimeData* mime = event->mimeData();
    if (mime->hasUrls()) {
        AcceptFilesAsCopy(event);
        // Files dropped on a document open in windows of their own, as on the frame.
        if (TFormHost* frame = FrameHostOf(this); frame && event->isAccepted())
            frame->DeliverDrop(DroppedItems(mime));
        return;
    }
    if (!mime->hasText())
        return event->ignore();
    Position at = PositionAt(event->position());
    std::string scratch;
    // Read before the block below erases or selects anything.
    const std::string_view bytes = BytesOfMime(mime, buffer_.Page(), scratch);
    // Within one editor a move is made entirely here, erasing included; from elsewhere the source
    // removes its own text.
    const bool move = event->source() == this && event->dropAction() == Qt::MoveAction;
    if (move && at >= SelectionStart() && at <= SelectionEnd()) {
        // Onto itself: nothing moves.
        draggingOut_ = false;
        // Reporting a copy, with the flag cleared above, keeps mouseMoveEvent from erasing the
        // text once exec returns. Dropping at either edge counts as onto itself too.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    RunHandler([&] {
        // Erasing and inserting become one undo step. The guard closes the group in its
        // destructor, so it is closed even when an edit throws.
        buffer_.History().BeginGroup();
        struct EndGroup {
            text::UndoHistory& history;
            ~EndGroup() { history.EndGroup(); }
        } group{buffer_.History()};
        if (move) {
            const Position from = SelectionStart();
            const Position to = SelectionEnd();
            document_.Erase(from, to);
            // The erased text shifts what follows it: with 10 to 15 moved to 30, five bytes go and
            // the target becomes 25. A target before the selection stays as it is.
            if (at > to)
                at -= to - from;
            // Tells mouseMoveEvent, still waiting in exec, that the text has already been taken
            // out.
            draggingOut_ = false;
        }
        Select(at, at);
        // The end comes from Insert, and the dropped text is left selected.
        const Position end = document_.Insert(at, bytes);
        Select(at, end);
        EnsureCaretVisible();
    });
    event->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}
