#pragma once
// The editor control: a view of an edit buffer it borrows, that paints only the screen lines
// and columns in sight, in a fixed-pitch font, and turns keys, the mouse, the clipboard and
// drag and drop into edits of the buffer. It owns what is geometry: the wrap index, the columns
// and the scrolling. Internal to the platform layer.
#include "platform/RichEdit.h"
#include "text/EditBuffer.h"
#include "text/LineColumns.h"
#include "text/SelectedText.h"
#include "text/Words.h"
#include "text/WrapIndex.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QHash>
#include <QRawFont>
#include <memory>
#include <string>
#include <string_view>

class EditorView : public QAbstractScrollArea, private text::TextObserver, private text::EditListener {
    Q_OBJECT

public:
    using Position = text::Position;

    // buffer outlives the view.
    EditorView(TRichEdit& edit, text::EditBuffer& buffer);
    ~EditorView() override;

    text::EditBuffer& Buffer() { return buffer_; }
    const text::EditBuffer& Buffer() const { return buffer_; }
    // Stops reporting events: the program side is going away.
    void Detach() { detached_ = true; }

    void SetWrapping(bool wrap);
    bool Wrapping() const { return wrap_ != nullptr; }
    // The width wrapped at, in columns (0 while not wrapping), and the columns each byte takes.
    int WrapColumns() const { return wrap_ ? wrap_->Width() : 0; }
    const text::ColumnMetrics& Metrics() const { return columns_.Metrics(); }
    // The margin before the text, in pixels (the first-line indent).
    void SetIndent(qreal pixels);
    qreal Indent() const { return indent_; }

    // Screen lines: logical lines, or while wrapping the lines the wrap index counts.
    Position ScreenLineCount() const;
    Position ScreenLineOf(Position pos) const;
    Position ScreenLineStart(Position screenLine) const;
    Position ScreenLineEnd(Position screenLine) const;
    // The screen line the caret stands on: after End, the one a line wrapped inside a word ends
    // at the caret, though its position starts the next.
    Position CaretScreenLine() const;

    void EnsureCaretVisible();
    // The character cell at pos, in viewport coordinates; the position under a viewport point.
    QRectF CharacterRect(Position pos) const;
    Position PositionAt(QPointF point) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void FocusChanged(QWidget* now);
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void TextChanged(const text::TextChange& change) override;
    void TextLoaded() override;
    // Reports the selection to the form, the input method and assistive technologies.
    void SelectionChanged() override;
    // The paragraphs' alignments, kept in the buffer's line values; shown only while wrapping.
    void TagsChanged() override;
    Position Anchor() const { return buffer_.Selected().anchor; }
    Position Caret() const { return buffer_.Selected().caret; }
    Position SelectionStart() const { return buffer_.SelectionStart(); }
    Position SelectionEnd() const { return buffer_.SelectionEnd(); }
    void Select(Position anchor, Position caret, text::Affinity affinity = text::Affinity::Next)
    {
        buffer_.Select(anchor, caret, affinity);
    }
    // An edit at the selection made by the user: the caret is kept in view.
    void ReplaceSelection(std::string_view bytes);

    // Key handling, in the order keyPressEvent tries them.
    bool MoveByKey(QKeyEvent* event);
    bool EditByKey(QKeyEvent* event);
    void MoveCaret(Position to, bool extend, bool keepGoal = false, text::Affinity affinity = text::Affinity::Next);
    Position LineEndOf(Position screenLine) const;
    // The caret's place that many screen lines up (negative) or down, at the goal column.
    Position VerticalMove(Position screenLines);
    void DeleteBy(text::CaretMove move);
    void TypeBytes(const std::string& bytes);
    // A drag that selects, by characters, words or lines as the press began it, reaches pos.
    void DragTo(Position pos);
    // Where the text the input method sees around the caret begins.
    Position SurroundingStart() const;

