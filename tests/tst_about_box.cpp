/*
 * Opens the About box through the main form's menu handler and checks its texts, its layout, the
 * keys that close it and its release. The program is started before and ended after each test.
 * Most tests first give a ScriptedModal a callback and then call MenuAboutClick, which runs the
 * callback with the form; what the callback sees comes back in captured locals.
 * widensForLongFigures() instead creates the form itself, to put in figures the machine would not
 * show.
 */
#include "forms/About.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "platform/FormatFloat.h"
#include "platform/MemoryStatus.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Widgets.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

QDialog* DialogOf(TForm& form) { return widgets::DialogWindowOf(form); }

QString TextOf(QDialog* dialog, const char* name)
{
    // A missing label yields text such as "<no Label1>", so the comparison fails and names it
    // instead of reading through a null pointer.
    auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QRect GeometryOf(QDialog* dialog, const char* name)
{
    // A widget that isn't found gives a null rectangle, which matches none of the sizes expected
    // below.
    auto* widget = dialog->findChild<QWidget*>(QLatin1String(name));
    return widget ? widget->geometry() : QRect();
}

} // namespace

class TestAboutBox : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void contents();
    void layout();
    void widensForLongFigures_data();
    void widensForLongFigures();
    void keysPressOkButton_data();
    void keysPressOkButton();
    void freshBoxEachOpening();
    void snapshot();
};

void TestAboutBox::init() { StartProgram(); }

void TestAboutBox::cleanup() { EndProgram(); }

