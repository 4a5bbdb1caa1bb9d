#include "platform/qt/EditorWidget.h"

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/RichEdit.h"
#include "platform/qt/Codec.h"
#include "platform/qt/FormHost.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QUrl>
#include <cmath>

namespace {

QFont EditorFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(13);
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(13);
    }
    return font;
}

// The editor's own bindings of these keys would act behind the menu's back: they go to the
// menu items whose shortcuts they are.
struct StandardKey {
    QKeySequence::StandardKey key;
    QKeyCombination menuShortCut;
};
const StandardKey kMenuKeys[] = {
    {QKeySequence::Cut, QKeyCombination(Qt::ControlModifier, Qt::Key_X)},
    {QKeySequence::Copy, QKeyCombination(Qt::ControlModifier, Qt::Key_C)},
    {QKeySequence::Paste, QKeyCombination(Qt::ControlModifier, Qt::Key_V)},
    {QKeySequence::Undo, QKeyCombination(Qt::ControlModifier, Qt::Key_Z)},
    {QKeySequence::SelectAll, QKeyCombination(Qt::ControlModifier, Qt::Key_A)},
};

} // namespace

QRectF AlignedLayout::blockBoundingRect(const QTextBlock& block) const
{
    const QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (QTextLayout* layout = block.layout()) {
        const Qt::Alignment wanted = wrapping ? block.blockFormat().alignment() : Qt::AlignLeft;
        QTextOption option = layout->textOption();
        if (option.alignment() != wanted) {
            option.setAlignment(wanted);
            layout->setTextOption(option);
        }
    }
    return rect;
}

EditorWidget::EditorWidget(TRichEdit& edit) : edit_(edit)
{
    layout_ = new AlignedLayout(document());
    document()->setDocumentLayout(layout_);
    setFont(EditorFont());
    document()->setDefaultFont(font());
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setAcceptDrops(true);
    // The selection is hidden while the editor does not have the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::Text));
    setPalette(p);
    connect(document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        ReportChange(from, added);
        CountWrappedLines(from, added);
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &EditorWidget::SelectionMaybeChanged);
    connect(this, &QPlainTextEdit::selectionChanged, this, &EditorWidget::SelectionMaybeChanged);
}

void EditorWidget::ReportChange(int from, int charsAdded)
{
    // The document's count of removed characters may run past what it held; the text's length
    // before and after the change gives the bytes removed without looking at them.
    const QTextDocument* doc = document();
    const int before = crLfLength_;
    crLfLength_ = doc->characterCount() - 1 + doc->blockCount() - 1;
    if (loading_ || detached_)
        return;
    const int end = std::min(from + charsAdded, doc->characterCount() - 1);
    QTextCursor added(document());
    added.setPosition(std::min(from, end));
    added.setPosition(end, QTextCursor::KeepAnchor);
    const std::string inserted = codec::TextToCrLf(added.selectedText());
    edit_.TextChanged(ToCrLf(std::min(from, end)), before - (crLfLength_ - int(inserted.size())), inserted);
}

void EditorWidget::LoadText(const QString& text)
{
    loading_ = true;
    setPlainText(text);
    loading_ = false;
}

int EditorWidget::ToCrLf(int position) const { return position + document()->findBlock(position).blockNumber(); }

QTextBlock EditorWidget::BlockAtCrLf(int position) const
{
    const QTextDocument* doc = document();
    int low = 0;
    int high = doc->blockCount() - 1;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + mid <= position)
            low = mid;
        else
            high = mid - 1;
    }
    return doc->findBlockByNumber(low);
}

int EditorWidget::FromCrLf(int position) const
{
    if (position <= 0)
        return 0;
    const QTextBlock block = BlockAtCrLf(position);
    const int offset = position - (block.position() + block.blockNumber());
    // A position between CR and LF stands at the end of the line.
    return block.position() + std::min(offset, block.length() - 1);
}

void EditorWidget::SetWrapping(bool wrap)
{
    layout_->wrapping = wrap;
    setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    CountWrappedLines(0, document()->characterCount());
    layout_->requestUpdate();
    viewport()->update();
}

