/*
 * Tests the find and replace dialogs as components and as the Qt windows behind them. A Fixture
 * builds a frame, a document window and one dialog, and its handlers record each event with the
 * text and options readable at that moment. The tests then work the dialog from both sides,
 * through the component's own calls and through key presses and clicks on its widgets, and compare
 * the two. They rest on one distinction: what the user types or ticks shows in the widgets at
 * once, but FindText and Options follow it only when an action button is pressed.
 */
#include "platform/FindDialogs.h"
#include "platform/Forms.h"
#include "testsupport/Widgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

// A bare MDI child form that stands in for the document window, so that deleting it also takes the
// dialog it owns.
class Owner : public TForm {
public:
    explicit Owner(TComponent* o) : TForm(o, fsMDIChild) {}
};

// A frame with one document window that owns the dialog under test.
struct Fixture {
    // The cast gives both branches of the conditional the common type TFindDialog*. The handlers
    // capture this, so a Fixture has to stay where it was built.
    explicit Fixture(bool replace)
        : dialog(replace ? static_cast<TFindDialog*>(new TReplaceDialog(owner, "ReplaceDialog"))
                         : new TFindDialog(owner, "FindDialog"))
    {
        dialog->OnShow = [this](TObject*) { ++shows; };
        dialog->OnClose = [this](TObject*) { ++closes; };
        dialog->OnFind = [this](TObject*) { Record("Find"); };
        if (auto* r = Replace())
            r->OnReplace = [this](TObject*) { Record("Replace"); };
    }

    // Null for a plain find dialog, which is how the constructor knows whether there is an
    // OnReplace to set.
    TReplaceDialog* Replace() const { return dynamic_cast<TReplaceDialog*>(dialog); }

    // The dialog's window is a child of the frame, found there by the component's name.
    QDialog* Window() const
    {
        return widgets::WindowOf(frame)->findChild<QDialog*>(QString::fromStdString(dialog->Name));
    }
    template <class T>
    T* Child(const char* name) const
    {
        // Gives null when no widget has this object name and type, so tests check the pointer
        // first where the widget's presence is itself in question.
        return Window()->findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* FindWhat() const { return Child<QLineEdit>("FindWhat"); }

    // Reads the dialog while its handler is running, so seenText and seenOptions hold what a real
    // handler would see. Each event overwrites them, so after several presses they belong to the
    // last one.
    void Record(const char* event)
    {
        events << QString::fromLatin1(event);
        seenText = dialog->FindText();
        seenOptions = dialog->Options();
    }

    // The order of these three members matters: owner is created on frame and the constructor
    // passes owner to the dialog, so each must be initialised before the next.
    TForm frame{nullptr, fsMDIForm};
    Owner* owner = CreateForm<Owner>(&frame);
    TFindDialog* dialog;
    int shows = 0;
    int closes = 0;
    QStringList events;
    AnsiString seenText;
    TFindOptions seenOptions = 0;
};

// Finds the label whose mnemonic leads to the given field. An empty result means that no label has
// it as buddy, which makes the caller's comparison fail.
QString LabelFor(QWidget* dialog, QWidget* buddy)
{
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->buddy() == buddy)
            return label->text();
    return {};
}

// Walks Qt's focus chain, which also holds widgets that Tab passes over, such as labels. It looks
// at the focus policy only and not at whether a widget is enabled, so the action buttons are found
// even while an empty search text disables them. The chain is a ring, so the loop ends as long as
// one widget in it accepts Tab.
QWidget* NextTabStop(QWidget* widget)
{
    do
        widget = widget->nextInFocusChain();
    while (!(widget->focusPolicy() & Qt::TabFocus));
    return widget;
}

} // namespace

// QtTest runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. There is no init or cleanup here, as each test builds its own Fixture.
class TestFindDialogs : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void buttonsNeedFindWhat_data();
    void buttonsNeedFindWhat();
    void executeShowsOnce();
    void closing_data();
    void closing();
    void keepsStateBetweenShowings();
    void options_data();
    void options();
    void settersUpdateWidgets();
    void textIsWindows1252();
    void ownerDestroyedInHandler_data();
    void ownerDestroyedInHandler();
};

