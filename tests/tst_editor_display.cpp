// What the editor shows: tab stops, the scroll range and the scroll bars, the caret kept in
// sight, the selection painted only where its focus is, marks for bytes without a glyph, and
// the caret at the end of a word broken anywhere.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "testsupport/EditorSteps.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Widgets.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMainWindow>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

class TestEditorDisplay : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedModal> modal;

private slots:
    void init()
    {
        modal = std::make_unique<ScriptedModal>();
        StartProgramOnScreen();
    }

    void cleanup()
    {
        EndProgram();
        modal.reset();
    }

    // Expected: tab stops every 80 pixels from the text's start, whatever the font's advance.
    void tabStopsEvery80Pixels()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::SetText(*w->Editor, "a\tb\tc\r\nabcdefghijk\tl");
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(widgets::EditorOf(*w->Editor))->textInterface();
        const int origin = text->characterRect(0).left();
        for (const auto& [offset, stop] : {std::pair{2, 80}, {4, 160}, {18, 160}})
            QVERIFY2(std::abs(text->characterRect(offset).left() - origin - stop) <= 1,
                     qPrintable(QString("offset %1 at %2 px, the stop at %3")
                                    .arg(offset)
                                    .arg(text->characterRect(offset).left() - origin)
                                    .arg(stop)));
    }

    // Expected: with the horizontal scroll bar at its end, the end of a line in view is in sight.
    void scrollReachesTheLineEnd_data()
    {
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("letters") << QByteArray(300, 'x') + "END";
        QTest::newRow("tabs") << QByteArray(100, '\t') + "END";
        QTest::newRow("tabs among letters") << QByteArray("ab\t").repeated(80) + "END";
    }

    void scrollReachesTheLineEnd()
    {
        QFETCH(QByteArray, line);
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::WindowOf(*w)->resize(500, 400);
        widgets::SetText(*w->Editor, line.toStdString() + "\r\nshort\r\n");
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        // Painted, as a person sees it first.
        surface->grab();
        QCoreApplication::processEvents();
        QScrollBar* bar = qobject_cast<QAbstractScrollArea*>(editor)->horizontalScrollBar();
        bar->setValue(bar->maximum());
        const QRect last =
            QAccessible::queryAccessibleInterface(editor)->textInterface()->characterRect(int(line.size()) - 1);
        const QRect shown(surface->mapToGlobal(QPoint(0, 0)), surface->size());
        QVERIFY2(shown.contains(last),
                 qPrintable(QString("last character at x %1, view up to %2").arg(last.right()).arg(shown.right())));
    }

    void scrollBarsOnlyWhileNeeded_data()
    {
        QTest::addColumn<int>("lineLength");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        QTest::newRow("a short text") << 10 << 3 << false << false << false;
        QTest::newRow("a long line") << 500 << 3 << false << true << false;
        QTest::newRow("many lines") << 10 << 500 << false << false << true;
        QTest::newRow("both") << 500 << 500 << false << true << true;
        QTest::newRow("wrapped, a long line takes lines, not width") << 5000 << 1 << true << false << true;
        QTest::newRow("wrapped, a short text") << 10 << 3 << true << false << false;
    }

    void scrollBarsOnlyWhileNeeded()
    {
        QFETCH(int, lineLength);
        QFETCH(int, lines);
        QFETCH(bool, wrap);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::WindowOf(*w)->resize(500, 400);
        if (wrap)
            w->MenuWordWrapClick(nullptr);
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += std::string(size_t(lineLength), 'x') + "\r\n";
        widgets::SetText(*w->Editor, text);
        QCoreApplication::processEvents();
        auto* area = qobject_cast<QAbstractScrollArea*>(widgets::EditorOf(*w->Editor));
        QVERIFY(area);
        QCOMPARE(area->horizontalScrollBar()->isVisible(), horizontal);
        QCOMPARE(area->verticalScrollBar()->isVisible(), vertical);
    }

    // A paste that wraps into more screen lines than the view shows: the view counts the new
    // screen lines before it sets its scroll range, so it can scroll to the caret after them.
    void pasteWrappedIntoManyLinesShowsTheCaret()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        widgets::WindowOf(*w)->resize(300, 300);
        w->MenuWordWrapClick(nullptr);
        QCoreApplication::processEvents();
        std::string paragraph;
        for (int i = 0; i < 400; ++i)
            paragraph += "word" + std::to_string(i % 10) + " ";
        TRichEdit& edit = *w->Editor;
        QGuiApplication::clipboard()->setText(QString::fromStdString(paragraph));
        QTest::keyClick(widgets::EditorOf(edit), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.GetTextLen(), int(paragraph.size()));
        const int caretLine = edit.LineFromChar(-1);
        const widgets::ShownLines shown = widgets::ShownLinesOf(edit);
        QVERIFY2(caretLine > shown.room, "the paragraph wraps into more lines than the view shows");
        const QString outOfSight = OutOfSight(edit, caretLine);
        QVERIFY2(outOfSight.isEmpty(), qPrintable(outOfSight));
    }

    // Expected: after each script the caret's screen line is among the lines in view.
    void caretInSight_data()
    {
        QTest::addColumn<QString>("steps");

        QTest::newRow("Ctrl+End") << "Ctrl+End";
        QTest::newRow("Ctrl+End, then Ctrl+Home") << "Ctrl+End Ctrl+Home";
        QTest::newRow("wrapped, Ctrl+End") << "wrap Ctrl+End";
        QTest::newRow("wrapped, Page Down twice") << "wrap PgDown PgDown";
        QTest::newRow("wrapped, typing at the end") << "wrap Ctrl+End 'x' Return 'y'";
        QTest::newRow("wrapped, Ctrl+End, Up") << "wrap Ctrl+End Up Up Up";
        QTest::newRow("Ctrl+End, then word wrap on") << "Ctrl+End wrap";
        QTest::newRow("wrapped, Ctrl+End, then word wrap off") << "wrap Ctrl+End wrap";
    }

    void caretInSight()
    {
        QFETCH(QString, steps);

        QString text;
        for (int i = 0; i < 200; ++i)
            text += QString("line %1 ").arg(i) + QString(" word").repeated(25) + '\n';
        TfrmEdit* w = NewDocument(text);
        RunSteps(w, steps);
        const int caretLine = w->Editor->LineFromChar(w->Editor->SelStart());
        const QString outOfSight = OutOfSight(*w->Editor, caretLine);
        QVERIFY2(outOfSight.isEmpty(), qPrintable(outOfSight));
    }

    // Expected: the selection is painted while its editor has the focus and hidden while
    // another document's editor has it.
    void selectionShownOnlyWithTheFocus()
    {
        TfrmEdit* first = NewDocument("alpha beta");
        widgets::Select(*first->Editor, 0, 5);
        QWidget* editor = widgets::EditorOf(*first->Editor);
        QVERIFY(QTest::qWaitForWindowActive(editor->window()));
        editor->setFocus();
        QVERIFY(editor->hasFocus());
        QVERIFY(HighlightPixels(*first->Editor) > 0);

        TfrmEdit* second = NewDocument("other");
        QVERIFY(widgets::EditorOf(*second->Editor)->hasFocus());
        QCOMPARE(HighlightPixels(*first->Editor), 0);
        QCOMPARE(first->Editor->SelLength(), 5);

        editor->setFocus();
        QVERIFY(HighlightPixels(*first->Editor) > 0);
    }

    // Expected: the match Find Next selects is painted while the document's own Find or Replace
    // dialog has the focus, and hidden while another document's has it. Buggy: hidden.
    void selectionShownWhileItsFindDialogHasTheFocus_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Find") << false;
        QTest::newRow("Replace") << true;
    }
    void selectionShownWhileItsFindDialogHasTheFocus()
    {
        QFETCH(bool, replace);
        // Each document has a dialog of its own, all of them windows of the frame: the one that
        // opens is the one not shown before.
        const auto openDialog = [replace](TfrmEdit* w, const QWidget* before) {
            replace ? w->MenuReplaceClick(nullptr) : w->MenuFindClick(nullptr);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top != before &&
                    top->objectName() == (replace ? "ReplaceDialog" : "FindDialog")) {
                    QApplication::setActiveWindow(top);
                    return top;
                }
            return static_cast<QWidget*>(nullptr);
        };
        TfrmEdit* first = NewDocument("alpha beta");
        widgets::Select(*first->Editor, 0, 5);
        QWidget* dialog = openDialog(first, nullptr);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(HighlightPixels(*first->Editor) > 0);

        TfrmEdit* second = NewDocument("other");
        widgets::Select(*second->Editor, 0, 3);
        QWidget* other = openDialog(second, dialog);
        QVERIFY(other && other != dialog);
        QVERIFY(QTest::qWaitForWindowActive(other));
        QCOMPARE(HighlightPixels(*first->Editor), 0);
        QVERIFY(HighlightPixels(*second->Editor) > 0);
    }

    // Expected: a byte without a glyph leaves a mark in its cell; a blank leaves none.
    void controlBytesLeaveAMark_data()
    {
        QTest::addColumn<QByteArray>("byte");
        QTest::addColumn<bool>("marked");

        for (const char b : {'\x01', '\x1F', '\x7F', '\x81', '\x8D', '\x8F', '\x90', '\x9D'})
            QTest::addRow("0x%02X", static_cast<unsigned char>(b)) << QByteArray(1, b) << true;
        QTest::newRow("a blank") << QByteArray(" ") << false;
    }

    void controlBytesLeaveAMark()
    {
        QFETCH(QByteArray, byte);
        QFETCH(bool, marked);

        TfrmEdit* w = NewDocument(QString());
        widgets::SetText(*w->Editor, "a" + byte.toStdString() + "b");
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        const QRect cell = QAccessible::queryAccessibleInterface(editor)->textInterface()->characterRect(1);
        const QImage image = surface->grab().toImage();
        const QRgb base = surface->palette().color(QPalette::Base).rgb();
        int inked = 0;
        const QRect area(surface->mapFromGlobal(cell.topLeft()), cell.size());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                inked += image.pixel(x, y) != base;
        QCOMPARE(inked > 0, marked);
    }

    // End on a screen line broken inside a word goes to the break, the position the next line
    // starts at; the caret stays at the end of its own line, as a person sees it: drawn there,
    // the input method's window put there, the status bar counting that line, and Home goes
    // back to its start.
    void endOfAWordBrokenAnywhere()
    {
        QStyleHints* hints = QGuiApplication::styleHints();
        const auto blinking =
            qScopeGuard([hints, flash = hints->cursorFlashTime()] { hints->setCursorFlashTime(flash); });
        hints->setCursorFlashTime(0);
        TfrmEdit* w = NewDocument(QString(300, 'b'));
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        QVERIFY(QTest::qWaitForWindowActive(editor->window()));
        RunSteps(w, "wrap click@3 End");
        const int second = w->Editor->LineIndex(1);
        QCOMPARE(widgets::ScreenLineAt(*w->Editor, second).start, second);
        QCOMPARE(w->Editor->SelStart(), second);
        const std::string endOfFirst = "Line 1    Col " + std::to_string(second + 1);
        QCOMPARE(frmMain->StatusBar->Panels(0)->Text(), endOfFirst);

        // In global coordinates: the caret's rectangle after the last character of the first line.
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(editor)->textInterface();
        const QRect last = text->characterRect(second - 1);
        const QRect caret = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QRect shownAt(editor->mapToGlobal(caret.topLeft()), caret.size());
        QVERIFY2(std::abs(shownAt.top() - last.top()) <= 1 && std::abs(shownAt.left() - last.right() - 1) <= 1,
                 qPrintable(QString("caret at %1,%2; the first line's last character ends at %3,%4")
                                .arg(shownAt.left())
                                .arg(shownAt.top())
                                .arg(last.right() + 1)
                                .arg(last.top())));
        const QRect onSurface(surface->mapFromGlobal(shownAt.topLeft()), shownAt.size());
        const int drawn = InkPixels(*w->Editor, onSurface);

        RunSteps(w, "End");
        QCOMPARE(w->Editor->SelStart(), second);
        QCOMPARE(frmMain->StatusBar->Panels(0)->Text(), endOfFirst);
        QCOMPARE(editor->inputMethodQuery(Qt::ImCursorRectangle).toRect(), caret);
        RunSteps(w, "Home");
        QCOMPARE(w->Editor->SelStart(), 0);
        QCOMPARE(frmMain->StatusBar->Panels(0)->Text(), std::string("Line 1    Col 1"));
        // The caret gone from there leaves fewer pixels of ink.
        QCOMPARE_GT(drawn, InkPixels(*w->Editor, onSurface));
    }

