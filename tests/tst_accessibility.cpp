// What an assistive technology reads off the windows: every form, menu item, tool button,
// status panel and dialog control has a name, the tool buttons their hints as descriptions,
// and the editor gives out the document's text.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Widgets.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

QString NameOf(QObject* object)
{
    // An object without an accessible interface gives an empty name, which fails the comparisons
    // below. Qt keeps the interfaces in a cache of its own, so they are not deleted here.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    return a ? a->text(QAccessible::Name) : QString();
}

// "role 'Name' (objectName)" for each accessible below root, including root.
void Describe(QAccessibleInterface* a, QStringList& out)
{
    // Null for accessibles that stand for no QObject of their own; those are listed without an
    // object name.
    QObject* object = a->object();
    out << QStringLiteral("%1 '%2' (%3)")
               .arg(int(a->role()))
               .arg(a->text(QAccessible::Name), object ? object->objectName() : QString());
    // Goes depth first, so a control's parts follow it in the list. A child that gives no
    // interface is passed over.
    for (int i = 0; i < a->childCount(); ++i)
        if (QAccessibleInterface* child = a->child(i))
            Describe(child, out);
}

// The accessibles below root that have no name.
QStringList Unnamed(QWidget* root)
{
    QStringList all;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(root);
    // Returned as an entry of the list, so that a window without an interface fails the callers'
    // check for an empty list.
    if (!a)
        return {QStringLiteral("no accessible interface for ") + root->objectName()};
    Describe(a, all);
    QStringList unnamed;
    // Relies on the format that Describe() writes: an empty name leaves two quotes between blanks,
    // as in "43 '' (Up)".
    for (const QString& line : all)
        if (line.contains(QLatin1String(" '' ")))
            unnamed << line;
    return unnamed;
}

TfrmEdit* Active() { return frmMain->ActiveDocument(); }

QAccessibleInterface* EditorAccessible()
{
    // Asked for anew at each call, so it belongs to the document that is active at that moment.
    return QAccessible::queryAccessibleInterface(widgets::EditorOf(*Active()->Editor));
}

// The events sent while a test runs.
QList<QAccessible::Event> sentEvents;
// Qt takes a plain function as its update handler, which cannot capture anything; the events
// therefore go into a global list that a test has to clear first.
void KeepEvent(QAccessibleEvent* event) { sentEvents << event->type(); }

QMainWindow* Frame() { return widgets::FrameWindowOf(*frmMain); }

} // namespace

// Each test starts with the program running, its frame shown and one new document open, so the
// tests may use Active() without asking for null. Methods ending in _data fill the table for the
// test of the same name, and init() and cleanup() run around each row.
class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowsAreNamed();
    void toolButtonsAreNamedAndDescribed();
    void statusPanelsReadTheirText();
    void editorGivesItsText();
    void editorTextAtOffset_data();
    void editorTextAtOffset();
    void editorReadsALongLineInPieces();
    void editorCaretSelectionAndExtents();
    void editorShowsTheCaretAReaderSets_data();
    void editorShowsTheCaretAReaderSets();
    void editorEditedThroughItsInterface();
    void editorCountsUtf16InUtf8();
    void editorTakesLineBreaksThroughItsInterface_data();
    void editorTakesLineBreaksThroughItsInterface();
    void editorSendsNoTextWhileNoReaderListens();
    void menuItemsAreNamed();
    void findDialogControlsAreNamed_data();
    void findDialogControlsAreNamed();
    void aboutBoxControlsAreNamed();

private:
    // Created before the program starts and released after it has ended, so that it is in place
    // for the program's whole run.
    std::unique_ptr<ScriptedModal> modal;
};

void TestAccessibility::init()
{
    modal = std::make_unique<ScriptedModal>();
    StartProgram();
    frmMain->Show();
    frmMain->MenuNewClick(nullptr);
    QVERIFY(Active());
}

void TestAccessibility::cleanup()
{
    EndProgram();
    modal.reset();
}

