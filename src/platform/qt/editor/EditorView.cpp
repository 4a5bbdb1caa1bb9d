#include "platform/qt/editor/EditorView.h"

#include "platform/Application.h"
#include "platform/qt/Codec.h"
#include "platform/qt/FormHost.h"
#include "platform/qt/editor/ByteTextMime.h"
#include "platform/qt/editor/EditorAccessible.h"
#include "platform/qt/editor/IdleSync.h"
#include "text/Characters.h"
#include "text/TabStops.h"
#include "text/Words.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <cmath>
#include <limits>
#include <utility>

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

using text::ByteClass;
using text::ClassOf;
using text::kUnitsPerCell;

// Bytes with no glyph: drawn as a mark of their own.
bool IsControl(unsigned char b)
{
    return (b < 0x20 && b != '\t') || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// A UTF-8 document's C0 and C1 controls and DEL, but for a tab.
bool IsControlCode(char32_t code) { return (code < 0x20 && code != '\t') || (code >= 0x7F && code < 0xA0); }

} // namespace

quint32 EditorView::GlyphOf(char32_t code) const
{
    // A screenful of a script at most: kept while the font stays.
    constexpr qsizetype kKeptGlyphs = 4096;
    if (const auto found = characterGlyphs_.constFind(code); found != characterGlyphs_.cend())
        return *found;
    if (characterGlyphs_.size() >= kKeptGlyphs)
        characterGlyphs_.clear();
    const QList<quint32> indexes = rawFont_.glyphIndexesForString(QString::fromUcs4(&code, 1));
    const quint32 glyph = indexes.isEmpty() ? 0 : indexes.front();
    characterGlyphs_.insert(code, glyph);
    return glyph;
}

EditorView::EditorView(TRichEdit& edit, text::EditBuffer& buffer)
    : edit_(edit),
      buffer_(buffer),
      document_(buffer.Document())
{
    InstallEditorAccessibility();
    document_.AddObserver(this);
    buffer_.SetListener(this);
    setFont(EditorFont());
    SetupFont();
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    // paintEvent fills every pixel it is asked for: nothing beneath the text (the document
    // window's frame, the workspace) is painted again with it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    UpdateScrollBars();
}

EditorView::~EditorView()
{
    buffer_.SetListener(nullptr);
    // The focus leaves this view while QWidget's destructor runs, after this one.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    document_.RemoveObserver(this);
    if (const auto primary = primary_.lock())
        primary->Keep();
}

// --- selection and edits --------------------------------------------------------------------

void EditorView::SelectionChanged()
{
    // Up and Down keep to a column only from one to the next: an edit, a click or any other
    // move starts from the caret's own.
    goalX_ = -1;
    UpdateSelectionMove();
    RestartBlink();
    ReportSelection();
    // The input method moves its window with the caret and reads the text around it anew; an
    // edit ends here too, so that the many edits of one Undo tell it once.
    updateMicroFocus();
}

void EditorView::TagsChanged() { viewport()->update(); }

void EditorView::ReplaceSelection(std::string_view bytes)
{
    buffer_.ReplaceSelection(bytes);
    EnsureCaretVisible();
}

void EditorView::TextChanged(const text::TextChange& change)
{
    // The indexes first: what follows reads them.
    columns_.TextChanged(change);
    const Position screenLinesBefore = ScreenLineCount();
    if (wrap_)
        wrap_->TextChanged(change);
    if (const auto primary = primary_.lock())
        primary->Follow(change);
    for (Position line = change.line; line <= change.line + change.insertedLines; ++line)
        widestColumns_ = std::max(widestColumns_, LineCells(line) * kUnitsPerCell);
    UpdateScrollBars();
    paintedAnchor_ = text::FollowChange(paintedAnchor_, change);
    paintedCaret_ = text::FollowChange(paintedCaret_, change);
    paintedCaretLine_ = ScreenLineOf(paintedCaret_);
    UpdateEdited(change.position, change.line, change.line + change.insertedLines,
                 ScreenLineCount() != screenLinesBefore);
    NotifyAccessibility(change);
}