private:
    // Empty while the screen line caretLine is among the lines in view; else where each is.
    static QString OutOfSight(const TRichEdit& edit, int caretLine)
    {
        const widgets::ShownLines shown = widgets::ShownLinesOf(edit);
        if (caretLine >= shown.first && caretLine < shown.first + shown.room)
            return {};
        return QString("caret on screen line %1, lines %2 to %3 in view")
            .arg(caretLine)
            .arg(shown.first)
            .arg(shown.first + shown.room - 1);
    }

    // How many pixels within area of the editor's surface have the text's colour.
    static int InkPixels(const TRichEdit& edit, const QRect& area)
    {
        QWidget* surface = widgets::EditorSurfaceOf(edit);
        const QImage image = surface->grab().toImage();
        const QRgb ink = surface->palette().color(QPalette::Text).rgb();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixel(x, y) == ink;
        return count;
    }

    // How many pixels of the editor's surface have the selection's colour, as an active or an
    // inactive window paints it.
    static int HighlightPixels(const TRichEdit& edit)
    {
        QWidget* surface = widgets::EditorSurfaceOf(edit);
        const QImage image = surface->grab().toImage();
        const QRgb active = surface->palette().color(QPalette::Active, QPalette::Highlight).rgb();
        const QRgb inactive = surface->palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == active || image.pixel(x, y) == inactive;
        return count;
    }
};

QTEST_MAIN(TestEditorDisplay)
#include "tst_editor_display.moc"
