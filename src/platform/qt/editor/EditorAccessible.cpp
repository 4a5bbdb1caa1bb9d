/*
 * Presents an editor to Qt's accessibility layer as an editable, multi-line text. The factory
 * makes one interface object for an EditorView; its calls take offsets as a reader counts them,
 * turn them into document positions, work on the view's EditBuffer, and turn the results back. The
 * text queries share one path: find the unit around an offset, then convert it with its two ends.
 * Long lines and words are handed over in pieces. The two free functions at the end do the
 * conversion both ways and must stay each other's inverse.
 */
#include "platform/qt/editor/EditorAccessible.h"

#include "platform/Application.h"
#include "platform/qt/Codec.h"
#include "platform/qt/editor/EditorView.h"
#include "platform/qt/editor/ReaderCalls.h"
#include "text/Characters.h"
#include "text/Words.h"

#include <QAccessibleWidget>
#include <QScrollBar>

namespace {

using text::Position;

// A reader asks for the line or the word at the caret on every move: in a 10 MB line, or a
// run of letters as long, it gets this much of it around the caret, in pieces that follow on
// from one another.
constexpr Position kPiece = 4096;

class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit EditorAccessible(EditorView* view) : QAccessibleWidget(view, QAccessible::EditableText), view_(view) {}

    // The class has several bases, each at its own address within the object, and the result is a
    // bare void*. Without the casts to the exact interface asked for, the caller would use the
    // wrong part of the object.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    // --- text ---
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // There is one selection at most, so another index gets the same empty range, 0 to 0, as
        // an editor with nothing selected.
        if (selectionIndex != 0 || Buffer().SelectionStart() == Buffer().SelectionEnd())
            return;
        *startOffset = Offset(Buffer().SelectionStart());
        *endOffset = Offset(Buffer().SelectionEnd());
    }
    int selectionCount() const override { return Buffer().SelectionStart() == Buffer().SelectionEnd() ? 0 : 1; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    // The selection collapses onto the caret, so the caret does not move.
    void removeSelection(int) override { Buffer().Select(Buffer().Selected().caret, Buffer().Selected().caret); }
    // A braille display's routing keys and a reader's "move to" set the caret: shown as a key's move is.
    void setSelection(int, int startOffset, int endOffset) override
    {
        Buffer().Select(Pos(startOffset), Pos(endOffset));
        view_->EnsureCaretVisible();
    }
    int cursorPosition() const override { return Offset(Buffer().Selected().caret); }
    void setCursorPosition(int position) override { setSelection(0, position, position); }
    QString text(int startOffset, int endOffset) const override
    {
        return codec::ToExternalText(Doc().Range(Pos(startOffset), Pos(endOffset)), Page());
    }
    // Also the offset just past the last character, which textAfterOffset returns when nothing
    // follows.
    int characterCount() const override { return Offset(Doc().Length()); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        const Position pos = Pos(offset);
        Position from = pos, to = pos;
        switch (boundary) {
        case QAccessible::CharBoundary:
            to = Next(pos);
            break;
        case QAccessible::WordBoundary:
            WordAround(pos, &from, &to);
            break;
        case QAccessible::LineBoundary:
            ScreenLineAround(pos, &from, &to);
            break;
        // A sentence is not looked for: both kinds give the document's line, wrapped or not, with
        // its line break. The last line has no break and ends with the text.
        case QAccessible::SentenceBoundary:
        case QAccessible::ParagraphBoundary: {
            const Position line = Doc().LineOf(pos);
            from = Doc().LineStart(line);
            to = line + 1 < Doc().LineCount() ? Doc().LineStart(line + 1) : Doc().Length();
            break;
        }
        case QAccessible::NoBoundary:
            from = 0;
            to = Doc().Length();
            break;
        }
        return Piece(from, to, startOffset, endOffset);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        // The unit before is the one that holds the character just ahead of this unit's start. For
        // words in "one two", offset 5 lies in the unit starting at 4, so offset 3, the blank, is
        // asked about and gives "one ".
        int start = 0, end = 0;
        textAtOffset(offset, boundary, &start, &end);
        if (start == 0) {
            *startOffset = *endOffset = 0;
            return {};
        }
        return textAtOffset(start - 1, boundary, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        int start = 0, end = 0;
        textAtOffset(offset, boundary, &start, &end);
        // An empty unit has to stop here as well as the end of the text: asking again at the same
        // offset would return the same empty unit, and a reader stepping forward would not get on.
        if (end >= characterCount() || end == start) {
            *startOffset = *endOffset = characterCount();
            return {};
        }
        return textAtOffset(end, boundary, startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        // The view answers in viewport coordinates while a reader works in those of the screen,
        // hence the mapping; offsetAtPoint maps the other way.
        const QRectF cell = view_->CharacterRect(Pos(offset));
        return QRect(view_->viewport()->mapToGlobal(cell.topLeft().toPoint()), cell.size().toSize());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Offset(view_->PositionAt(view_->viewport()->mapFromGlobal(point)));
    }
    // The range is brought into sight by selecting it, so this changes the selection and the caret
    // too.
    void scrollToSubstring(int startIndex, int endIndex) override { setSelection(0, startIndex, endIndex); }
    // The text has no attributes: one run, the whole of it, whatever offset is asked about.
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // --- editable text ---
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // What does not fit is refused as a paste is, in the error box: a reader's call has no
    // handler of the program's own around it.
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        // Insertion and deletion both come through here: equal offsets select nothing, so the text
        // is just inserted, and an empty text only removes what is selected. Both offsets become
        // positions before the text changes, as they count in the old text.
        RunHandler([&] {
            Buffer().Select(Pos(startOffset), Pos(endOffset));
            Buffer().ReplaceSelection(codec::ToDocumentBytes(text, Page()));
            view_->EnsureCaretVisible();
        });
    }

private:
    text::EditBuffer& Buffer() const { return view_->Buffer(); }
    const text::TextDocument& Doc() const { return view_->Buffer().Document(); }
    text::CodePage Page() const { return view_->Buffer().Page(); }
    int Offset(Position pos) const { return int(AccessibleOffset(Doc(), pos, Page())); }
    Position Pos(int offset) const { return PositionOfOffset(Doc(), offset, Page()); }
    Position Next(Position pos) const { return text::NextCharacter(Doc(), pos, Page()); }

    QString Piece(Position from, Position to, int* startOffset, int* endOffset) const
    {
        *startOffset = Offset(from);
        *endOffset = Offset(to);
        return codec::ToExternalText(Doc().Range(from, to), Page());
    }

    // A word and the blanks after it, within the piece of the line that holds pos.
    void WordAround(Position pos, Position* from, Position* to) const
    {
        const Position line = Doc().LineOf(pos);
        const Position start = Doc().LineStart(line);
        const Position end = Doc().LineEnd(line);
        // At the line break, or at the end of the text, there is no word to find: the unit is the
        // single character there.
        if (pos >= end) {
            *from = pos;
            *to = Next(pos);
            return;
        }
        // Pieces are counted from the line's start, not from pos, so each offset inside a piece
        // yields the same bounds and neighbouring pieces meet. In a line starting at 0, pos 10000
        // gives 10000 / 4096 = 2, a piece from 8192 to 12288 or the line's end.
        const Position pieceStart = start + (pos - start) / kPiece * kPiece;
        const text::Span word =
            text::WordWithBlanksAt(Doc(), pos, pieceStart, std::min(end, pieceStart + kPiece), Page());
        *from = word.start;
        *to = word.end;
    }

    // The screen line and the line break that ends it.
    void ScreenLineAround(Position pos, Position* from, Position* to) const
    {
        const Position screenLine = view_->ScreenLineOf(pos);
        *from = view_->ScreenLineStart(screenLine);
        if (screenLine + 1 < view_->ScreenLineCount())
            *to = view_->ScreenLineStart(screenLine + 1);
        else
            *to = Doc().Length();
        if (*to - *from > kPiece) {
            // For 10000 bytes of text and a two-byte break, pos 5000 gives 4096 to 8192, while pos
            // 9000 gives 8192 to 10002: the last piece keeps the break. The division is limited to
            // the text's end so that a pos inside the break does not count beyond it.
            const Position textEnd = view_->ScreenLineEnd(screenLine);
            *from += std::min(pos - *from, textEnd - *from) / kPiece * kPiece;
            if (*from + kPiece < textEnd)
                *to = *from + kPiece;
        }
    }

    EditorView* view_;
};

QAccessibleInterface* EditorFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<EditorView*>(object))
        return new EditorAccessible(view);
    // Null tells Qt that this factory does not serve the object, and it goes on to the others.
    return nullptr;
}

} // namespace