void EditorView::TextLoaded()
{
    // A document of another code page counts its columns anew.
    const text::ColumnMetrics metrics = text::EditorColumnMetrics(charWidth_).ForPage(buffer_.Page());
    const bool recount = !(metrics == columns_.Metrics());
    if (recount)
        columns_.SetMetrics(metrics);
    columns_.TextLoaded();
    if (wrap_ && recount) {
        wrap_.reset();
        Rewrap();
    } else if (wrap_) {
        wrap_->TextLoaded();
    }
    widestColumns_ = 0;
    if (const auto primary = primary_.lock())
        primary->Lose();
    // By the bytes, at least as many as the characters: counting these would cost the load a
    // pass over the text. Painting and edits count a line's characters.
    for (Position line = 0, count = document_.LineCount(); line < count; ++line)
        widestColumns_ =
            std::max(widestColumns_, (document_.LineEnd(line) - document_.LineStart(line)) * kUnitsPerCell);
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    shownLineCount_ = document_.LineCount();
    paintedAnchor_ = paintedCaret_ = paintedCaretLine_ = 0;
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, 0);
        QAccessible::updateAccessibility(&moved);
    }
    ReportSelection();
}

EditorView::Position EditorView::LineCells(Position line) const
{
    const Position start = document_.LineStart(line);
    const Position end = document_.LineEnd(line);
    // A long line's bytes are enough: it is measured as it comes into view (PaintLine), and an
    // edit in it need not count it again.
    constexpr Position kCountedBytes = 4096;
    return buffer_.Page() == text::CodePage::Windows1252 || end - start > kCountedBytes
               ? end - start
               : text::CountCharacters(document_, start, end, buffer_.Page());
}

void EditorView::ReportSelection()
{
    // The caret's screen line, as the status bar shows it, changes with the affinity alone.
    if (Anchor() == reportedAnchor_ && Caret() == reportedCaret_ && buffer_.CaretAffinity() == reportedAffinity_)
        return;
    // A selection that goes away is a change a reader says too ("unselected").
    const bool wasSelected = reportedAnchor_ != reportedCaret_;
    reportedAnchor_ = Anchor();
    reportedCaret_ = Caret();
    reportedAffinity_ = buffer_.CaretAffinity();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, int(AccessibleOffset(document_, Caret(), buffer_.Page())));
        QAccessible::updateAccessibility(&moved);
        if (Anchor() != Caret() || wasSelected) {
            QAccessibleTextSelectionEvent selected(this,
                                                   int(AccessibleOffset(document_, SelectionStart(), buffer_.Page())),
                                                   int(AccessibleOffset(document_, SelectionEnd(), buffer_.Page())));
            QAccessible::updateAccessibility(&selected);
        }
    }
    if (!Silent())
        RunHandler(edit_.OnSelectionChange, &edit_);
}

void EditorView::SetPrimarySelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (Anchor() == Caret() || !clipboard->supportsSelection())
        return;
    // The clipboard's data holds the text; the view only keeps it up to date while it lasts.
    const auto text = std::make_shared<text::SelectedText>(document_, SelectionStart(), SelectionEnd());
    primary_ = text;
    clipboard->setMimeData(new ByteTextMime([text] { return text->Bytes(); }, buffer_.Page()), QClipboard::Selection);
}

void EditorView::NotifyAccessibility(const text::TextChange& change)
{
    // Large edits (a Replace All, a paste of megabytes) are not sent as text: the reader reads
    // what it needs at the caret.
    constexpr Position kEventBytes = 4096;
    if (!QAccessible::isActive() || change.removedLength + change.insertedLength > kEventBytes)
        return;
    const int at = int(AccessibleOffset(document_, change.position, buffer_.Page()));
    if (change.removedLength > 0) {
        QAccessibleTextRemoveEvent removed(this, at, codec::ToExternalText(change.removed, buffer_.Page()));
        QAccessible::updateAccessibility(&removed);
    }
    if (change.insertedLength > 0) {
        QAccessibleTextInsertEvent inserted(this, at, codec::ToExternalText(change.inserted, buffer_.Page()));
        QAccessible::updateAccessibility(&inserted);
    }
}