void TestFindDialogs::layout_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("title");
    // objectName=text of every button and check box, in tab order
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("find") << false << "Find"
                          << QStringList{"WholeWord=Match &whole word only",
                                         "MatchCase=Match &case",
                                         "Up=&Up",
                                         "Down=&Down",
                                         "FindNext=&Find Next",
                                         "Cancel=Cancel"}
                          << QStringList{"ReplaceWith", "Replace", "ReplaceAll"};
    // The replace dialog has no direction choice, so the whole Direction group must be missing and
    // not merely hidden.
    QTest::newRow("replace") << true << "Replace" << QStringList{"WholeWord=Match &whole word only",
                                                                 "MatchCase=Match &case",
                                                                 "FindNext=&Find Next",
                                                                 "Replace=&Replace",
                                                                 "ReplaceAll=Replace &All",
                                                                 "Cancel=Cancel"}
                             << QStringList{"Direction", "Up", "Down"};
}

void TestFindDialogs::layout()
{
    QFETCH(bool, replace);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, absent);

    // Execute is not called in this test, so the window and its widgets must exist as soon as the
    // component has been constructed.
    Fixture f(replace);
    QDialog* w = f.Window();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), title);
    QVERIFY(!w->isModal());
    QCOMPARE(w->parentWidget(), widgets::WindowOf(f.frame));

    QLineEdit* findWhat = f.FindWhat();
    QVERIFY(findWhat);
    QCOMPARE(LabelFor(w, findWhat), QStringLiteral("Fi&nd what:"));
    QCOMPARE(findWhat->maxLength(), 255);
    QVERIFY(!findWhat->accessibleName().isEmpty());
    if (replace) {
        auto* replaceWith = f.Child<QLineEdit>("ReplaceWith");
        QVERIFY(replaceWith);
        QCOMPARE(LabelFor(w, replaceWith), QStringLiteral("Re&place with:"));
        QCOMPARE(replaceWith->maxLength(), 255);
        QVERIFY(!replaceWith->accessibleName().isEmpty());
    } else {
        auto* direction = f.Child<QGroupBox>("Direction");
        QVERIFY(direction);
        QCOMPARE(direction->title(), QStringLiteral("Direction"));
        QVERIFY(f.Child<QRadioButton>("Down")->isChecked());
        QVERIFY(!f.Child<QRadioButton>("Up")->isChecked());
    }

    // The walk starts at the last text field, and each button found becomes the start of the next
    // step. An extra tab stop between two listed buttons therefore fails the test just as a wrong
    // order does.
    QWidget* previous = replace ? f.Child<QWidget>("ReplaceWith") : findWhat;
    for (const QString& entry : buttons) {
        // Splits at the first equals sign: "Up=&Up" gives the object name Up and the button text
        // &Up.
        const QString name = entry.section(u'=', 0, 0);
        auto* button = w->findChild<QAbstractButton*>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(), entry.section(u'=', 1));
        QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(name));
        QVERIFY2(NextTabStop(previous) == button, qPrintable(name));
        previous = button;
    }
    for (const QString& name : absent)
        QVERIFY2(!w->findChild<QWidget*>(name), qPrintable(name));

    // Exactly one push button may be the default, so that Enter in a text field means Find Next.
    for (QPushButton* button : w->findChildren<QPushButton*>())
        QCOMPARE(button->isDefault(), button->objectName() == "FindNext");
}

void TestFindDialogs::buttonsNeedFindWhat_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QStringList>("actions");

    QTest::newRow("find") << false << QStringList{"FindNext"};
    QTest::newRow("replace") << true << QStringList{"FindNext", "Replace", "ReplaceAll"};
}

void TestFindDialogs::buttonsNeedFindWhat()
{
    QFETCH(bool, replace);
    QFETCH(QStringList, actions);

    Fixture f(replace);
    QVERIFY(f.dialog->Execute());
    // Compares the component's own answer with the state of the real button, as the two could
    // drift apart. Cancel must stay enabled whatever the search text is.
    auto expectEnabled = [&](bool enabled) {
        for (const QString& name : actions) {
            QCOMPARE(f.dialog->ButtonEnabled(name.toStdString()), enabled);
            QCOMPARE(f.Child<QPushButton>(qPrintable(name))->isEnabled(), enabled);
        }
        QVERIFY(f.dialog->ButtonEnabled("Cancel"));
    };

    expectEnabled(false);
    // Pressing a disabled button through the component must have no effect, so no event may be
    // recorded.
    for (const QString& name : actions)
        f.dialog->Press(name.toStdString());
    QVERIFY(f.events.isEmpty());

    QTest::keyClicks(f.FindWhat(), "ab");
    expectEnabled(true);
    // The first Backspace leaves "a", which is still enough; only the second empties the field and
    // disables the buttons.
    QTest::keyClick(f.FindWhat(), Qt::Key_Backspace);
    expectEnabled(true);
    QTest::keyClick(f.FindWhat(), Qt::Key_Backspace);
    expectEnabled(false);

    // Text set by the program has to enable the buttons just as typed text does.
    f.dialog->SetFindText("x");
    expectEnabled(true);
}

