// A person at the editor with the mouse and the keys together: clicks, double and triple
// clicks, Shift+click, drags that select, and keys on wrapped lines, each row a
// script of steps and the text and selection it leaves.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QTest>

namespace {

// The text as a person reads it, line breaks as "\n", with the selection marked "[...]" or the
// caret as "|".
QString Marked(const TRichEdit& edit)
{
    const QByteArray text = QByteArray::fromStdString(edit.GetTextBuf());
    const int from = edit.SelStart();
    const int to = from + edit.SelLength();
    QByteArray marked = text.left(to) + (from == to ? "|" : "]") + text.mid(to);
    if (from != to)
        marked.insert(from, '[');
    return QString::fromLatin1(marked).replace("\r\n", "\n");
}

// Where a person points at a character: a quarter into its cell, or dx and dy cells further.
// The offset counts a line break as one character, as assistive technologies count.
QPoint PointAt(QWidget* editor, QWidget* surface, const QString& where)
{
    const QStringList parts = where.split(':');
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(editor);
    const QRect cell = a->textInterface()->characterRect(parts[0].toInt());
    qreal dx = 0.25, dy = 0.5;
    if (parts.size() > 1) {
        const QStringList d = parts[1].split(',');
        dx += d[0].toDouble();
        dy += d.value(1).toDouble();
    }
    const QPointF global = QPointF(cell.topLeft()) + QPointF(dx * cell.width(), dy * cell.height());
    return surface->mapFromGlobal(global.toPoint());
}

} // namespace

class TestEditorUser : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedModal> modal;

