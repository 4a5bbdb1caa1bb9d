// What the editor shows after keys: the window's pixels as a fresh painting of the editor would
// make them, though a key paints again only the lines it changed.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "testsupport/Keys.h"
#include "testsupport/Program.h"
#include "testsupport/Widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include <functional>
#include <optional>

namespace {

// The union of what the widget is asked to paint while it watches, but not while paused.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override { widget_->removeEventFilter(this); }
    QRegion painted;
    bool paused = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !paused)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QWidget* widget_;
};

// The surface as it stands in its window's backing store, and as painting it afresh makes it.
QImage Shown(QWidget* surface)
{
    const QPoint at = surface->mapTo(surface->window(), QPoint(0, 0));
    return surface->screen()
        ->grabWindow(surface->window()->winId(), at.x(), at.y(), surface->width(), surface->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage Fresh(QWidget* surface, PaintWatch* watch = nullptr)
{
    if (watch)
        watch->paused = true;
    const QImage image = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (watch)
        watch->paused = false;
    return image;
}

// A new document window of text, the caret where caretOf puts it, word wrap on if asked, and
// the editor focused and painted; nullptr if it does not come to that.
TfrmEdit* OpenPainted(const std::string& text, const std::function<int(TRichEdit&)>& caretOf, bool wrap)
{
    frmMain->MenuNewClick(nullptr);
    auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
    QWidget* editor = widgets::EditorOf(*w->Editor);
    QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
    widgets::SetText(*w->Editor, text);
    w->Editor->SetSelStart(caretOf(*w->Editor));
    if (wrap)
        w->MenuWordWrapClick(nullptr);
    editor->setFocus();
    const bool painted = QTest::qWaitFor([&] { return Shown(surface) == Fresh(surface); });
    return editor->hasFocus() && painted ? w : nullptr;
}

// 30 lines "line N<Tab>end", the caret at the end of line caretLine (from 0).
TfrmEdit* OpenLines(int caretLine)
{
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += (i ? "\r\n" : "") + std::string("line ") + std::to_string(i) + "\tend";
    return OpenPainted(
        text,
        [&](TRichEdit& edit) {
            return edit.LineIndex(caretLine) + int(("line " + std::to_string(caretLine) + "\tend").size());
        },
        false);
}

// Paragraphs of words, wrapped, the caret at the end of the first word of the second paragraph.
TfrmEdit* OpenParagraphs()
{
    std::string text;
    for (int paragraph = 0; paragraph < 6; ++paragraph) {
        text += paragraph ? "\r\n" : "";
        for (int word = 0; word < 40; ++word)
            text += std::string(word ? " " : "") + "w" + std::string(size_t(word % 7 + 1), char('a' + paragraph));
    }
    return OpenPainted(
        text, [](TRichEdit& edit) { return edit.LineIndex(1) + 2; }, true);
}

// Sends the keys ('text' typed, the others named as in tst_editor_keys) and checks after each
// that the surface shows what a fresh painting of it makes; *lastPainted is what the last key
// had painted.
void PressKeys(QWidget* editor, QWidget* surface, const QString& keys, QRegion* lastPainted)
{
    const QStringList tokens = keys.split(' ');
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // The painting of the last key alone is watched.
        std::optional<PaintWatch> watch;
        if (i + 1 == tokens.size())
            watch.emplace(surface);
        const QString& token = tokens[i];
        if (token.startsWith('\''))
            QTest::keyClicks(editor, token.mid(1, token.size() - 2));
        else
            QTest::keyClick(editor, ChordOf(token).key, ChordOf(token).mods);
        QTRY_COMPARE(Shown(surface), Fresh(surface, watch ? &*watch : nullptr));
        if (watch)
            *lastPainted = watch->painted;
    }
}

} // namespace

class TestEditorPainting : public QObject {
    Q_OBJECT

    int flashTime = 0;

private slots:
    void init()
    {
        // No blinking: the caret stands still between the painting and the looking.
        flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        StartProgramOnScreen();
    }

    void cleanup()
    {
        EndProgram();
        QApplication::setCursorFlashTime(flashTime);
    }