void TestFindDialogs::executeShowsOnce()
{
    Fixture f(false);
    QCOMPARE(f.dialog->Handle(), uintptr_t(0));
    f.dialog->SetFindText("needle");
    QVERIFY(f.dialog->Execute());
    // The second call finds the dialog already open: it still reports success but must not raise
    // OnShow again.
    QVERIFY(f.dialog->Execute());
    QCOMPARE(f.shows, 1);
    QVERIFY(f.dialog->Handle() != 0);
    QVERIFY(f.Window()->isVisible());
    // The window's focusWidget is compared because it does not depend on the window being active
    // on the desktop. The selected text lets the user's first key replace the old search.
    QCOMPARE(f.Window()->focusWidget(), f.FindWhat());
    QCOMPARE(f.FindWhat()->selectedText(), QStringLiteral("needle"));
    QCOMPARE(f.closes, 0);
}

void TestFindDialogs::closing_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("how");

    // Two kinds of dialog and four ways to close give eight rows.
    for (bool replace : {false, true}) {
        const char* kind = replace ? "replace" : "find";
        for (const char* how : {"Escape", "Cancel", "close box", "CloseDialog"})
            QTest::addRow("%s, %s", kind, how) << replace << QString::fromLatin1(how);
    }
}

void TestFindDialogs::closing()
{
    QFETCH(bool, replace);
    QFETCH(QString, how);

    Fixture f(replace);
    f.dialog->Execute();
    QDialog* w = f.Window();
    if (how == "Escape")
        QTest::keyClick(w, Qt::Key_Escape);
    else if (how == "Cancel")
        f.dialog->Press("Cancel");
    else if (how == "close box")
        QVERIFY(w->close());
    else
        f.dialog->CloseDialog();

    // Whichever way the dialog is closed, OnClose comes exactly once and Handle goes back to 0,
    // the value it has before the first showing.
    QCOMPARE(f.closes, 1);
    QCOMPARE(f.dialog->Handle(), uintptr_t(0));
    QVERIFY(!w->isVisible());
    QCOMPARE(f.Window(), w); // only hidden, for the next showing

    // Closing a dialog that is already closed must not raise OnClose again.
    f.dialog->CloseDialog();
    QCOMPARE(f.closes, 1);

    f.dialog->Execute();
    QCOMPARE(f.shows, 2);
    QVERIFY(f.dialog->Handle() != 0);
}

void TestFindDialogs::keepsStateBetweenShowings()
{
    Fixture f(true);
    f.dialog->Execute();
    QTest::keyClicks(f.FindWhat(), "hello");
    QTest::keyClicks(f.Child<QLineEdit>("ReplaceWith"), "world");
    f.Child<QCheckBox>("WholeWord")->click();
    f.dialog->Press("Replace");
    QCOMPARE(f.seenText, AnsiString("hello"));

    // Typed after the press: the handlers keep reading the pressed state.
    QTest::keyClicks(f.FindWhat(), "!");
    f.Child<QCheckBox>("MatchCase")->click();
    QCOMPARE(f.dialog->FindText(), AnsiString("hello"));
    // MatchCase was ticked after the press, so it is missing here. frDown is present although this
    // dialog has no direction buttons.
    QCOMPARE(f.dialog->Options(), TFindOptions(frWholeWord | frDown | frReplace));

    f.dialog->CloseDialog();
    f.dialog->Execute();
    // Reopening brings back what the widgets last showed, "hello!", and not the "hello" taken at
    // the press.
    QCOMPARE(f.FindWhat()->text(), QStringLiteral("hello!"));
    QCOMPARE(f.FindWhat()->selectedText(), QStringLiteral("hello!"));
    QCOMPARE(f.Child<QLineEdit>("ReplaceWith")->text(), QStringLiteral("world"));
    QVERIFY(f.Child<QCheckBox>("WholeWord")->isChecked());
    QVERIFY(f.Child<QCheckBox>("MatchCase")->isChecked());
    QCOMPARE(f.Replace()->ReplaceText(), AnsiString("world"));

    // A new press takes over the widgets' current state: the "!" and MatchCase now count, and
    // frReplace is gone because Find Next was the button pressed.
    f.dialog->Press("FindNext");
    QCOMPARE(f.dialog->FindText(), AnsiString("hello!"));
    QCOMPARE(f.dialog->Options(), TFindOptions(frWholeWord | frMatchCase | frDown));
}