void TestAccessibility::windowsAreNamed()
{
    QCOMPARE(NameOf(Frame()), QStringLiteral("The Geat Tarvik"));
    const auto subs = Frame()->findChildren<QMdiSubWindow*>();
    // Also guards front() below: if there were no child window, the test would end here.
    QCOMPARE(subs.size(), 1);
    QCOMPARE(NameOf(subs.front()), QStringLiteral("Untitled"));
}

void TestAccessibility::toolButtonsAreNamedAndDescribed()
{
    QStringList descriptions;
    for (QToolButton* button : Frame()->findChildren<QToolButton*>()) {
        // Qt's own overflow arrow, shown only when the bar is too narrow.
        if (button->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
        QVERIFY(a);
        QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(button->objectName()));
        QCOMPARE(a->text(QAccessible::Description), button->toolTip());
        descriptions << a->text(QAccessible::Description);
    }
    // Compares number and order as well as wording, so a button added, removed or moved on the bar
    // has to be entered here too.
    QCOMPARE(descriptions, (QStringList{"New Document", "Open Document", "Save Document", "Print Document", "Cut",
                                        "Copy", "Paste", "Undo"}));
}

void TestAccessibility::statusPanelsReadTheirText()
{
    auto* bar = Frame()->findChild<QStatusBar*>(QStringLiteral("StatusBar"));
    QVERIFY(bar);
    QAccessibleInterface* barAccess = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(barAccess);
    QStringList reached;
    // Other children of the bar are passed over; only the labels carry the panels' text.
    for (int i = 0; i < barAccess->childCount(); ++i)
        if (qobject_cast<QLabel*>(barAccess->child(i)->object()))
            reached << barAccess->child(i)->text(QAccessible::Name);
    const QStringList shown{QString::fromStdString(frmMain->StatusBar->Panels(0)->Text()),
                            QString::fromStdString(frmMain->StatusBar->Panels(1)->Text())};
    QCOMPARE(reached, shown);
    // Checked apart, because two empty lists of words would also have compared equal.
    for (const QString& text : reached)
        QVERIFY(!text.isEmpty());
}

void TestAccessibility::editorGivesItsText()
{
    // Windows-1252 é, and a line break as the file has it.
    widgets::SetText(*Active()->Editor, "", text::CodePage::Windows1252);
    // The document gets bytes: \xe9 is é in the code page set above.
    Active()->Editor->SetSelTextBuf("<p>caf\xe9</p>\r\n<% Response.Write(1) %>");
    QWidget* editor = Frame()->findChild<QWidget*>(QStringLiteral("Editor"));
    QCOMPARE(editor, widgets::EditorOf(*Active()->Editor));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(editor);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::EditableText);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Editor"));
    QAccessibleTextInterface* text = a->textInterface();
    QVERIFY(text);
    const QString expected = QStringLiteral("<p>caf\u00e9</p>\n<% Response.Write(1) %>");
    // One less than the bytes put in, as CR LF counts once: 11 + 2 + 23 = 36 bytes, but 35
    // characters.
    QCOMPARE(text->characterCount(), int(expected.size()));
    QCOMPARE(text->text(0, text->characterCount()), expected);
}