bool EditorView::Silent() const { return detached_ || edit_.Form()->Host().destroying; }

// --- layout ---------------------------------------------------------------------------------

void EditorView::SetupFont()
{
    const QFontMetricsF metrics(font());
    charWidth_ = metrics.horizontalAdvance(QLatin1Char('x'));
    unitWidth_ = charWidth_ / kUnitsPerCell;
    const text::ColumnMetrics columns = text::EditorColumnMetrics(charWidth_).ForPage(buffer_.Page());
    if (!(columns == columns_.Metrics())) {
        columns_.SetMetrics(columns);
        if (wrap_)
            wrap_->SetMetrics(columns);
    }
    lineHeight_ = std::ceil(metrics.height());
    ascent_ = metrics.ascent();
    rawFont_ = QRawFont::fromFont(font());
    QString all;
    for (int b = 0; b < 256; ++b)
        all += codec::ByteToChar(static_cast<unsigned char>(b));
    const QList<quint32> indexes = rawFont_.glyphIndexesForString(all);
    for (int b = 0; b < 256 && b < indexes.size(); ++b)
        glyphs_[b] = indexes[b];
    characterGlyphs_.clear();
}

void EditorView::SetWrapping(bool wrap)
{
    if (wrap == Wrapping())
        return;
    const Position top = ScreenLineStart(FirstVisibleLine());
    if (wrap)
        Rewrap();
    else
        wrap_.reset();
    // The caret drawn last is on another screen line now: a move erases it there.
    paintedCaretLine_ = ScreenLineOf(paintedCaret_);
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    verticalScrollBar()->setValue(int(ScreenLineOf(top)));
    // Where the caret's line went, the view follows.
    EnsureCaretVisible();
    viewport()->update();
    updateMicroFocus();
}

void EditorView::SetIndent(qreal pixels)
{
    indent_ = pixels;
    Relayout();
}

int EditorView::TextColumns(int viewportWidth) const
{
    return std::max(1, int(std::floor((viewportWidth - 2 * indent_) / charWidth_))) * kUnitsPerCell;
}

void EditorView::Rewrap()
{
    // A vertical scroll bar that the count brings narrows the viewport, and everything would be
    // counted again: the count is made for the narrower width at once, and made again for the
    // full one only when the bar stays away (for a text that short, in no time).
    const bool barMayCome = verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !verticalScrollBar()->isVisible();
    const int width = viewport()->width();
    const int columns = TextColumns(barMayCome ? width - verticalScrollBar()->sizeHint().width() : width);
    if (!wrap_)
        wrap_ = std::make_unique<text::WrapIndex>(document_, columns, columns_.Metrics());
    else if (wrap_->Width() != columns)
        wrap_->SetWidth(columns);
    if (barMayCome && wrap_->ScreenLineCount() <= VisibleLines())
        wrap_->SetWidth(TextColumns(width));
    wrappedAtWidth_ = width;
    paintedCaretLine_ = ScreenLineOf(paintedCaret_);
}

void EditorView::Relayout()
{
    if (wrap_)
        Rewrap();
    UpdateScrollBars();
    viewport()->update();
}

EditorView::Position EditorView::ScreenLineCount() const
{
    return wrap_ ? wrap_->ScreenLineCount() : document_.LineCount();
}

EditorView::Position EditorView::ScreenLineOf(Position pos) const
{
    return wrap_ ? wrap_->ScreenLineOf(pos) : document_.LineOf(pos);
}

EditorView::Position EditorView::ScreenLineStart(Position screenLine) const
{
    if (wrap_)
        return wrap_->ScreenLineStart(screenLine);
    return document_.LineStart(std::clamp<Position>(screenLine, 0, document_.LineCount() - 1));
}

EditorView::Position EditorView::ScreenLineEnd(Position screenLine) const
{
    if (wrap_)
        return wrap_->ScreenLineEnd(screenLine);
    return document_.LineEnd(std::clamp<Position>(screenLine, 0, document_.LineCount() - 1));
}