void TestFindDialogs::options_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QStringList>("clicks"); // check boxes and radio buttons, by objectName
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<uint>("expected");

    QTest::newRow("find, nothing pressed") << false << QStringList{} << QStringList{} << QStringList{} << uint(frDown);
    QTest::newRow("find, match case") << false << QStringList{"MatchCase"} << QStringList{"FindNext"}
                                      << QStringList{"Find"} << uint(frMatchCase | frDown);
    // Searching up has no flag of its own; it is the absence of frDown, so only frWholeWord is
    // left.
    QTest::newRow("find, whole word, up") << false << QStringList{"WholeWord", "Up"} << QStringList{"FindNext"}
                                          << QStringList{"Find"} << uint(frWholeWord);
    QTest::newRow("find, up and down again")
        << false << QStringList{"Up", "Down"} << QStringList{"FindNext"} << QStringList{"Find"} << uint(frDown);
    QTest::newRow("replace, find next") << true << QStringList{"MatchCase"} << QStringList{"FindNext"}
                                        << QStringList{"Find"} << uint(frMatchCase | frDown);
    QTest::newRow("replace") << true << QStringList{"MatchCase"} << QStringList{"Replace"} << QStringList{"Replace"}
                             << uint(frMatchCase | frDown | frReplace);
    // Replace and Replace All both raise OnReplace, and only the flag frReplace or frReplaceAll
    // tells a handler which was pressed.
    QTest::newRow("replace all") << true << QStringList{"WholeWord"} << QStringList{"ReplaceAll"}
                                 << QStringList{"Replace"} << uint(frWholeWord | frDown | frReplaceAll);
    // The flag of the earlier press must not linger: after ReplaceAll and then Replace,
    // frReplaceAll is cleared and only frReplace is set.
    QTest::newRow("replace all, then replace") << true << QStringList{} << QStringList{"ReplaceAll", "Replace"}
                                               << QStringList{"Replace", "Replace"} << uint(frDown | frReplace);
    QTest::newRow("replace, then find next") << true << QStringList{} << QStringList{"Replace", "FindNext"}
                                             << QStringList{"Replace", "Find"} << uint(frDown);
}

void TestFindDialogs::options()
{
    QFETCH(bool, replace);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, presses);
    QFETCH(QStringList, events);
    QFETCH(uint, expected);

    Fixture f(replace);
    f.dialog->Execute();
    // Without a search text the action buttons are disabled and the presses below would raise
    // nothing.
    QTest::keyClicks(f.FindWhat(), "word");
    for (const QString& name : clicks)
        f.Child<QAbstractButton>(qPrintable(name))->click();
    for (const QString& name : presses)
        f.dialog->Press(name.toStdString());

    QCOMPARE(f.events, events);
    QCOMPARE(f.dialog->Options(), TFindOptions(expected));
    // With no event the recorded values are still the Fixture's initial ones, so there is nothing
    // to compare.
    if (!events.isEmpty()) {
        QCOMPARE(f.seenOptions, TFindOptions(expected));
        QCOMPARE(f.seenText, AnsiString("word"));
    }
}

void TestFindDialogs::settersUpdateWidgets()
{
    for (bool replace : {false, true}) {
        Fixture f(replace);
        f.dialog->SetFindText("abc");
        // frDown is left out on purpose. The find dialog takes that as Up, while the replace
        // dialog adds the flag back.
        f.dialog->SetOptions(frMatchCase | frWholeWord);
        QCOMPARE(f.FindWhat()->text(), QStringLiteral("abc"));
        QVERIFY(f.Child<QCheckBox>("MatchCase")->isChecked());
        QVERIFY(f.Child<QCheckBox>("WholeWord")->isChecked());
        // Values set by the program can be read back at once, with no press and without showing
        // the dialog.
        QCOMPARE(f.dialog->FindText(), AnsiString("abc"));
        if (replace) {
            // Replacing always runs down.
            QCOMPARE(f.dialog->Options(), TFindOptions(frMatchCase | frWholeWord | frDown));
            f.Replace()->SetReplaceText("xyz");
            QCOMPARE(f.Child<QLineEdit>("ReplaceWith")->text(), QStringLiteral("xyz"));
            QCOMPARE(f.Replace()->ReplaceText(), AnsiString("xyz"));
        } else {
            QCOMPARE(f.dialog->Options(), TFindOptions(frMatchCase | frWholeWord));
            QVERIFY(f.Child<QRadioButton>("Up")->isChecked());
            // SetOptions replaces the whole set, so passing frDown alone also unticks MatchCase.
            f.dialog->SetOptions(frDown);
            QVERIFY(f.Child<QRadioButton>("Down")->isChecked());
            QVERIFY(!f.Child<QCheckBox>("MatchCase")->isChecked());
        }
        // The 255 character limit of the text field also applies to text set by the program: of
        // 300 characters the first 255 remain.
        f.dialog->SetFindText(AnsiString(300, 'a'));
        QCOMPARE(f.dialog->FindText(), AnsiString(255, 'a'));
    }
}

