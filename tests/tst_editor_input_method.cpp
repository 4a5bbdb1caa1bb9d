// Text from an input method (compose, dead keys, IBus) at the editor: what it commits, what it
// is told of the text around the caret, the text being composed as it is shown, and the caret's
// moves it hears of.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "testsupport/EditorSteps.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Widgets.h"

#include <QApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

class TestEditorInputMethod : public QObject {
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

    // Text from an input method (compose, dead keys, IBus): committed as the code page has it;
    // the input method is told only a stretch of the line around the caret.
    void inputMethod()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QVERIFY(editor->testAttribute(Qt::WA_InputMethodEnabled));
        widgets::SetText(*w->Editor, std::string(10000, 'x') + "ab", text::CodePage::Windows1252);
        w->Editor->SetSelStart(10001);
        QInputMethodEvent preedit(QStringLiteral("e"), {});
        QApplication::sendEvent(editor, &preedit);
        QCOMPARE(w->Editor->GetTextLen(), 10002);
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("\xC3\xA9\xE2\x86\x92"));
        QApplication::sendEvent(editor, &commit);
        QCOMPARE(QByteArray::fromStdString(w->Editor->GetTextBuf().substr(9999)), QByteArray("xa\xE9?b"));
        QCOMPARE(w->Editor->SelStart(), 10003);
        // Replacing the character before the caret, as a compose sequence may.
        QInputMethodEvent replace;
        replace.setCommitString(QStringLiteral("E"), -1, 1);
        QApplication::sendEvent(editor, &replace);
        QCOMPARE(QByteArray::fromStdString(w->Editor->GetTextBuf().substr(9999)), QByteArray("xa\xE9"
                                                                                             "Eb"));
        const QString around = editor->inputMethodQuery(Qt::ImSurroundingText).toString();
        const int caret = editor->inputMethodQuery(Qt::ImCursorPosition).toInt();
        QVERIFY2(around.size() <= 600, qPrintable(QString::number(around.size())));
        QCOMPARE(around.mid(caret - 3, 4), QString::fromUtf8("a\xC3\xA9"
                                                             "Eb")
                                               .left(4));
    }

    // In UTF-8 the input method's positions are UTF-16 units: an emoji is two of them, and a
    // replacement before the caret takes whole characters.
    void inputMethodInUtf8()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        QWidget* editor = widgets::EditorOf(*w->Editor);
        widgets::SetText(*w->Editor, "a\xF0\x9F\x98\x80\xC3\xA9");
        w->Editor->SetSelStart(7);
        QCOMPARE(editor->inputMethodQuery(Qt::ImSurroundingText).toString(),
                 QString::fromUtf8("a\xF0\x9F\x98\x80\xC3\xA9"));
        QCOMPARE(editor->inputMethodQuery(Qt::ImCursorPosition).toInt(), 4);
        // The e acute and the emoji before it, three units, become an arrow.
        QInputMethodEvent replace;
        replace.setCommitString(QString::fromUtf8("\xE2\x86\x92"), -3, 3);
        QApplication::sendEvent(editor, &replace);
        QCOMPARE(QByteArray::fromStdString(w->Editor->GetTextBuf()), QByteArray("a\xE2\x86\x92"));
        QCOMPARE(w->Editor->SelStart(), 4);
        QCOMPARE(editor->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    }

    // Text being composed stands at the caret, the rest of the line moved on by its width, and
    // the caret where the input method puts it: as the same text typed would show.
    void preeditMakesRoom()
    {
        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        editor->setFocus();
        QVERIFY(editor->hasFocus());
        widgets::SetText(*w->Editor, "helloxx world");
        w->Editor->SetSelStart(7);
        const QRect typedCaret = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QImage typed = surface->grab().toImage();

        widgets::SetText(*w->Editor, "hello world");
        w->Editor->SetSelStart(5);
        QInputMethodEvent preedit(QStringLiteral("xx"), {{QInputMethodEvent::Cursor, 2, 1, {}}});
        QApplication::sendEvent(editor, &preedit);
        QCOMPARE(editor->inputMethodQuery(Qt::ImCursorRectangle).toRect(), typedCaret);
        const QImage composed = surface->grab().toImage();
        const QRect rest(typedCaret.right() + 2, typedCaret.top() - surface->y(), surface->width(),
                         typedCaret.height());
        QCOMPARE(composed.copy(rest), typed.copy(rest));
    }

    // The input method hears of each caret move and edit, to move its window with the caret.
    void inputMethodFollowsTheCaret()
    {
        TfrmEdit* w = NewDocument("hello world\nsecond");
        QWidget* editor = widgets::EditorOf(*w->Editor);
        // The input method hears from the focus object of the focus window.
        QVERIFY(QTest::qWaitForWindowActive(editor->window()));
        QCOMPARE(QGuiApplication::focusObject(), editor);
        QSignalSpy moved(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged);
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE_GE(moved.count(), 1);
        moved.clear();
        QTest::keyClicks(editor, "xy");
        QCOMPARE_GE(moved.count(), 2);
    }
};

QTEST_MAIN(TestEditorInputMethod)
#include "tst_editor_input_method.moc"