void TestAboutBox::contents()
{
    ScriptedModal modal;
    // Proves that the callback ran. Its checks sit inside it, so a menu handler that opened
    // nothing would otherwise pass. A QVERIFY that fails in there leaves the lambda only, yet
    // still marks the test as failed.
    bool shown = false;
    modal.OnModalForm = [&](TForm& form) {
        shown = true;
        QDialog* dialog = DialogOf(form);
        QVERIFY(dialog);
        QCOMPARE(form.Caption(), AnsiString("About Tarvik"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("About Tarvik"));
        QCOMPARE(dialog->height(), 198);
        // 364 is the least width; the box may be wider where the font makes its texts longer.
        // Equal minimum and maximum sizes keep the user from resizing it.
        QVERIFY(dialog->width() >= 364);
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(TextOf(dialog, "Label1"), QStringLiteral("The Great Tarvik - ASP - HTML Editor"));
        QCOMPARE(TextOf(dialog, "Label2"), QStringLiteral("Copyright (c) 2026 The Tarvik developers"));
        QCOMPARE(TextOf(dialog, "Label3"), QStringLiteral("Physical Memory Available to Windows:"));
        QCOMPARE(TextOf(dialog, "Label4"), QStringLiteral("Memory in Use:"));

        const TMemoryStatus ms = GlobalMemoryStatus();
        const QString physMem = TextOf(dialog, "PhysMem");
        QVERIFY2(physMem.endsWith(QLatin1String(" KB")), qPrintable(physMem));
        // The total doesn't change between the two readings, so the box must show exactly what the
        // same picture makes of it here: 67108864 bytes are 65536 KB.
        QCOMPARE(physMem, QString::fromStdString(FormatFloat("#,###\" KB\"", ms.TotalPhys / 1024.0)));
        const QString freeRes = TextOf(dialog, "FreeRes");
        // The memory in use may differ from one reading to the next, so its form is checked and
        // not its value: one to three digits, a blank and a percent sign.
        const QRegularExpression percent(QStringLiteral("^\\d{1,3} %$"));
        QVERIFY2(percent.match(freeRes).hasMatch(), qPrintable(freeRes));

        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OKButton"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        auto& about = dynamic_cast<TfrmAbout&>(form);
        // Default makes the button answer Enter and Cancel makes it answer Escape;
        // keysPressOkButton() tries both with real keys. Either way the box closes with mrCancel,
        // although the button reads OK.
        QVERIFY(about.OKButton->Default());
        QVERIFY(about.OKButton->Cancel());
        QCOMPARE(about.OKButton->ModalResult(), int(mrCancel));
        QCOMPARE(about.ProgramIcon->Picture(), TPicture::Product);
        form.SetModalResult(mrCancel);
    };
    frmMain->MenuAboutClick(nullptr);
    QVERIFY(shown);
}

void TestAboutBox::layout()
{
    ScriptedModal modal;
    bool shown = false;
    modal.OnModalForm = [&](TForm& form) {
        shown = true;
        QDialog* dialog = DialogOf(form);
        QCOMPARE(GeometryOf(dialog, "ProgramIcon"), QRect(8, 4, 81, 92));
        // What the box has grown beyond its least width. The button moves by it and the rule
        // stretches by it: at 400 pixels it is 36, so the button stands at 297 and the rule is 273
        // wide.
        const int extra = dialog->width() - 364;
        QCOMPARE(GeometryOf(dialog, "OKButton"), QRect(261 + extra, 160, 75, 25));
        QCOMPARE(GeometryOf(dialog, "Bevel1"), QRect(104, 94, 237 + extra, 2));
        for (const char* name : {"Label1", "Label2", "Label3", "Label4"})
            QCOMPARE(GeometryOf(dialog, name).x(), 105);
        // The figures stand clear of their labels, on the same line.
        const QRect label3 = GeometryOf(dialog, "Label3");
        const QRect physMem = GeometryOf(dialog, "PhysMem");
        QVERIFY2(physMem.left() > label3.right(),
                 qPrintable(QStringLiteral("%1 <= %2").arg(physMem.left()).arg(label3.right())));
        // A lower bound, not a fixed place: a wider label pushes the figure further right.
        QVERIFY(physMem.left() >= 299);
        QCOMPARE(physMem.top(), label3.top());
        const QRect label4 = GeometryOf(dialog, "Label4");
        const QRect freeRes = GeometryOf(dialog, "FreeRes");
        QVERIFY(freeRes.left() > label4.right());
        QVERIFY(freeRes.left() >= 300);
        // Sized to the text, not to the design's 6 pixels.
        auto* figure = dialog->findChild<QLabel*>(QStringLiteral("PhysMem"));
        QCOMPARE(physMem.width(), figure->sizeHint().width());
        // The OK button comes first in the tab order.
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OKButton"));
        QCOMPARE(dialog->focusWidget(), ok);
        form.SetModalResult(mrCancel);
    };
    frmMain->MenuAboutClick(nullptr);
    QVERIFY(shown);
}

void TestAboutBox::widensForLongFigures_data()
{
    // Finished captions, so the widths tried don't depend on the memory of the machine that runs
    // the test.
    QTest::addColumn<QString>("figure");
    QTest::newRow("64 MB") << QStringLiteral("65,536 KB");
    QTest::newRow("24 GiB") << QStringLiteral("25,165,824 KB");
    QTest::newRow("8 TiB") << QStringLiteral("8,589,934,592 KB");
}

// Text is never cut off at the edge, and the box grows no more than the text needs.
void TestAboutBox::widensForLongFigures()
{
    QFETCH(QString, figure);
    // Held here and freed at the end of the test, as no opener takes care of it.
    std::unique_ptr<TfrmAbout> about(CreateForm<TfrmAbout>(nullptr));
    about->PhysMem->SetCaption(figure.toStdString());
    // Has to follow the change of caption, since it lays out the box by the captions it finds.
    about->FitFigures();
    QDialog* dialog = DialogOf(*about);
    QCOMPARE(TextOf(dialog, "PhysMem"), figure);
    QCOMPARE(dialog->height(), 198);
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    // The furthest right edge of the texts. The box must be 8 pixels wider than that but never
    // under 364: an edge at 380 asks for 388, one at 350 leaves 364.
    int right = 0;
    for (const char* name : {"Label1", "Label2", "PhysMem", "FreeRes"}) {
        const QRect r = GeometryOf(dialog, name);
        QVERIFY2(r.x() + r.width() + 8 <= dialog->width(), name);
        right = std::max(right, r.x() + r.width());
    }
    QCOMPARE(dialog->width(), std::max(364, right + 8));
    QVERIFY(GeometryOf(dialog, "PhysMem").left() > GeometryOf(dialog, "Label3").right());
    // Rule and button keep their distance from the right edge.
    QCOMPARE(dialog->width() - GeometryOf(dialog, "OKButton").right() - 1, 364 - 336);
    // QRect::right() is the last pixel inside the rectangle, hence the - 1. In the least width the
    // button ends at 261 + 75 = 336 and the rule at 104 + 237 = 341, which leaves gaps of 28 and
    // 23 pixels.
    QCOMPARE(dialog->width() - GeometryOf(dialog, "Bevel1").right() - 1, 364 - 341);
}

void TestAboutBox::keysPressOkButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("toWindow");
    QTest::newRow("Enter on the button") << int(Qt::Key_Return) << false;
    QTest::newRow("Enter on the window") << int(Qt::Key_Return) << true;
    QTest::newRow("Escape on the button") << int(Qt::Key_Escape) << false;
    QTest::newRow("Escape on the window") << int(Qt::Key_Escape) << true;
}