private slots:
    void init()
    {
        modal = std::make_unique<ScriptedModal>();
        QGuiApplication::clipboard()->clear();
        StartProgram();
        frmMain->Show();
        widgets::FrameWindowOf(*frmMain)->resize(800, 600);
        QApplication::setActiveWindow(widgets::FrameWindowOf(*frmMain));
    }

    void cleanup()
    {
        EndProgram();
        modal.reset();
    }

    // Steps: "click@N", "dclick@N", "tclick@N" (triple), "sclick@N" (with Shift), "drag@N-M",
    // where N and M are "offset" or "offset:dx,dy"; "wrap" turns word wrap on; "'text'" is typed; anything else is a key as
    // QKeySequence spells it ("Ctrl+Shift+Left").
    void steps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("after");

        QTest::newRow("click puts the caret before the character") << "alpha beta"
                                                                   << "click@7"
                                                                   << "alpha b|eta";
        QTest::newRow("click past the line's end stands at its end") << "ab\ncd"
                                                                     << "click@0:20,0"
                                                                     << "ab|\ncd";
        QTest::newRow("double-click selects the word") << "alpha beta gamma"
                                                       << "dclick@7"
                                                       << "alpha [beta] gamma";
        QTest::newRow("double-click then type replaces the word") << "alpha beta gamma"
                                                                  << "dclick@7 'X'"
                                                                  << "alpha X| gamma";
        QTest::newRow("Shift+click extends from the caret") << "alpha beta gamma"
                                                            << "click@2 sclick@8"
                                                            << "al[pha be]ta gamma";
        QTest::newRow("Shift+click before the caret") << "alpha beta gamma"
                                                      << "click@8 sclick@2"
                                                      << "al[pha be]ta gamma";
        QTest::newRow("Shift+click after a Shift+Right") << "alpha beta"
                                                         << "click@1 Shift+Right sclick@6"
                                                         << "a[lpha ]beta";
        QTest::newRow("drag selects") << "alpha beta gamma"
                                      << "drag@1-8"
                                      << "a[lpha be]ta gamma";
        QTest::newRow("drag backwards selects") << "alpha beta gamma"
                                                << "drag@8-1"
                                                << "a[lpha be]ta gamma";
        QTest::newRow("drag over lines") << "ab\ncd\nef"
                                         << "drag@1-7"
                                         << "a[b\ncd\ne]f";
        QTest::newRow("click in the selection drops it") << "alpha beta gamma"
                                                         << "drag@1-8 click@4"
                                                         << "alph|a beta gamma";
        QTest::newRow("Shift+End after a click") << "ab\ncd"
                                                 << "click@4 Shift+End"
                                                 << "ab\nc[d]";
        QTest::newRow("Ctrl+Delete takes to the next word") << "one two three"
                                                            << "click@4 Ctrl+Del"
                                                            << "one |three";
        QTest::newRow("Ctrl+Backspace at a line's start joins the lines") << "one\ntwo"
                                                                          << "click@4 Ctrl+Backspace"
                                                                          << "one|two";
        QTest::newRow("Ctrl+Delete at a line's end joins the lines") << "one\ntwo"
                                                                     << "click@3 Ctrl+Del"
                                                                     << "one|two";
        QTest::newRow("Shift+Delete cuts, Shift+Insert pastes") << "alpha beta"
                                                                << "dclick@1 Shift+Del End Shift+Ins"
                                                                << " betaalpha|";
        QTest::newRow("Ctrl+Insert copies") << "alpha beta"
                                            << "dclick@1 Ctrl+Ins End Ctrl+V"
                                            << "alpha betaalpha|";
        QTest::newRow("Shift+Left from a click") << "alpha"
                                                 << "click@3 Shift+Left Shift+Left"
                                                 << "a[lp]ha";
        QTest::newRow("Up and Down keep the column over a short line") << "abcdef\nab\nabcdef"
                                                                       << "click@4 Down Down"
                                                                       << "abcdef\nab\nabcd|ef";
        QTest::newRow("typing after Up on a short line") << "ab\nabcdef"
                                                         << "click@7 Up 'X'"
                                                         << "abX|\nabcdef";
        QTest::newRow("Insert overwrites a CR LF not") << "ab\ncd"
                                                       << "click@1 Insert 'XYZ'"
                                                       << "aXYZ|\ncd";
        QTest::newRow("Ctrl+Z after a click undoes the typing") << "ab"
                                                                << "click@1 'xy' click@4 Ctrl+Z"
                                                                << "a|b";
        QTest::newRow("undo after Enter") << "ab"
                                          << "click@1 Return Ctrl+Z"
                                          << "a|b";
        QTest::newRow("Home on the second line") << "ab\n  cd"
                                                 << "click@6 Home"
                                                 << "ab\n|  cd";
        QTest::newRow("Ctrl+Right from inside a word") << "alpha beta"
                                                       << "click@2 Ctrl+Right"
                                                       << "alpha |beta";
        QTest::newRow("Ctrl+Left from inside a word") << "alpha beta"
                                                      << "click@8 Ctrl+Left"
                                                      << "alpha |beta";
        // Wrapped, a run of 30 letters fits the first screen line and 200 more break anywhere.
        const QString a30(30, 'a'), b200(200, 'b');
        const QString wrapped = a30 + ' ' + b200;
        QTest::newRow("wrapped: End stops before the blank that ends the screen line")
            << wrapped << "wrap click@3 End" << a30 + "| " + b200;
        QTest::newRow("wrapped: Down goes to the next screen line")
            << wrapped << "wrap click@3 Down" << a30 + " bbb|" + b200.mid(3);
        QTest::newRow("wrapped: Down then Up comes back") << wrapped << "wrap click@3 Down Up"
                                                          << "aaa|" + a30.mid(3) + ' ' + b200;
        QTest::newRow("wrapped: Home on the second screen line")
            << wrapped << "wrap click@3 Down Right Home" << a30 + " |" + b200;
        QTest::newRow("wrapped: Shift+Down selects a screen line")
            << wrapped << "wrap click@0 Shift+Down" << '[' + a30 + " ]" + b200;
        QTest::newRow("wrapped: typing at the second screen line's start")
            << wrapped << "wrap click@3 Down Home 'X'" << a30 + " X|" + b200;
        QTest::newRow("Ctrl+Right over signs") << "a.b"
                                               << "click@0 Ctrl+Right Ctrl+Right"
                                               << "a.|b";
    }

    void steps()
    {
        QFETCH(QString, text);
        QFETCH(QString, steps);
        QFETCH(QString, after);

        frmMain->MenuNewClick(nullptr);
        auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
        QWidget* editor = widgets::EditorOf(*w->Editor);
        QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
        widgets::SetText(*w->Editor, text.toStdString());
        editor->setFocus();

        for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
            const qsizetype at = step.indexOf('@');
            const QString kind = step.left(at);
            const QString where = step.mid(at + 1);
            if (step.startsWith('\'')) {
                QTest::keyClicks(editor, step.mid(1, step.size() - 2));
            } else if (step == "wrap") {
                w->MenuWordWrapClick(nullptr);
            } else if (kind == "click") {
                QTest::mouseClick(surface, Qt::LeftButton, {}, PointAt(editor, surface, where));
            } else if (kind == "sclick") {
                QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, PointAt(editor, surface, where));
            } else if (kind == "dclick" || kind == "tclick") {
                const QPoint p = PointAt(editor, surface, where);
                QTest::mouseDClick(surface, Qt::LeftButton, {}, p);
                if (kind == "tclick")
                    QTest::mouseClick(surface, Qt::LeftButton, {}, p);
            } else if (kind == "drag") {
                const QStringList ends = where.split('-');
                const QPoint from = PointAt(editor, surface, ends[0]);
                const QPoint to = PointAt(editor, surface, ends[1]);
                QTest::mousePress(surface, Qt::LeftButton, {}, from);
                QTest::mouseMove(surface, (from + to) / 2);
                QTest::mouseMove(surface, to);
                QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
            } else {
                const QKeyCombination key = QKeySequence::fromString(step)[0];
                QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(step));
                QTest::keyClick(editor, key.key(), key.keyboardModifiers());
            }
        }
        QCOMPARE(Marked(*w->Editor), after);
        QCOMPARE(modal->Texts(), std::vector<std::string>{});
    }
};

QTEST_MAIN(TestEditorUser)
#include "tst_editor_user.moc"