// "one two\nthree, four": a line break is one character to a reader, '\n'.
void TestAccessibility::editorTextAtOffset_data()
{
    QTest::addColumn<QString>("call"); // at, before, after
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // Kept as int because the column is int; the test turns the value back into the Qt type.
    const int c = QAccessible::CharBoundary, w = QAccessible::WordBoundary, l = QAccessible::LineBoundary;
    QTest::newRow("a character") << "at" << c << 0 << "o" << 0 << 1;
    QTest::newRow("the line break") << "at" << c << 7 << "\n" << 7 << 8;
    // A word takes the blank behind it along, so the range is 0 to 4. The end is the offset after
    // the last character.
    QTest::newRow("a word and its blank") << "at" << w << 1 << "one " << 0 << 4;
    // The line break at 7 is not part of the word, though it is part of its line, as a row below
    // shows.
    QTest::newRow("the last word of a line") << "at" << w << 5 << "two" << 4 << 7;
    QTest::newRow("a word on the second line") << "at" << w << 9 << "three" << 8 << 13;
    // The comma doesn't belong to the word before it but, like a word, takes its blank along: 13
    // to 15.
    QTest::newRow("a sign is a word of its own") << "at" << w << 13 << ", " << 13 << 15;
    QTest::newRow("the word before") << "before" << w << 5 << "one " << 0 << 4;
    QTest::newRow("the word after") << "after" << w << 1 << "two" << 4 << 7;
    QTest::newRow("a line with its break") << "at" << l << 2 << "one two\n" << 0 << 8;
    QTest::newRow("the last line") << "at" << l << 10 << "three, four" << 8 << 19;
    QTest::newRow("the line before") << "before" << l << 10 << "one two\n" << 0 << 8;
    QTest::newRow("the line after") << "after" << l << 2 << "three, four" << 8 << 19;
    // Past the last line the answer is empty with both ends at 19, the length of the text, and not
    // at -1.
    QTest::newRow("nothing after the last line") << "after" << l << 10 << "" << 19 << 19;
}

void TestAccessibility::editorTextAtOffset()
{
    QFETCH(QString, call);
    QFETCH(int, boundary);
    QFETCH(int, offset);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    // Stored with CR LF, so from "three" on each byte position is one more than the offset in the
    // table.
    Active()->Editor->SetSelTextBuf("one two\r\nthree, four");
    QAccessibleTextInterface* a = EditorAccessible()->textInterface();
    const auto type = QAccessible::TextBoundaryType(boundary);
    // Start values that no row expects, so ends that were never written are noticed.
    int from = -1, to = -1;
    const QString got = call == "at"       ? a->textAtOffset(offset, type, &from, &to)
                        : call == "before" ? a->textBeforeOffset(offset, type, &from, &to)
                                           : a->textAfterOffset(offset, type, &from, &to);
    QCOMPARE(got, text);
    QCOMPARE(from, start);
    QCOMPARE(to, end);
}

// Expected: a reader moving in a 10 MB line gets a piece of it at each move, not the line.
void TestAccessibility::editorReadsALongLineInPieces()
{
    // The first line has 10000 + 2 characters and its break at 10002, so "next" starts at 10003.
    Active()->Editor->SetSelTextBuf(std::string(10000, 'a') + " b\r\nnext");
    QAccessibleTextInterface* a = EditorAccessible()->textInterface();
    int from = -1, to = -1;
    // Pieces lie on a fixed grid of 4096 counted from the line's start, not around the offset
    // asked for: 5000 falls into the one from 4096 to 8192.
    QCOMPARE(a->textAtOffset(5000, QAccessible::LineBoundary, &from, &to).size(), 4096);
    QCOMPARE(QPair(from, to), QPair(4096, 8192));
    // The last piece is shorter and includes the break: 1808 letters, " b" and '\n' make 1811
    // characters, from 8192 to 10003.
    QCOMPARE(a->textAfterOffset(5000, QAccessible::LineBoundary, &from, &to), QString(10000 - 8192, 'a') + " b\n");
    QCOMPARE(QPair(from, to), QPair(8192, 10003));
    QCOMPARE(a->textBeforeOffset(5000, QAccessible::LineBoundary, &from, &to).size(), 4096);
    QCOMPARE(QPair(from, to), QPair(0, 4096));
    // A word longer than a piece is cut at the same places as the line.
    QCOMPARE(a->textAtOffset(5000, QAccessible::WordBoundary, &from, &to), QString(4096, 'a'));
    QCOMPARE(QPair(from, to), QPair(4096, 8192));
    QCOMPARE(a->textAtOffset(10003, QAccessible::LineBoundary, &from, &to), QString("next"));
    QCOMPARE(a->textAtOffset(0, QAccessible::LineBoundary, &from, &to).size(), 4096);
    QCOMPARE(QPair(from, to), QPair(0, 4096));
}