void InstallEditorAccessibility()
{
    // The initialiser of a static runs on the first call alone, so later calls install nothing
    // twice.
    static const bool installed = (QAccessible::installFactory(EditorFactory), InstallReaderCallLimits(), true);
    (void)installed;
}

text::Position AccessibleOffset(const text::TextDocument& document, text::Position pos, text::CodePage page)
{
    // A position inside a character counts as that character's start, so that the offset names a
    // whole character.
    pos = text::CharacterStart(document, pos, page);
    if (page == text::CodePage::Utf8)
        return text::CountUtf16Units(document, 0, pos, page);
    return pos - document.LineOf(pos);
}

text::Position PositionOfOffset(const text::TextDocument& document, text::Position offset, text::CodePage page)
{
    if (offset <= 0)
        return 0;
    if (page == text::CodePage::Utf8) {
        // Piece by piece to the one that holds the offset, then character by character.
        constexpr Position kPiece = 1 << 16;
        const Position length = document.Length();
        Position at = 0;
        Position counted = 0;
        while (at < length) {
            const Position next = text::CharacterStart(document, std::min(length, at + kPiece), page);
            const Position units = text::CountUtf16Units(document, at, next, page);
            // A piece that passes the offset is left to the loop below. The test for next == at
            // ends the loop if no whole character fits, which would otherwise repeat for ever.
            if (next == at || counted + units > offset)
                break;
            counted += units;
            at = next;
        }
        // An offset inside a character beyond 16 bits stands at its start, as a position does.
        while (at < length) {
            const Position units = text::CharacterAt(document, at, page) > 0xFFFF ? 2 : 1;
            if (counted + units > offset)
                break;
            counted += units;
            at = text::NextCharacter(document, at, page);
        }
        return at;
    }
    // Line n begins at offset LineStart(n) - n.
    Position low = 0, high = document.LineCount() - 1;
    while (low < high) {
        // Finds the last line whose first offset is not past the one asked for. The middle is
        // rounded up because low = mid must make progress: with low 0 and high 1, rounding down
        // would give 0 again without end.
        const Position mid = low + (high - low + 1) / 2;
        if (document.LineStart(mid) - mid <= offset)
            low = mid;
        else
            high = mid - 1;
    }
    return std::min(document.LineStart(low) + (offset - (document.LineStart(low) - low)), document.LineEnd(low));
}