EditorView::Position EditorView::CaretScreenLine() const
{
    const Position screenLine = ScreenLineOf(Caret());
    // The line before ends where this one starts only when a paragraph wraps there.
    if (buffer_.CaretAffinity() == text::Affinity::Previous && screenLine > 0 &&
        ScreenLineStart(screenLine) == Caret() && ScreenLineEnd(screenLine - 1) == Caret())
        return screenLine - 1;
    return screenLine;
}

EditorView::Position EditorView::VisibleLines() const
{
    return std::max<Position>(1, Position(std::floor((viewport()->height() - indent_) / lineHeight_)));
}

EditorView::Position EditorView::FirstVisibleLine() const { return verticalScrollBar()->value(); }

qreal EditorView::LineY(Position screenLine) const
{
    return indent_ + qreal(screenLine - FirstVisibleLine()) * lineHeight_;
}

EditorView::Position EditorView::ColumnIn(Position screenLine, Position pos) const
{
    if (!wrap_)
        return columns_.ColumnOf(pos);
    std::string scratch;
    Position column = 0;
    const std::string_view bytes = document_.Read(ScreenLineStart(screenLine), pos, scratch);
    for (std::size_t at = 0; at < bytes.size(); ++at)
        column = columns_.Metrics().Advance(bytes, at, column);
    return column;
}

EditorView::Position EditorView::PositionAtColumn(Position screenLine, Position column) const
{
    const Position start = ScreenLineStart(screenLine);
    if (!wrap_)
        return columns_.PositionAtColumn(document_.LineOf(start), column);
    Position last = ScreenLineEnd(screenLine);
    // Beyond a wrapped line's end stands before its last byte: after it is the next line.
    if (last < document_.LineEnd(document_.LineOf(start)))
        last = std::max(start, text::PreviousCharacter(document_, last, buffer_.Page()));
    std::string scratch;
    const std::string_view bytes = document_.Read(start, last, scratch);
    Position at = 0;
    for (Position col = 0; at < Position(bytes.size()); ++at) {
        const Position next = columns_.Metrics().Advance(bytes, size_t(at), col);
        if (next > column)
            break;
        col = next;
    }
    return start + at;
}

qreal EditorView::AlignmentOffset(Position screenLine) const
{
    if (!wrap_)
        return 0;
    const Position start = ScreenLineStart(screenLine);
    const auto alignment = static_cast<TAlignment>(buffer_.TagAt(start));
    if (alignment == taLeftJustify)
        return 0;
    // The blanks that hang past the width are not counted.
    Position end = ScreenLineEnd(screenLine);
    while (end > start && ClassOf(static_cast<unsigned char>(document_.At(end - 1))) == ByteClass::Blank)
        --end;
    const qreal room = viewport()->width() - 2 * indent_ - qreal(ColumnIn(screenLine, end)) * unitWidth_;
    return std::max<qreal>(0, alignment == taCenter ? room / 2 : room);
}

qreal EditorView::XOf(Position pos, Position screenLine) const
{
    return indent_ - horizontalScrollBar()->value() + AlignmentOffset(screenLine) +
           qreal(ColumnIn(screenLine, pos)) * unitWidth_;
}

QRectF EditorView::CharacterRect(Position pos) const { return CellOn(pos, ScreenLineOf(pos)); }

QRectF EditorView::CellOn(Position pos, Position screenLine) const
{
    const qreal x = XOf(pos, screenLine);
    const bool atEnd = pos >= ScreenLineEnd(screenLine);
    // A tab's cell reaches to the next tab stop from where it stands.
    const Position column = atEnd ? 0 : ColumnIn(screenLine, pos);
    const qreal width = atEnd ? charWidth_ : qreal(AdvanceAt(pos, column) - column) * unitWidth_;
    return {x, LineY(screenLine), width, lineHeight_};
}

