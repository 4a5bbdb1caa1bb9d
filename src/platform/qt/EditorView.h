#pragma once
// The editor control: a view of a TextDocument that paints only the screen lines and columns
// in sight, in a fixed-pitch font, and turns keys, the mouse, the clipboard and drag and drop
// into edits of the document. Internal to the platform layer.
#include "platform/RichEdit.h"
#include "platform/qt/SelectedText.h"
#include "text/LineColumns.h"
#include "text/LineTags.h"
#include "text/TextDocument.h"
#include "text/UndoHistory.h"
#include "text/WrapIndex.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QRawFont>
#include <memory>
#include <string>
#include <string_view>

class QMimeData;

class EditorView : public QAbstractScrollArea, private text::TextObserver {
    Q_OBJECT

public:
    using Position = text::Position;

    explicit EditorView(TRichEdit& edit);
    ~EditorView() override;

    text::TextDocument& Document() { return document_; }
    const text::TextDocument& Document() const { return document_; }
    text::UndoHistory& History() { return history_; }
    // Stops reporting events: the program side is going away.
    void Detach() { detached_ = true; }

    text::Selection Selection() const { return {anchor_, caret_}; }
    Position SelectionStart() const { return std::min(anchor_, caret_); }
    Position SelectionEnd() const { return std::max(anchor_, caret_); }
    // Both snapped to the text; reports the change to the form.
    void Select(Position anchor, Position caret);
    std::string SelectedBytes() const;
    // The selection's text becomes bytes, as one undo step; the caret ends after it.
    void ReplaceSelection(std::string_view bytes);
    void Undo();
    // Its keys only: the menu has no Redo.
    void Redo();

    void Cut();
    void Copy();
    void Paste();

    void SetWrapping(bool wrap);
    bool Wrapping() const { return wrap_ != nullptr; }
    // The width wrapped at, in columns (0 while not wrapping), and the columns each byte takes.
    int WrapColumns() const { return wrap_ ? wrap_->Width() : 0; }
    const text::ColumnMetrics& Metrics() const { return columns_.Metrics(); }
    // The margin before the text, in pixels (the first-line indent).
    void SetIndent(qreal pixels);
    qreal Indent() const { return indent_; }
    // Alignment of the paragraphs the selection touches; shown only while wrapping.
    void SetAlignment(TAlignment alignment);
    TAlignment AlignmentAt(Position pos) const;

    // Screen lines: logical lines, or while wrapping the lines the wrap index counts.
    Position ScreenLineCount() const;
    Position ScreenLineOf(Position pos) const;
    Position ScreenLineStart(Position screenLine) const;
    Position ScreenLineEnd(Position screenLine) const;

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
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void TextChanged(const text::TextChange& change) override;
    void TextLoaded() override;

    // Key handling, in the order keyPressEvent tries them.
    bool MoveByKey(QKeyEvent* event);
    bool EditByKey(QKeyEvent* event);
    void MoveCaret(Position to, bool extend, bool keepGoal = false);
    Position LeftOf(Position pos) const;
    Position RightOf(Position pos) const;
    Position WordLeftOf(Position pos) const;
    Position WordRightOf(Position pos) const;
    // The run of one kind of byte (a word, blanks, signs) at pos, within its line.
    struct Word {
        Position start = 0;
        Position end = 0;
    };
    Word WordAt(Position pos) const;
    Position LineHome(Position pos) const;
    Position LineEndOf(Position pos) const;
    Position VerticalMove(Position pos, Position screenLines);
    void DeleteBy(Position (EditorView::*step)(Position) const);
    void TypeBytes(const std::string& bytes);
    void InsertMime(const QMimeData* mime, Position at);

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
    void UpdateEdited(Position at, Position firstLine, Position lastLine);
    // Before the selection becomes anchor to caret.
    void UpdateSelectionMove(Position anchor, Position caret);
    // Where the caret stands now.
    void UpdateCaret();
    // The part of a screen line between left and right, in viewport coordinates.
    void PaintLine(QPainter& painter, Position screenLine, qreal y, qreal left, qreal right);
    // The user's own selecting (the mouse, Shift with a key, Ctrl+A) makes the selection the
    // primary one; the program's selecting (Find, Select all from the menu) does not.
    void SetPrimarySelection();
    void ReportSelection();
    void NotifyAccessibility(const text::TextChange& change);
    bool Silent() const;
    int ShortCutOf(QKeyEvent* event) const;

    TRichEdit& edit_;
    text::TextDocument document_;
    text::UndoHistory history_{document_};
    text::LineColumns columns_{document_};
    text::LineTags alignments_{document_};
    std::unique_ptr<text::WrapIndex> wrap_;
    int wrappedAtWidth_ = 0;

    Position anchor_ = 0;
    Position caret_ = 0;
    Position reportedAnchor_ = 0;
    Position reportedCaret_ = 0;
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
    // The widest line seen, in columns: the horizontal scroll range while not wrapping.
    Position widestColumns_ = 0;
    // The number of lines when the view last asked to be painted after an edit: when it changes,
    // the lines below an edit have moved.
    Position shownLineCount_ = 1;
    // Set while a key is handled, until its first edit has been painted.
    bool paintEditAtOnce_ = false;

    // Shown while the editor has the focus, and while a pop-up menu has it from the editor.
    bool selectionShown_ = false;
    std::weak_ptr<SelectedText> primary_;
    QBasicTimer blink_;
    bool caretShown_ = true;
    // An input method's text being composed, shown at the caret and not yet in the document, and
    // where within it the input method puts the caret (-1: hidden).
    QString preedit_;
    int preeditCursor_ = 0;

    // Mouse: a press inside the selection may start a drag; a drag to select scrolls at the edges.
    enum class Press { None, Selecting, Words, MaybeDrag };
    Press press_ = Press::None;
    QPoint pressPoint_;
    Word pressedWord_;
    // When the last double click was: a third click soon after it selects the line.
    quint64 doubleClickTime_ = 0;
    QBasicTimer autoScroll_;
    QPoint lastMouse_;
    Position dropCaret_ = -1;
    bool draggingOut_ = false;
};