    // Geometry of the fixed-pitch layout.
    void SetupFont();
    int TextColumns(int viewportWidth) const;
    // Counts the screen lines anew at the viewport's width; makes the wrap index if need be.
    void Rewrap();
    // After the font or the indent changed: the screen lines counted anew when wrapping, the scroll
    // bars set again, a repaint.
    void Relayout();
    Position VisibleLines() const;
    Position FirstVisibleLine() const;
    qreal LineY(Position screenLine) const;
    qreal AlignmentOffset(Position screenLine) const;
    qreal XOf(Position pos, Position screenLine) const;
    QRectF CellOn(Position pos, Position screenLine) const;
    // The column after the character at pos, placed at column.
    Position AdvanceAt(Position pos, Position column) const;
    // A line's characters, its columns but for tabs, controls and wide characters (a long
    // line's bytes, at least as many).
    Position LineCells(Position line) const;
    Position ColumnIn(Position screenLine, Position pos) const;
    Position PositionAtColumn(Position screenLine, Position column) const;
    // The position whose edge is nearest to x, in pixels from the screen line's text start.
    Position PositionNearest(Position screenLine, qreal x) const;
    QRectF CaretRect() const;
    void UpdateScrollBars();
    void RestartBlink();
    // Where the screen lines first to last are in view (empty: none is).
    QRect ScreenLinesRect(Position first, Position last) const;
    // Asks for the screen lines first to last to be painted again, where they are in view.
    void UpdateScreenLines(Position first, Position last);
    // After an edit at position `at` of the logical lines firstLine to lastLine (as they are now).
    void UpdateEdited(Position at, Position firstLine, Position lastLine, bool rewrapped);
    // After the selection changed: where it was painted and where it is now.
    void UpdateSelectionMove();
    // Where the caret stands now; where a caret stood.
    void UpdateCaret();
    void UpdateCaretAt(Position pos, Position screenLine);
    // The part of a screen line between left and right, in viewport coordinates.
    void PaintLine(QPainter& painter, Position screenLine, qreal y, qreal left, qreal right);
    quint32 GlyphOf(char32_t code) const;
    // The user's own selecting (the mouse, Shift with a key, Ctrl+A) makes the selection the
    // primary one; the program's selecting (Find, Select all from the menu) does not.
    void SetPrimarySelection();
    void ReportSelection();
    void NotifyAccessibility(const text::TextChange& change);
    bool Silent() const;
    int ShortCutOf(QKeyEvent* event) const;
    static bool EditsByItself(QKeyEvent* event);

    TRichEdit& edit_;
    text::EditBuffer& buffer_;
    text::TextDocument& document_;
    // Both told of each edit by the view, before it reads them.
    text::LineColumns columns_{document_};
    std::unique_ptr<text::WrapIndex> wrap_;
    int wrappedAtWidth_ = 0;

    // The selection as last asked to be painted.
    Position paintedAnchor_ = 0;
    Position paintedCaret_ = 0;
    Position paintedCaretLine_ = 0;
    Position reportedAnchor_ = 0;
    Position reportedCaret_ = 0;
    text::Affinity reportedAffinity_ = text::Affinity::Next;
    // The column Up and Down keep to, in pixels from the text's left edge.
    qreal goalX_ = -1;
    bool overwrite_ = false;
    bool detached_ = false;

    qreal indent_ = 0;
    qreal charWidth_ = 8;
    // Columns count in units of a cell (see TabStops.h): the width of one.
    qreal unitWidth_ = 8;
    qreal lineHeight_ = 16;
    qreal ascent_ = 12;
    QRawFont rawFont_;
    quint32 glyphs_[256] = {};
    // UTF-8: the glyphs of the characters beyond ASCII drawn so far (0: the font has none).
    mutable QHash<char32_t, quint32> characterGlyphs_;
    // The widest line seen, in columns: the horizontal scroll range while not wrapping.
    Position widestColumns_ = 0;
    // The number of lines when the view last asked to be painted after an edit: when it changes,
    // the lines below an edit have moved.
    Position shownLineCount_ = 1;
    // Set while a key is handled, until its first edit has been painted.
    bool paintEditAtOnce_ = false;

    // Shown while the editor has the focus, and while a pop-up menu has it from the editor.
    bool selectionShown_ = false;
    // Shown too while the document's own Find or Replace dialog has the focus: its match.
    bool findHasFocus_ = false;
    std::weak_ptr<text::SelectedText> primary_;
    QBasicTimer blink_;
    bool caretShown_ = true;
    // An input method's text being composed, shown at the caret and not yet in the document, and
    // where within it the input method puts the caret (-1: hidden).
    QString preedit_;
    int preeditCursor_ = 0;

    // Mouse: a press inside the selection may start a drag; a drag to select scrolls at the edges.
    enum class Press { None, Selecting, Words, Lines, MaybeDrag };
    Press press_ = Press::None;
    QPoint pressPoint_;
    text::Span pressedWord_;
    text::Span pressedLine_;
    // When the last double click was: a third click soon after it selects the line.
    quint64 doubleClickTime_ = 0;
    QBasicTimer autoScroll_;
    QPoint lastMouse_;
    Position dropCaret_ = -1;
    bool draggingOut_ = false;
};