EditorView::Position EditorView::PositionAt(QPointF point) const
{
    const Position row = Position(std::floor((point.y() - indent_) / lineHeight_));
    const Position screenLine = std::clamp<Position>(FirstVisibleLine() + row, 0, ScreenLineCount() - 1);
    if (point.y() < 0 && FirstVisibleLine() == 0)
        return 0;
    // Below the last line is the text's end.
    if (FirstVisibleLine() + row >= ScreenLineCount())
        return document_.Length();
    const qreal x = point.x() - indent_ + horizontalScrollBar()->value() - AlignmentOffset(screenLine);
    return PositionNearest(screenLine, x);
}

EditorView::Position EditorView::PositionNearest(Position screenLine, qreal x) const
{
    const Position pos = PositionAtColumn(screenLine, std::max<Position>(0, Position(std::floor(x / unitWidth_))));
    // The nearer of the character's two edges; but not past the end of a screen line that wraps.
    const Position end = ScreenLineEnd(screenLine);
    const Position after = text::NextCharacter(document_, pos, buffer_.Page());
    if (pos < end && (after < end || end == document_.LineEnd(document_.LineOf(pos)))) {
        const Position column = ColumnIn(screenLine, pos);
        const Position next = AdvanceAt(pos, column);
        if (x / unitWidth_ > qreal(column + next) / 2)
            return after;
    }
    return pos;
}

EditorView::Position EditorView::AdvanceAt(Position pos, Position column) const
{
    std::string scratch;
    const std::string_view character =
        document_.Read(pos, text::NextCharacter(document_, pos, buffer_.Page()), scratch);
    return columns_.Metrics().Advance(character, 0, column);
}

QRectF EditorView::CaretRect() const
{
    const QRectF cell = CellOn(Caret(), CaretScreenLine());
    const qreal ratio = devicePixelRatioF();
    // While composing, the caret stands where the input method puts it in the pre-edit.
    const qreal composed =
        preedit_.isEmpty() ? 0 : QFontMetricsF(font()).horizontalAdvance(preedit_.left(std::max(0, preeditCursor_)));
    const qreal x = std::round((cell.x() + composed) * ratio) / ratio;
    return {x, cell.y(), overwrite_ ? cell.width() : 1.0, cell.height()};
}

void EditorView::UpdateScrollBars()
{
    const Position visible = VisibleLines();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, int(std::max<Position>(0, ScreenLineCount() - visible)));
    vertical->setPageStep(int(visible));
    vertical->setSingleStep(1);
    QScrollBar* horizontal = horizontalScrollBar();
    if (wrap_) {
        horizontal->setRange(0, 0);
        return;
    }
    const qreal width = qreal(widestColumns_ + kUnitsPerCell) * unitWidth_ + 2 * indent_;
    const qreal range = std::clamp<qreal>(std::ceil(width - viewport()->width()), 0, INT_MAX);
    horizontal->setRange(0, int(range));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(std::max(1, int(charWidth_)));
}

void EditorView::EnsureCaretVisible()
{
    const Position screenLine = CaretScreenLine();
    const Position first = FirstVisibleLine();
    const Position visible = VisibleLines();
    if (screenLine < first)
        verticalScrollBar()->setValue(int(screenLine));
    else if (screenLine >= first + visible)
        verticalScrollBar()->setValue(int(screenLine - visible + 1));
    if (wrap_)
        return;
    const Position column = ColumnIn(screenLine, Caret());
    if (column > widestColumns_) {
        widestColumns_ = column;
        UpdateScrollBars();
    }
    QScrollBar* horizontal = horizontalScrollBar();
    const qreal x = indent_ + qreal(column) * unitWidth_;
    const qreal width = viewport()->width();
    if (x - horizontal->value() < indent_)
        horizontal->setValue(int(std::floor(x - indent_)));
    else if (x - horizontal->value() > width - charWidth_)
        horizontal->setValue(int(std::ceil(x - width + charWidth_)));
}

void EditorView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A caret in sight stays in sight when the view grows shorter (a scroll bar that comes).
    const Position caretLine = CaretScreenLine() - FirstVisibleLine();
    const bool caretShown = caretLine >= 0 && qreal(caretLine + 1) * lineHeight_ + indent_ <= event->oldSize().height();
    if (wrap_ && wrappedAtWidth_ != viewport()->width()) {
        const Position top = ScreenLineStart(FirstVisibleLine());
        Rewrap();
        UpdateScrollBars();
        verticalScrollBar()->setValue(int(ScreenLineOf(top)));
    } else {
        UpdateScrollBars();
    }
    if (caretShown)
        EnsureCaretVisible();
    updateMicroFocus();
}

