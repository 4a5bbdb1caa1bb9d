// Text another program put on the clipboard, pasted into a document window's editor, or a
// character typed: the text's bytes and the caret's line in the status bar.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/StatusBar.h"
#include "testsupport/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMimeData>
#include <QTest>

class TestEditorClipboard : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedModal> modal;
    TfrmEdit* window = nullptr;

    QWidget* Editor() const { return widgets::EditorOf(*window->Editor); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Editor(), key, mods); }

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

QTEST_MAIN(TestEditorClipboard)
#include "tst_editor_clipboard.moc"