void TestAccessibility::editorCaretSelectionAndExtents()
{
    // Gives the frame a known size, so that both lines are in view for the rectangles and points
    // checked below.
    widgets::FrameWindowOf(*frmMain)->resize(800, 600);
    TRichEdit& edit = *Active()->Editor;
    edit.SetSelTextBuf("one two\r\nthree, four");
    QAccessibleTextInterface* a = EditorAccessible()->textInterface();
    // Byte 10 follows the CR LF: offset 9.
    edit.SetSelStart(10);
    QCOMPARE(a->cursorPosition(), 9);
    // A caret alone is no selection.
    QCOMPARE(a->selectionCount(), 0);
    // Bytes 9 to 14 are "three"; the two bytes of the break before it count as one, so a reader
    // sees 8 to 13.
    widgets::Select(edit, 9, 14);
    int from = -1, to = -1;
    a->selection(0, &from, &to);
    QCOMPARE(a->selectionCount(), 1);
    QCOMPARE(QPair(from, to), QPair(8, 13));
    // On the first line offsets and bytes are the same; the caret set next, at offset 8, lies
    // behind the break and so lands on byte 9.
    a->setSelection(0, 0, 3);
    QCOMPARE(QPair(edit.SelStart(), edit.SelLength()), QPair(0, 3));
    a->setCursorPosition(8);
    QCOMPARE(QPair(edit.SelStart(), edit.SelLength()), QPair(9, 0));

    const QRect first = a->characterRect(0);
    QVERIFY(!first.isEmpty());
    QVERIFY(a->characterRect(1).left() > first.left());
    QCOMPARE(a->characterRect(1).top(), first.top());
    // Offset 8 opens the second line: lower than the first, at the same left edge.
    QVERIFY(a->characterRect(8).top() > first.top());
    QCOMPARE(a->characterRect(8).left(), first.left());
    // There and back: the middle of a character's rectangle must lead to that same character. The
    // offsets are taken from both lines and leave out the break at 7.
    for (int offset : {0, 5, 10, 18})
        QCOMPARE(a->offsetAtPoint(a->characterRect(offset).center()), offset);

    // Expected: one run over the whole text. Buggy: INT_MAX + 1 computed in an int.
    for (int offset : {0, 18, 19, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        QVERIFY(a->attributes(offset, &from, &to).isEmpty());
        QCOMPARE(QPair(from, to), QPair(0, 19));
    }
}

void TestAccessibility::editorShowsTheCaretAReaderSets_data()
{
    QTest::addColumn<bool>("selecting"); // setSelection from 10 characters before, else setCursorPosition
    QTest::addColumn<int>("line");       // from 0, of 300 lines of 10 characters, the first of 3000
    QTest::addColumn<int>("column");
    // Expected: the caret in view. Buggy: the view stayed at the start until the next key.
    QTest::newRow("caret far down") << false << 250 << 5;
    // Tries the sideways scroll, as the row before tries the one down.
    QTest::newRow("caret far along the long line") << false << 0 << 2900;
    QTest::newRow("selection far along") << true << 0 << 2500;
    QTest::newRow("selection far down") << true << 280 << 8;
}

void TestAccessibility::editorShowsTheCaretAReaderSets()
{
    QFETCH(bool, selecting);
    QFETCH(int, line);
    QFETCH(int, column);
    widgets::FrameWindowOf(*frmMain)->resize(800, 600);
    TRichEdit& edit = *Active()->Editor;
    std::string text = std::string(3000, 'a');
    for (int i = 1; i < 300; ++i)
        text += "\r\n" + std::string(10, 'b');
    widgets::SetText(edit, text);
    // Lets the new size and text take effect first, so that the view moves because of the caret
    // and not because of a pending layout.
    QCoreApplication::processEvents();
    QAccessibleTextInterface* a = EditorAccessible()->textInterface();
    // Offsets count a line break as one: line n starts at 3001 + (n - 1) * 11.
    const int offset = (line == 0 ? 0 : 3001 + (line - 1) * 11) + column;
    if (selecting)
        a->setSelection(0, offset - 10, offset);
    else
        a->setCursorPosition(offset);
    QCOMPARE(a->cursorPosition(), offset);
    // characterRect() answers in screen coordinates, so the visible area is mapped to the screen
    // before the two are compared.
    QWidget* surface = widgets::EditorSurfaceOf(edit);
    const QRect shown(surface->mapToGlobal(QPoint(0, 0)), surface->size());
    const QRect caret = a->characterRect(offset);
    QVERIFY2(shown.contains(caret.center()), qPrintable(QStringLiteral("caret at (%1, %2), the view (%3, %4) %5x%6")
                                                            .arg(caret.center().x())
                                                            .arg(caret.center().y())
                                                            .arg(shown.x())
                                                            .arg(shown.y())
                                                            .arg(shown.width())
                                                            .arg(shown.height())));
}

void TestAccessibility::editorEditedThroughItsInterface()
{
    TRichEdit& edit = *Active()->Editor;
    // Empties the document and fixes its code page, which decides the bytes that inserted text
    // turns into.
    widgets::SetText(edit, "", text::CodePage::Windows1252);
    edit.SetSelTextBuf("one two\r\nthree");
    QAccessibleEditableTextInterface* e = EditorAccessible()->editableTextInterface();
    QVERIFY(e);
    // Offset 8 is byte 9, the start of the second line.
    e->insertText(8, "new ");
    QCOMPARE(edit.GetTextBuf(), std::string("one two\r\nnew three"));
    e->deleteText(0, 4);
    QCOMPARE(edit.GetTextBuf(), std::string("two\r\nnew three"));
    // What has no byte in the code page is what will be saved: '?'.
    e->replaceText(0, 3, QString::fromUtf8("\xE2\x86\x92\xC3\xA9"));
    // The arrow has no byte in Windows-1252 and becomes '?', while é becomes the single byte E9.
    QCOMPARE(edit.GetTextBuf(), std::string("?\xE9\r\nnew three"));
    // "?é" has 2 characters, the break counts 1 and "new three" 9.
    QCOMPARE(EditorAccessible()->textInterface()->characterCount(), 12);
    // One step takes back the whole replacement, both the text removed and the text put in.
    edit.Undo();
    QCOMPARE(edit.GetTextBuf(), std::string("two\r\nnew three"));
}

// In a UTF-8 document a reader's offsets count UTF-16 units, as its text does: a character
// beyond 16 bits is two, a line break one; none stands inside a character of the document.
void TestAccessibility::editorCountsUtf16InUtf8()
{
    TRichEdit& edit = *Active()->Editor;
    // a € CR LF 😀 b: bytes 0, 1..3, 4..5, 6..9, 10.
    widgets::SetText(edit, "a\xE2\x82\xAC\r\n\xF0\x9F\x98\x80"
                           "b");
    QAccessibleTextInterface* t = EditorAccessible()->textInterface();
    // 'a', the euro sign, the break and 'b' count 1 each and the emoji 2, which makes 6 for 11
    // bytes.
    QCOMPARE(t->characterCount(), 6);
    QCOMPARE(t->text(0, 6), QString::fromUtf8("a\xE2\x82\xAC\n\xF0\x9F\x98\x80"
                                              "b"));
    QCOMPARE(t->text(3, 5), QString::fromUtf8("\xF0\x9F\x98\x80"));
    int start = 0, end = 0;
    // The euro sign has three bytes but is one unit, so it takes offsets 1 to 2.
    QCOMPARE(t->textAtOffset(1, QAccessible::CharBoundary, &start, &end), QString::fromUtf8("\xE2\x82\xAC"));
    QCOMPARE(start, 1);
    QCOMPARE(end, 2);
    t->setCursorPosition(5);
    // Offset 5 is 'b', behind the pair of the emoji, and that is byte 10.
    QCOMPARE(edit.SelStart(), 10);
    QCOMPARE(t->cursorPosition(), 5);
    // Inside the pair of the emoji: before it.
    t->setCursorPosition(4);
    QCOMPARE(edit.SelStart(), 6);
    QAccessibleEditableTextInterface* e = EditorAccessible()->editableTextInterface();
    // Offset 6 is the end of the text. In this document é is stored as two bytes, not as the one
    // byte of Windows-1252.
    e->insertText(6, QString::fromUtf8("\xC3\xA9"));
    QCOMPARE(edit.GetTextBuf(), std::string("a\xE2\x82\xAC\r\n\xF0\x9F\x98\x80"
                                            "b\xC3\xA9"));
}

// Each form of line break a reader may insert is one in the document, saved as CR LF.
void TestAccessibility::editorTakesLineBreaksThroughItsInterface_data()
{
    QTest::addColumn<QString>("inserted");
    QTest::newRow("LF") << QStringLiteral("\n");
    QTest::newRow("CR") << QStringLiteral("\r");
    QTest::newRow("CR LF") << QStringLiteral("\r\n");
    QTest::newRow("paragraph separator") << QString(QChar::ParagraphSeparator);
}

void TestAccessibility::editorTakesLineBreaksThroughItsInterface()
{
    QFETCH(QString, inserted);
    TRichEdit& edit = *Active()->Editor;
    edit.SetSelTextBuf("onetwo");
    EditorAccessible()->editableTextInterface()->insertText(3, inserted);
    // The document holds CR LF whichever form came in, and the interface gives it back as one
    // '\n'.
    QCOMPARE(edit.GetTextBuf(), std::string("one\r\ntwo"));
    QAccessibleTextInterface* a = EditorAccessible()->textInterface();
    QCOMPARE(a->text(0, a->characterCount()), QStringLiteral("one\ntwo"));
}

// Expected: without a reader the editor sends no text at all; a key costs no conversion.
void TestAccessibility::editorSendsNoTextWhileNoReaderListens()
{
    // A condition for the test: with a reader running, the events it looks for would be rightly
    // sent.
    QVERIFY(!QAccessible::isActive());
    sentEvents.clear();
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(KeepEvent);
    QTest::keyClicks(widgets::EditorOf(*Active()->Editor), "typed");
    QTest::keyClick(widgets::EditorOf(*Active()->Editor), Qt::Key_Backspace);
    // Put back before the checks, because a check that fails returns at once and would leave
    // KeepEvent installed for the tests that follow.
    QAccessible::installUpdateHandler(before);
    // Shows that the keys did reach the editor; without that, the missing events would prove
    // nothing. Other kinds of event may be sent.
    QCOMPARE(Active()->Editor->GetTextBuf(), std::string("type"));
    QVERIFY(!sentEvents.contains(QAccessible::TextInserted));
    QVERIFY(!sentEvents.contains(QAccessible::TextRemoved));
    QVERIFY(!sentEvents.contains(QAccessible::TextUpdated));
}

void TestAccessibility::menuItemsAreNamed()
{
    QStringList missing;
    QStringList menus;
    // A lambda cannot name itself, so it is passed to itself as the first argument to go down into
    // submenus. Names that are missing are gathered, so that one run reports them together.
    const auto walk = [&](auto&& self, QMenu* menu) -> void {
        // The Window menu lists the documents as it opens.
        emit menu->aboutToShow();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(a);
        // Read after the menu has been told that it opens, since that may change its actions.
        const auto actions = menu->actions();
        // Separators are children too, so one index serves both lists; the loop leaves them out
        // when it looks at names.
        QCOMPARE(a->childCount(), int(actions.size()));
        for (int i = 0; i < a->childCount(); ++i) {
            QAction* action = actions.at(i);
            if (action->isSeparator())
                continue;
            if (action->text().isEmpty() || a->child(i)->text(QAccessible::Name).isEmpty())
                missing << menu->objectName() + u'/' + action->objectName();
            if (action->menu())
                self(self, action->menu());
        }
    };
    QMenuBar* bar = Frame()->menuBar();
    QAccessibleInterface* barAccess = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(barAccess);
    QCOMPARE(barAccess->childCount(), int(bar->actions().size()));
    for (int i = 0; i < barAccess->childCount(); ++i) {
        QAction* action = bar->actions().at(i);
        menus << barAccess->child(i)->text(QAccessible::Name);
        // Stops the test before walk() would be given a null menu.
        QVERIFY(action->menu());
        walk(walk, action->menu());
    }
    // Names are read without the & that marks the access key in an action's text.
    QCOMPARE(menus, (QStringList{"File", "Edit", "Search", "Character", "Window", "Help"}));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", ")));
    // The document list that the Window menu just added is read out too.
    const auto windowActions = widgets::MenuOf(*frmMain->WindowMenu)->actions();
    // Here the action's own text is compared, so the & is part of it. The entry exists because
    // walk() has let the Window menu fill itself, so this check has to come after it.
    QVERIFY(std::any_of(windowActions.begin(), windowActions.end(),
                        [](QAction* a) { return a->text() == QLatin1String("&1 Untitled"); }));
}