    void keysPaintTheirLines_data()
    {
        // The caret at the end of line `line` (from 0) of 30 lines "line N"; then the keys, as in tst_editor_keys ('text' typed); and
        // how many lines high the painting after the last key may be at most (0: no bound).
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("linesPainted");

        QTest::newRow("a letter") << 3 << "'x'" << 1;
        QTest::newRow("a letter at the line's start") << 3 << "Home 'x'" << 1;
        QTest::newRow("a letter before a tab") << 3 << "Left Left Left Left 'x' 'y'" << 1;
        QTest::newRow("letters, then BackSpace") << 3 << "'xyz' BS" << 1;
        QTest::newRow("Delete at a line's end joins the next line") << 3 << "Del" << 0;
        QTest::newRow("BackSpace at a line's start joins the line before") << 3 << "Home BS" << 0;
        QTest::newRow("Return splits the line") << 3 << "Left Left Ret" << 0;
        QTest::newRow("the caret a line down") << 3 << "Down" << 2;
        QTest::newRow("the caret to the line's start") << 3 << "Home" << 1;
        QTest::newRow("a selection made with Shift") << 3 << "S-Up S-Up S-Left" << 0;
        QTest::newRow("a selection given up") << 3 << "S-Up S-Up Right" << 0;
        QTest::newRow("a selection typed over") << 3 << "S-Up S-Home 'x'" << 0;
        QTest::newRow("overwrite mode") << 3 << "Home Ins 'x' Ins" << 1;
        QTest::newRow("to the end, out of sight") << 3 << "C-End 'x'" << 0;
        QTest::newRow("the last line taken away") << 29 << "S-Up S-End BS BS" << 0;
    }

    void keysPaintTheirLines()
    {
        QFETCH(int, line);
        QFETCH(QString, keys);
        QFETCH(int, linesPainted);

        TfrmEdit* w = OpenLines(line);
        QVERIFY(w);
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        const int lineHeight =
            QAccessible::queryAccessibleInterface(editor)->textInterface()->characterRect(0).height();

        QRegion painted;
        PressKeys(editor, surface, keys, &painted);
        if (QTest::currentTestFailed())
            return;
        if (linesPainted > 0) {
            QVERIFY2(painted.boundingRect().height() <= linesPainted * lineHeight + 2,
                     qPrintable(QString("%1 px painted after the last key, %2 lines of %3 px allowed")
                                    .arg(painted.boundingRect().height())
                                    .arg(linesPainted)
                                    .arg(lineHeight)));
        }
    }

    void keysInWrappedParagraphs_data()
    {
        // The keys, as above; whether the last key's painting stays within its paragraph
        // (less than half the view).
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("withinParagraph");

        QTest::newRow("a letter") << "'x'" << true;
        QTest::newRow("letters that push words down") << "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'" << false;
        QTest::newRow("BackSpaces that let words up") << "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' BS BS BS BS BS BS" << false;
        QTest::newRow("BackSpace at a screen line's start") << "Down Home BS" << false;
        QTest::newRow("a paragraph joined") << "Home BS" << false;
        QTest::newRow("a paragraph split") << "Ret" << false;
    }

    // Expected: with word wrap on, a key paints what the view shows afresh.
    void keysInWrappedParagraphs()
    {
        QFETCH(QString, keys);
        QFETCH(bool, withinParagraph);

        TfrmEdit* w = OpenParagraphs();
        QVERIFY(w);
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        QRegion painted;
        PressKeys(editor, surface, keys, &painted);
        if (QTest::currentTestFailed())
            return;
        if (withinParagraph)
            QVERIFY(painted.boundingRect().height() < surface->height() / 2);
    }

    // Expected: the letter typed is on the screen by the time the frame hears of the key and
    // updates its status bar and buttons.
    void aLetterIsShownBeforeTheFeedback()
    {
        TfrmEdit* w = OpenLines(3);
        QVERIFY(w);
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        QImage whenTold;
        const TNotifyEvent form = w->Editor->OnSelectionChange;
        w->Editor->OnSelectionChange = [&](TObject* sender) {
            whenTold = Shown(surface);
            form(sender);
        };
        QTest::keyClicks(widgets::EditorOf(*w->Editor), "x");
        QTRY_COMPARE(Shown(surface), Fresh(surface));
        QCOMPARE(whenTold, Shown(surface));
    }
};

QTEST_MAIN(TestEditorPainting)
#include "tst_editor_painting.moc"