void TestFindDialogs::textIsWindows1252()
{
    Fixture f(true);
    // The component's strings hold one Windows-1252 byte per character, so byte E9 has to appear
    // in the field as U+00E9.
    f.dialog->SetFindText("caf\xE9");
    QCOMPARE(f.FindWhat()->text(), QString::fromUtf8("caf\u00E9"));
    f.dialog->Execute();
    auto* replaceWith = f.Child<QLineEdit>("ReplaceWith");
    QTest::keyClicks(replaceWith, "5");
    // keyClicks takes Latin-1 only.
    QTest::sendKeyEvent(QTest::Click, replaceWith, Qt::Key_unknown, QString(QChar(0x20AC)), Qt::NoModifier);
    f.dialog->Press("ReplaceAll");
    QCOMPARE(f.dialog->FindText(), AnsiString("caf\xE9"));
    // The euro sign U+20AC is byte 80 in Windows-1252 and does not exist in Latin-1, so this
    // comparison would catch a conversion that used Latin-1.
    QCOMPARE(f.Replace()->ReplaceText(), AnsiString("5\x80"));
}

void TestFindDialogs::ownerDestroyedInHandler_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("closeFirst");

    QTest::newRow("find next") << false << "FindNext" << false;
    QTest::newRow("find next, dialog closed first") << false << "FindNext" << true;
    QTest::newRow("replace") << true << "Replace" << false;
    QTest::newRow("replace all, dialog closed first") << true << "ReplaceAll" << true;
    QTest::newRow("escape, in OnClose") << false << "Escape" << false;
}

// A handler may delete the document window that owns the dialog, and with it the dialog whose
// press or close is still under way. After that f.owner and f.dialog dangle, so the checks at the
// end use only the frame, the counter and the guarded window pointer.
void TestFindDialogs::ownerDestroyedInHandler()
{
    QFETCH(bool, replace);
    QFETCH(QString, button);
    QFETCH(bool, closeFirst);

    Fixture f(replace);
    TFindDialog* dialog = f.dialog;
    Owner* owner = f.owner;
    int handled = 0;
    // The pointers and the flag are captured by value, so they live inside the handler itself,
    // which is stored in the dialog being destroyed. Reading them after the delete works only if
    // the caller keeps the running handler alive.
    auto destroyOwner = [&, dialog, owner, closeFirst](TObject* sender) {
        if (closeFirst)
            dialog->CloseDialog();
        delete owner;
        // The handler's own captures outlive the dialog that held it.
        if (sender == dialog)
            ++handled;
    };
    // The chosen handler replaces the one the Fixture installed, so this event is counted in
    // handled and not in the Fixture's own records.
    if (button == "Escape")
        dialog->OnClose = destroyOwner;
    else if (replace)
        f.Replace()->OnReplace = destroyOwner;
    else
        dialog->OnFind = destroyOwner;

    dialog->SetFindText("x");
    dialog->Execute();
    // QPointer turns null by itself when the window is destroyed, which a plain pointer could not
    // show.
    QPointer<QDialog> window = f.Window();
    if (button == "Escape")
        QTest::keyClick(window, Qt::Key_Escape);
    else
        dialog->Press(button.toStdString());

    QCOMPARE(handled, 1);
    QCOMPARE(f.frame.MDIChildCount(), 0);
    // Qt carries out deleteLater only from an event loop, and none runs here, so pending deletions
    // are delivered by hand before the window is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
}

QTEST_MAIN(TestFindDialogs)
#include "tst_find_dialogs.moc"