void EditorWidget::resizeEvent(QResizeEvent* event)
{
    const qreal width = qreal(viewport()->width());
    QPlainTextEdit::resizeEvent(event);
    // A new width lays every block out anew, and the plain layout then counts each as one line.
    if (layout_->wrapping && !qFuzzyCompare(width, qreal(viewport()->width())))
        CountWrappedLines(0, document()->characterCount());
}

namespace {

// The lines a block takes when wrapped at word boundaries (or anywhere, for a word longer than
// a line), for text of printable ASCII in a fixed-pitch font: the layout's own rule, worked out
// from the break opportunities without shaping. -1 when that cannot be told for sure (other
// characters, tabs, or a line that fits within a pixel), so the layout must measure.
int WrappedLineCount(const QString& text, qreal width, qreal advance)
{
    constexpr qreal kMargin = 1.0;
    int length = 0;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            return -1;
        ++length;
    }
    if (length * advance <= width - kMargin)
        return 1;
    const int perLine = int(std::floor(width / advance));
    if (perLine < 1 || std::abs(perLine * advance - width) < kMargin)
        return -1;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    int lines = 1;
    qreal x = 0;
    int from = 0;
    while (from < length) {
        int to = int(breaks.toNextBoundary());
        if (to <= from)
            to = length;
        int word = to - from;
        int spaces = 0;
        while (word > 0 && text.at(from + word - 1) == u' ') {
            --word;
            ++spaces;
        }
        const qreal wordWidth = word * advance;
        if (x > 0 && std::abs(x + wordWidth - width) < kMargin)
            return -1;
        if (x > 0 && x + wordWidth > width) {
            ++lines;
            x = 0;
        }
        if (wordWidth > width) {
            lines += (word - 1) / perLine;
            x = (word - (word - 1) / perLine * perLine) * advance;
        } else {
            x += wordWidth;
        }
        x += spaces * advance;
        from = to;
    }
    return lines;
}

} // namespace

void EditorWidget::CountWrappedLines(int from, int charsAdded)
{
    if (!layout_->wrapping)
        return;
    QTextDocument* doc = document();
    const qreal textWidth = qreal(viewport()->width());
    const qreal width = (textWidth > 0 ? textWidth : qreal(INT_MAX)) - 2 * doc->documentMargin();
    const QFontMetricsF metrics(font());
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('x'));
    const QTextBlock last = doc->findBlock(std::min(from + charsAdded, doc->characterCount() - 1));
    bool changed = false;
    for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
        if (!b.layout() || b.layout()->lineCount() == 0) {
            const int lines = WrappedLineCount(b.text(), width, advance);
            if (lines > 0) {
                if (b.lineCount() != lines) {
                    b.setLineCount(lines);
                    changed = true;
                }
            } else {
                layout_->blockBoundingRect(b);
                changed = true;
            }
        }
        if (b == last)
            break;
    }
    if (changed)
        emit layout_->documentSizeChanged(layout_->documentSize());
}

void EditorWidget::SelectionMaybeChanged()
{
    const QTextCursor cursor = textCursor();
    if (cursor.anchor() == lastAnchor_ && cursor.position() == lastPosition_)
        return;
    lastAnchor_ = cursor.anchor();
    lastPosition_ = cursor.position();
    if (!Silent())
        RunHandler(edit_.OnSelectionChange, &edit_);
}

bool EditorWidget::Silent() const { return detached_ || edit_.Form()->Host().destroying; }

int EditorWidget::ShortCutOf(QKeyEvent* event) const
{
    for (const StandardKey& k : kMenuKeys)
        if (event->matches(k.key))
            return k.menuShortCut.toCombined();
    return event->keyCombination().toCombined();
}

bool EditorWidget::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride && !Silent()) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (edit_.Form()->Menu && edit_.Form()->Menu->FindShortCut(ShortCutOf(key))) {
            e->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(e);
}