// The real dialog: the key goes to the focused button or to the window itself, and the OK
// button answers it either way.
void TestAboutBox::keysPressOkButton()
{
    QFETCH(int, key);
    QFETCH(bool, toWindow);
    ScriptedModal modal;
    // Stays -1 if the callback never gets as far as showing the box, so the comparison at the end
    // fails.
    int result = -1;
    bool pressed = false;
    // Turns null when the dialog is destroyed, which is how the end of the test can tell that the
    // box was freed.
    QPointer<QDialog> seen;
    bool activeIsBox = false;
    QString focused;
    modal.OnModalForm = [&](TForm& form) {
        seen = DialogOf(form);
        auto& about = dynamic_cast<TfrmAbout&>(form);
        about.OKButton->OnClick = [&](TObject*) { pressed = true; };
        // Checked afterwards: a failure in here would leave the dialog open.
        QTimer::singleShot(0, [&] {
            QWidget* active = QApplication::activeModalWidget();
            // The window's focus widget: where its keys go once the window system activates it.
            QWidget* focus = active ? active->focusWidget() : nullptr;
            activeIsBox = active && active == seen.data();
            focused = focus ? focus->objectName() : QString();
            // The key goes to the window if the row asks for it, and also if nothing has the
            // focus; the check of focused below then reports the latter.
            if (active)
                QTest::keyClick(focus && !toWindow ? focus : active, Qt::Key(key));
            // If the key didn't close the box, this does, so that the test fails on its result
            // instead of waiting forever.
            if (seen && seen->isVisible())
                seen->done(mrNone);
        });
        // Blocks until the box closes. The timer above fires from the event loop that runs in
        // here, so it has to be started before.
        result = QtModal().ShowModal(form);
    };
    frmMain->MenuAboutClick(nullptr);
    QVERIFY(activeIsBox);
    QCOMPARE(focused, QStringLiteral("OKButton"));
    QVERIFY(pressed);
    QCOMPARE(result, int(mrCancel));
    // The opener freed the box; its own deferred release then finds nothing to do.
    QVERIFY(seen.isNull());
    // Delivers what is still posted while this test runs, so that trouble from a late release
    // shows up here and not in the next test.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void TestAboutBox::freshBoxEachOpening()
{
    ScriptedModal modal;
    std::vector<QPointer<QDialog>> dialogs;
    modal.OnModalForm = [&](TForm& form) {
        QDialog* dialog = DialogOf(form);
        // The property marks the dialog object itself; if the second opening reused the first
        // dialog, it would still carry the mark.
        QVERIFY(!dialog->property("openedBefore").toBool());
        dialog->setProperty("openedBefore", true);
        // By the second opening the first dialog must be gone already, not merely hidden.
        for (const QPointer<QDialog>& earlier : dialogs)
            QVERIFY(earlier.isNull());
        dialogs.emplace_back(dialog);
        QTimer::singleShot(0, [&] {
            if (QWidget* active = QApplication::activeModalWidget())
                QTest::keyClick(active, Qt::Key_Escape);
            // back() is the box now open, because the callback appends its dialog before the loop
            // starts. As above, this closes a box that ignored Escape.
            if (dialogs.back() && dialogs.back()->isVisible())
                dialogs.back()->done(mrNone);
        });
        QCOMPARE(QtModal().ShowModal(form), int(mrCancel));
    };
    frmMain->MenuAboutClick(nullptr);
    frmMain->MenuAboutClick(nullptr);
    QCOMPARE(dialogs.size(), size_t(2));
    QVERIFY(dialogs[0].isNull());
    QVERIFY(dialogs[1].isNull());
    QCoreApplication::sendPostedEvents();
}

void TestAboutBox::snapshot()
{
    ScriptedModal modal;
    QImage image;
    QString face;
    modal.OnModalForm = [&](TForm& form) {
        QDialog* dialog = DialogOf(form);
        // Shown for the picture, so that it is laid out and polished when grab() renders it, and
        // hidden again before the callback returns.
        dialog->show();
        image = dialog->grab().toImage();
        // QFontInfo tells the family really used for drawing, which may differ from the one asked
        // for.
        face = QFontInfo(dialog->findChild<QLabel*>(QStringLiteral("Label1"))->font()).family();
        dialog->hide();
        form.SetModalResult(mrCancel);
    };
    frmMain->MenuAboutClick(nullptr);
    QVERIFY(!image.isNull());
    // A fixed name, so each run replaces the last picture. It is there to be looked at: the test
    // requires that it could be rendered and saved, and compares it with nothing.
    const QString path = QDir::temp().filePath(QStringLiteral("tarvik_about_box.png"));
    QVERIFY(image.save(path));
    qInfo("About box rendered to %s, text in %s", qPrintable(path), qPrintable(face));
}

// Real widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestAboutBox)
#include "tst_about_box.moc"