void TestAccessibility::findDialogControlsAreNamed_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QStringList>("controls");
    // Each entry is an object name, '=' and the name a reader should hear. The Replace row has no
    // direction group and adds its own field and two buttons.
    QTest::newRow("Find") << false
                          << QStringList{"FindWhat=Find what",
                                         "WholeWord=Match whole word only",
                                         "MatchCase=Match case",
                                         "Direction=Direction",
                                         "Up=Up",
                                         "Down=Down",
                                         "FindNext=Find Next",
                                         "Cancel=Cancel"};
    QTest::newRow("Replace") << true << QStringList{"FindWhat=Find what",
                                                    "ReplaceWith=Replace with",
                                                    "WholeWord=Match whole word only",
                                                    "MatchCase=Match case",
                                                    "FindNext=Find Next",
                                                    "Replace=Replace",
                                                    "ReplaceAll=Replace All",
                                                    "Cancel=Cancel"};
}

void TestAccessibility::findDialogControlsAreNamed()
{
    QFETCH(bool, replace);
    QFETCH(QStringList, controls);
    TFindDialog* dialog = replace ? Active()->ReplaceDialog : Active()->FindDialog;
    // Returns with the window still open, so the test can go on and look at its controls.
    QVERIFY(dialog->Execute());
    auto* window = Frame()->findChild<QDialog*>(QString::fromStdString(dialog->Name));
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(NameOf(window), replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    for (const QString& control : controls) {
        // The part before the first '=' finds the control; everything after it is the name
        // expected: "FindWhat" and "Find what".
        const QString objectName = control.section(u'=', 0, 0);
        QWidget* widget = window->findChild<QWidget*>(objectName);
        QVERIFY2(widget, qPrintable(objectName));
        QCOMPARE(NameOf(widget), control.section(u'=', 1));
    }
    // The list above covers the controls it names; this goes through the whole window and finds
    // any other part without a name.
    const QStringList unnamed = Unnamed(window);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", ")));
}

void TestAccessibility::aboutBoxControlsAreNamed()
{
    QStringList unnamed;
    QString caption;
    int controls = 0;
    // Results are carried out in locals and checked after the box is done: a failed check in here
    // would return before the modal result is set.
    modal->OnModalForm = [&](TForm& form) {
        QWidget* window = widgets::DialogWindowOf(form);
        caption = NameOf(window);
        // Shows that the box has controls at all, as an empty window would also have nothing
        // unnamed in it.
        controls = int(window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
        unnamed = Unnamed(window);
        form.SetModalResult(mrCancel);
    };
    frmMain->MenuAboutClick(nullptr);
    // The caption stays empty if the callback never ran, so this fails then too.
    QCOMPARE(caption, QStringLiteral("About Tarvik"));
    QVERIFY(controls > 0);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", ")));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