void EditorWidget::keyPressEvent(QKeyEvent* event)
{
    if (Silent())
        return QPlainTextEdit::keyPressEvent(event);
    if (edit_.Form()->DispatchShortCut(ShortCutOf(event))) {
        event->accept();
        return;
    }
    RunHandler(edit_.OnKeyDown, &edit_);
    if (TurnPage(event)) {
        event->accept();
        return;
    }
    // The document is 8-bit text: Shift+Enter would put in a line separator and a typed
    // character without a byte would be saved as '?', so the editor gets what will be saved.
    const bool shiftEnter =
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ShiftModifier);
    const QString text = codec::Representable(event->text());
    if (shiftEnter || text != event->text()) {
        QKeyEvent typed(event->type(), event->key(),
                        shiftEnter ? event->modifiers() & ~Qt::ShiftModifier : event->modifiers(), text,
                        event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&typed);
    } else {
        QPlainTextEdit::keyPressEvent(event);
    }
    if (!event->text().isEmpty())
        RunHandler(edit_.OnKeyPress, &edit_);
}

bool EditorWidget::TurnPage(QKeyEvent* event)
{
    const bool down = event->matches(QKeySequence::MoveToNextPage) || event->matches(QKeySequence::SelectNextPage);
    const bool up =
        event->matches(QKeySequence::MoveToPreviousPage) || event->matches(QKeySequence::SelectPreviousPage);
    if (!down && !up)
        return false;
    const bool select =
        event->matches(QKeySequence::SelectNextPage) || event->matches(QKeySequence::SelectPreviousPage);
    // As an edit control pages: the caret and the view move by the lines the view shows whole,
    // the caret to the first or last line where less than a page is left, and the view no
    // further than the last line at its bottom (the widget's own paging stops a line short
    // there and scrolls a line past the end).
    const int page = std::max(1, viewport()->height() / fontMetrics().lineSpacing());
    QScrollBar* bar = verticalScrollBar();
    const int lines = bar->maximum() + bar->pageStep();
    const int lastTop = std::max(0, std::min(bar->maximum(), lines - page));
    bar->setValue(std::clamp(bar->value() + (down ? page : -page), 0, std::max(bar->value(), lastTop)));
    QTextCursor cursor = textCursor();
    cursor.movePosition(down ? QTextCursor::Down : QTextCursor::Up,
                        select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor, page);
    setTextCursor(cursor);
    return true;
}

void EditorWidget::inputMethodEvent(QInputMethodEvent* event)
{
    QInputMethodEvent typed(event->preeditString(), event->attributes());
    typed.setCommitString(codec::Representable(event->commitString()), event->replacementStart(),
                          event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&typed);
}

void EditorWidget::keyReleaseEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyReleaseEvent(event);
    if (!Silent())
        RunHandler(edit_.OnKeyUp, &edit_);
}

void EditorWidget::mousePressEvent(QMouseEvent* event)
{
    if (!Silent())
        RunHandler(edit_.OnMouseDown, &edit_);
    QPlainTextEdit::mousePressEvent(event);
}

void EditorWidget::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    if (!Silent() && event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        RunHandler(edit_.OnEnter, &edit_);
}

void EditorWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (TPopupMenu* popup = edit_.Form()->PopupMenu)
        popup->Popup(event->globalPos().x(), event->globalPos().y());
}

bool EditorWidget::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText() && !source->hasUrls();
}

void EditorWidget::insertFromMimeData(const QMimeData* source)
{
    // The document is 8-bit text: what has no byte is shown as it will be saved.
    if (source->hasText())
        textCursor().insertText(codec::Representable(source->text()));
}

void EditorWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QPlainTextEdit::dragEnterEvent(event);
}

void EditorWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QPlainTextEdit::dragMoveEvent(event);
}

void EditorWidget::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return QPlainTextEdit::dropEvent(event);
    event->acceptProposedAction();
    // Files dropped on a document open in windows of their own, as on the frame.
    if (TFormHost* frame = FrameHostOf(this))
        frame->DeliverDrop(DroppedItems(event->mimeData()));
}
