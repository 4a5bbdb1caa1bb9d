#pragma once
// The Qt side of the editor. Internal to the platform layer.
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>

class TRichEdit;

// Draws a paragraph's alignment while wrapping (the plain layout ignores it).
class AlignedLayout : public QPlainTextDocumentLayout {
public:
    explicit AlignedLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}
    QRectF blockBoundingRect(const QTextBlock& block) const override;
    bool wrapping = false;
};

class EditorWidget : public QPlainTextEdit {
public:
    explicit EditorWidget(TRichEdit& edit);

    // Character positions with each line break counted as CR LF, and back.
    int ToCrLf(int position) const;
    int FromCrLf(int position) const;
    QTextBlock BlockAtCrLf(int position) const;

    // Replaces the whole text, as loading a file does: not an edit of it.
    void LoadText(const QString& text);

    void SetWrapping(bool wrap);
    bool Wrapping() const { return layout_->wrapping; }
    void SelectionMaybeChanged();
    // Stops reporting events: the program side is going away.
    void Detach() { detached_ = true; }
    // While wrapping, every block's line count is kept known, so that finding the screen line
    // of a position never lays out the text above it.
    void CountWrappedLines(int from, int charsAdded);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int ShortCutOf(QKeyEvent* event) const;
    // Tells the program of a change the document reports, in its bytes.
    void ReportChange(int from, int charsAdded);
    // Page Up and Page Down, with or without Shift; false for any other key.
    bool TurnPage(QKeyEvent* event);
    // No events reach the program once its side of this editor is going away.
    bool Silent() const;

    TRichEdit& edit_;
    AlignedLayout* layout_;
    int lastAnchor_ = -1;
    int lastPosition_ = -1;
    bool detached_ = false;
    bool loading_ = false;
    int crLfLength_ = 0; // of the text before the change being reported
};
