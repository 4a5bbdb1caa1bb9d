// What the keys and the clipboard do to the text and the caret, as the user sees it in a
// document window: the caret's line in the status bar, the lines in view, the text's bytes.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMimeData>
#include <QTest>

#include <map>

class TestEditorInput : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedModal> modal;
    TfrmEdit* window = nullptr;

    QWidget* Editor() const { return widgets::EditorOf(*window->Editor); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Editor(), key, mods); }
    static std::string CaretLine()
    {
        const std::string panel = frmMain->StatusBar->Panels(0)->Text();
        return panel.substr(0, panel.find("    "));
    }

private slots:
    void init()
    {
        modal = std::make_unique<ScriptedModal>();
        StartProgramOnScreen();
        frmMain->MenuNewClick(nullptr);
        window = frmMain->ActiveDocument();
        QVERIFY(window);
        Editor()->setFocus();
    }

    void cleanup()
    {
        EndProgram();
        window = nullptr;
        modal.reset();
    }

    // Page Down moves the caret by the lines the view shows whole, to the last line where less
    // than a page is left, and never scrolls the last line up from the bottom of the view; Page
    // Up likewise. Tried at every height within one line's spacing, since what is left over
    // below the last whole line is what the paging got wrong.
    void pageKeys_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("keys"); // E: Ctrl+End, H: Ctrl+Home, U: Up, D: Down, N: Page Down, P: Page Up
        // E: Ctrl+End, H: Ctrl+Home, U: Up, D: Down, N: Page Down, P: Page Up, S: Shift+Page Down
        QTest::addColumn<int>("caretLine"); // 0: a page below the first; -1: a page above the last
        QTest::addColumn<QString>("view");  // "end": the last line at the bottom; "start"; "page": a page down
        QTest::addColumn<int>("selected");  // characters, line breaks counted as two
        // Expected: line 120 and the view as it was. Buggy: line 119, the view one line past the end.
        QTest::newRow("two lines above the end") << 120 << "EUUN" << 120 << "end" << 0;
        QTest::newRow("one line above the end") << 120 << "EUN" << 120 << "end" << 0;
        QTest::newRow("at the end") << 120 << "EN" << 120 << "end" << 0;
        QTest::newRow("from the start") << 120 << "HN" << 0 << "page" << 0;
        QTest::newRow("two lines below the start") << 120 << "HDDP" << 1 << "start" << 0;
        QTest::newRow("a page up from the end") << 120 << "ENP" << -1 << "page before end" << 0;
        QTest::newRow("text shorter than a page") << 5 << "HN" << 5 << "start" << 0;
        // Selected from the end of line 118 to the end of line 120; the status bar names the line
        // where the selection starts.
        QTest::newRow("Shift+Page Down two lines above the end") << 120 << "EUUS" << 118 << "end" << 20;
    }
    void pageKeys()
    {
        QFETCH(int, lines);
        QFETCH(QString, keys);
        QFETCH(int, caretLine);
        QFETCH(QString, view);
        QFETCH(int, selected);
        std::string text;
        for (int i = 1; i <= lines; ++i)
            text += "line " + std::to_string(i) + (i < lines ? "\r\n" : "");
        const int spacing = Editor()->fontMetrics().lineSpacing();
        for (int extra = 0; extra < spacing; ++extra) {
            widgets::WindowOf(*window)->resize(600, 400 + extra);
            QCoreApplication::processEvents();
            widgets::SetText(*window->Editor, text);
            for (QChar k : keys) {
                const std::map<char, std::pair<Qt::Key, Qt::KeyboardModifiers>> named = {
                    {'E', {Qt::Key_End, Qt::ControlModifier}},
                    {'H', {Qt::Key_Home, Qt::ControlModifier}},
                    {'U', {Qt::Key_Up, {}}},
                    {'D', {Qt::Key_Down, {}}},
                    {'N', {Qt::Key_PageDown, {}}},
                    {'P', {Qt::Key_PageUp, {}}},
                    {'S', {Qt::Key_PageDown, Qt::ShiftModifier}},
                };
                const auto& [key, mods] = named.at(k.toLatin1());
                Key(key, mods);
            }
            const widgets::ShownLines shown = widgets::ShownLinesOf(*window->Editor);
            QVERIFY(shown.room > 5 && shown.room < 100);
            const QByteArray where = "at a view " + QByteArray::number(shown.room) + " lines and " +
                                     QByteArray::number(extra) + " pixels high";
            const int expectedLine = caretLine > 0 ? caretLine : caretLine == 0 ? shown.room + 1 : lines - shown.room;
            QVERIFY2(CaretLine() == "Line " + std::to_string(expectedLine),
                     (CaretLine() + " " + where.toStdString()).c_str());
            const std::map<QString, int> firstShown = {
                {"end", lines - shown.room},
                {"start", 0},
                {"page", shown.room},
                {"page before end", lines - 2 * shown.room},
            };
            QVERIFY2(shown.first == firstShown.at(view),
                     (QByteArray::number(shown.first) + " the first line in view " + where).constData());
            QCOMPARE(window->Editor->SelLength(), selected);
        }
    }

    // Text another program put on the clipboard, pasted, or a character typed: each character
    // the code page lacks is one '?', whether it takes one UTF-16 unit or two.
    void pasteFromAnotherProgram_data()
    {
        QTest::addColumn<QString>("clipboard"); // "typed:" first: the rest comes as one key's text
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("utf8"); // a UTF-8 document, as a new one is; else Windows-1252
        // Expected: one '?'. Buggy: "a??b", a '?' for each half of the surrogate pair.
        QTest::newRow("beyond 16 bits") << QString::fromUtf8("a\xF0\x9F\x98\x80"
                                                             "b")
                                        << QByteArray("a?b") << false;
        QTest::newRow("two beyond 16 bits")
            << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x81") << QByteArray("??") << false;
        QTest::newRow("within 16 bits, not in the code page") << QString::fromUtf8("a\xE2\x86\x92"
                                                                                   "b")
                                                              << QByteArray("a?b") << false;
        QTest::newRow("in the code page") << QString::fromUtf8("a\xE2\x82\xAC\xC3\xA9"
                                                               "b")
                                          << QByteArray("a\x80\xE9"
                                                        "b")
                                          << false;
        QTest::newRow("a lone half of a pair") << QString(QChar(0xD83D)) + "b" << QByteArray("?b") << false;
        QTest::newRow("typed beyond 16 bits")
            << QString::fromUtf8("typed:\xF0\x9F\x98\x80") << QByteArray("?") << false;
        // In UTF-8 nothing is lost: each character is its bytes.
        QTest::newRow("UTF-8: beyond 16 bits") << QString::fromUtf8("a\xF0\x9F\x98\x80"
                                                                    "b")
                                               << QByteArray("a\xF0\x9F\x98\x80"
                                                             "b")
                                               << true;
        QTest::newRow("UTF-8: arrow, euro, e acute, CJK")
            << QString::fromUtf8("\xE2\x86\x92\xE2\x82\xAC\xC3\xA9\xE4\xB8\xAD")
            << QByteArray("\xE2\x86\x92\xE2\x82\xAC\xC3\xA9\xE4\xB8\xAD") << true;
        QTest::newRow("UTF-8: a lone half of a pair") << QString(QChar(0xD83D)) + "b"
                                                      << QByteArray("\xEF\xBF\xBD"
                                                                    "b")
                                                      << true;
        QTest::newRow("UTF-8: typed beyond 16 bits")
            << QString::fromUtf8("typed:\xF0\x9F\x98\x80") << QByteArray("\xF0\x9F\x98\x80") << true;
    }
    void pasteFromAnotherProgram()
    {
        QFETCH(QString, clipboard);
        QFETCH(QByteArray, text);
        QFETCH(bool, utf8);
        if (!utf8)
            widgets::SetText(*window->Editor, "", text::CodePage::Windows1252);
        if (clipboard.startsWith("typed:")) {
            QTest::sendKeyEvent(QTest::Click, Editor(), Qt::Key_unknown, clipboard.mid(6), Qt::NoModifier);
        } else {
            auto* data = new QMimeData;
            data->setText(clipboard);
            QGuiApplication::clipboard()->setMimeData(data);
            Key(Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(QByteArray::fromStdString(window->Editor->GetTextBuf()), text);
        QCOMPARE(CaretLine(), std::string("Line 1"));
        QGuiApplication::clipboard()->clear();
    }
};

QTEST_MAIN(TestEditorInput)
#include "tst_editor_input.moc"