void EditorView::scrollContentsBy(int, int)
{
    viewport()->update();
    updateMicroFocus();
}

// --- painting -------------------------------------------------------------------------------

void EditorView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    const Position count = ScreenLineCount();
    const Position skip = std::max<Position>(0, Position(std::floor((area.top() - indent_) / lineHeight_)));
    for (Position screenLine = FirstVisibleLine() + skip; screenLine < count; ++screenLine) {
        const qreal y = LineY(screenLine);
        if (y > area.bottom())
            break;
        PaintLine(painter, screenLine, y, area.left(), area.right() + 1);
    }
    if (dropCaret_ >= 0) {
        const QRectF cell = CharacterRect(dropCaret_);
        painter.fillRect(QRectF(cell.x(), cell.y(), 1, cell.height()), palette().color(QPalette::Text));
    }
    SyncAtIdle(viewport(), event->region());
}

void EditorView::PaintLine(QPainter& painter, Position screenLine, qreal y, qreal left, qreal right)
{
    const Position start = ScreenLineStart(screenLine);
    const Position end = ScreenLineEnd(screenLine);
    const Position line = document_.LineOf(start);
    const qreal origin = indent_ - horizontalScrollBar()->value() + AlignmentOffset(screenLine);
    right = std::min<qreal>(right, viewport()->width());
    const text::ColumnMetrics& metrics = columns_.Metrics();
    // The pre-edit stands at the caret: the rest of the line makes room for it.
    const bool composing = !preedit_.isEmpty() && hasFocus() && CaretScreenLine() == screenLine;
    const qreal composed = composing ? QFontMetricsF(font()).horizontalAdvance(preedit_) : 0;

    // Only the columns in sight and asked for: a long line is entered at the first of them. The
    // pre-edit moves what follows it to the right: its line is entered where the view starts.
    left = composing ? 0 : std::max<qreal>(0, left);
    Position from = start;
    Position column = 0;
    if (!wrap_ && left - origin > 0) {
        from = columns_.PositionAtColumn(line,
                                         std::max<Position>(0, Position((left - origin) / unitWidth_) - kUnitsPerCell));
        column = columns_.ColumnOf(from);
    }
    const bool utf8 = buffer_.Page() == text::CodePage::Utf8;
    const Position inSight = (Position((right - left) / charWidth_) + 3) * (utf8 ? 4 : 1);
    std::string scratch;
    const std::string_view bytes = document_.Read(from, std::min(end, from + inSight), scratch);

    const bool showSelection = (selectionShown_ || findHasFocus_) && Anchor() != Caret();
    const Position selFrom = SelectionStart();
    const Position selTo = SelectionEnd();
    const QPalette& colours = palette();
    QList<quint32> glyphs[2];
    QList<QPointF> positions[2];
    QList<QRectF> marks[2];
    // Characters the font lacks, drawn by Qt from a font that has them.
    QList<std::pair<QPointF, QString>> fallbacks[2];
    qreal selLeft = -1, selRight = -1;
    // Where the last character of one cell or more stands: a combining mark goes over it.
    qreal baseX = -1;
    Position pos = from;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[at]);
        std::size_t length = 1;
        const char32_t code = utf8 ? text::Utf8CharacterAt(bytes, at, &length) : char32_t(b);
        const Position next = metrics.Advance(bytes, at, column);
        const qreal shift = pos >= Caret() ? composed : 0;
        const qreal x = origin + shift + qreal(column) * unitWidth_;
        if (x > right)
            break;
        const int selected = showSelection && pos >= selFrom && pos < selTo ? 1 : 0;
        if (selected) {
            if (selLeft < 0)
                selLeft = x;
            selRight = origin + shift + qreal(next) * unitWidth_;
        }
        if (utf8 ? IsControlCode(code) : IsControl(b)) {
            marks[selected].append(QRectF(x + 1.5, y + 2.5, charWidth_ - 3, lineHeight_ - 5));
        } else if (b != ' ' && b != '\t') {
            const quint32 glyph = utf8 && b >= 0x80 ? GlyphOf(code) : glyphs_[b];
            // A combining mark goes over the character before it.
            const bool over = next == column && QChar::isMark(code) && baseX >= 0;
            if (glyph != 0 || b < 0x80) {
                glyphs[selected].append(glyph);
                positions[selected].append(QPointF(over ? baseX : x, 0));
            } else if (next > column) {
                fallbacks[selected].append({QPointF(x, y + ascent_), QString::fromUcs4(&code, 1)});
            } else if (over) {
                fallbacks[selected].append({QPointF(baseX, y + ascent_), QString::fromUcs4(&code, 1)});
            }
        }
        if (next > column)
            baseX = x;
        column = next;
        pos += Position(length);
        at += length;
    }
    // The line break, when selected, shows as one more cell.
    const bool lineEnds = end == document_.LineEnd(line);
    if (showSelection && pos == end && lineEnds && selFrom <= end && selTo > end) {
        if (selLeft < 0)
            selLeft = origin + qreal(column) * unitWidth_;
        selRight = origin + qreal(column + kUnitsPerCell) * unitWidth_;
    }
    // The horizontal range covers the line as shown, tabs expanded, once it is in view; a short
    // line is measured to its end even where it runs out of sight.
    constexpr Position kMeasuredBytes = 4096;
    const Position shownColumns = wrap_ || !lineEnds              ? 0
                                  : pos == end                    ? column
                                  : end - start <= kMeasuredBytes ? columns_.ColumnOf(end)
                                                                  : 0;
    if (shownColumns > widestColumns_) {
        widestColumns_ = shownColumns;
        QMetaObject::invokeMethod(
            this, [this] { UpdateScrollBars(); }, Qt::QueuedConnection);
    }

    if (selLeft >= 0)
        painter.fillRect(QRectF(selLeft, y, selRight - selLeft, lineHeight_), colours.color(QPalette::Highlight));
    const QColor ink[2] = {colours.color(QPalette::Text), colours.color(QPalette::HighlightedText)};
    for (int selected = 0; selected < 2; ++selected) {
        if (!glyphs[selected].isEmpty()) {
            QGlyphRun run;
            run.setRawFont(rawFont_);
            run.setGlyphIndexes(glyphs[selected]);
            run.setPositions(positions[selected]);
            painter.setPen(ink[selected]);
            painter.drawGlyphRun(QPointF(0, y + ascent_), run);
        }
        if (!fallbacks[selected].isEmpty()) {
            painter.setFont(font());
            painter.setPen(ink[selected]);
            for (const auto& [at, character] : fallbacks[selected])
                painter.drawText(at, character);
        }
        if (!marks[selected].isEmpty()) {
            QColor mark = ink[selected];
            mark.setAlphaF(0.6f);
            painter.setPen(QPen(mark, 1.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRects(marks[selected]);
        }
    }

    if (hasFocus() && CaretScreenLine() == screenLine) {
        const QRectF caret = CaretRect();
        if (composing) {
            QFont underlined = font();
            underlined.setUnderline(true);
            painter.setFont(underlined);
            painter.setPen(ink[0]);
            painter.drawText(QPointF(XOf(Caret(), screenLine), y + ascent_), preedit_);
            if (preeditCursor_ >= 0 && caretShown_)
                painter.fillRect(QRectF(caret.x(), caret.y(), 1, caret.height()), ink[0]);
        } else if (caretShown_) {
            if (overwrite_) {
                QColor block = ink[0];
                block.setAlphaF(0.4f);
                painter.fillRect(caret, block);
            } else {
                painter.fillRect(caret, ink[0]);
            }
        }
    }
}

void EditorView::RestartBlink()
{
    caretShown_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    UpdateCaret();
}

void EditorView::UpdateCaret() { UpdateCaretAt(Caret(), CaretScreenLine()); }

void EditorView::UpdateCaretAt(Position pos, Position screenLine)
{
    // The pre-edit moves with the caret and the rest of its line with it.
    if (!preedit_.isEmpty())
        return UpdateScreenLines(screenLine, screenLine);
    // The caret's cell holds the bar and the block of overwriting; a pixel more either side for
    // the bar's rounding.
    viewport()->update(CellOn(pos, screenLine).toAlignedRect().adjusted(-1, 0, 1, 0));
}

QRect EditorView::ScreenLinesRect(Position first, Position last) const
{
    const Position shown = FirstVisibleLine() + VisibleLines() + 1;
    if (first > shown || last < FirstVisibleLine())
        return {};
    const qreal top = std::max<qreal>(0, LineY(std::max(first, FirstVisibleLine())));
    const qreal bottom = std::min<qreal>(viewport()->height(), LineY(std::min(last, shown) + 1));
    return bottom > top ? QRectF(0, top, viewport()->width(), bottom - top).toAlignedRect() : QRect();
}

void EditorView::UpdateScreenLines(Position first, Position last)
{
    if (const QRect area = ScreenLinesRect(first, last); !area.isEmpty())
        viewport()->update(area);
}

void EditorView::UpdateEdited(Position at, Position firstLine, Position lastLine, bool rewrapped)
{
    // The lines below the edited ones move only when lines came or went.
    const bool moved = document_.LineCount() != shownLineCount_;
    shownLineCount_ = document_.LineCount();
    QRect area;
    if (wrap_) {
        // A paragraph that takes as many screen lines as before moves nothing below it, but
        // its words may move between its own screen lines, up as well as down.
        if (moved || rewrapped)
            return viewport()->update();
        const Position last = lastLine + 1 < document_.LineCount() ? wrap_->FirstScreenLineOf(lastLine + 1) - 1
                                                                   : wrap_->ScreenLineCount() - 1;
        area = ScreenLinesRect(wrap_->FirstScreenLineOf(firstLine), last);
    } else {
        area = ScreenLinesRect(firstLine, moved ? std::numeric_limits<Position>::max() : lastLine);
        // Within one line only what stands from the edit on moves; a cell more for a glyph
        // that reaches into the one before it.
        if (firstLine == lastLine && !moved && !area.isEmpty())
            area.setLeft(std::max(0, int(std::floor(XOf(at, firstLine) - charWidth_))));
    }
    if (area.isEmpty())
        return;
    // A key's edit is on the screen before the rest of the key's work (the frame's feedback, the
    // caret's new place) is done: that is painted with it, a moment later.
    if (std::exchange(paintEditAtOnce_, false))
        viewport()->repaint(area);
    else
        viewport()->update(area);
}

void EditorView::UpdateSelectionMove()
{
    const Position anchor = paintedAnchor_;
    const Position caret = paintedCaret_;
    const Position caretLine = paintedCaretLine_;
    paintedAnchor_ = Anchor();
    paintedCaret_ = Caret();
    paintedCaretLine_ = CaretScreenLine();
    if (anchor == paintedAnchor_ && caret == paintedCaret_ && caretLine == paintedCaretLine_)
        return;
    // The caret alone moves: where it was; RestartBlink shows it where it goes.
    if (anchor == caret && Anchor() == Caret())
        return UpdateCaretAt(caret, caretLine);
    // Every line between the ends of the old and the new selection may change its highlight.
    UpdateScreenLines(ScreenLineOf(std::min({anchor, caret, Anchor(), Caret()})),
                      ScreenLineOf(std::max({anchor, caret, Anchor(), Caret()})));
}

void EditorView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == blink_.timerId()) {
        caretShown_ = !caretShown_;
        viewport()->update(CaretRect().toAlignedRect().adjusted(-1, 0, 1, 0));
    } else if (event->timerId() == autoScroll_.timerId()) {
        const QRect area = viewport()->rect();
        if (lastMouse_.y() < area.top())
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (lastMouse_.y() > area.bottom())
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        if (lastMouse_.x() < area.left())
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (lastMouse_.x() > area.right())
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        DragTo(PositionAt(lastMouse_));
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}
