/*
 * Shows the modeless find and replace dialogs and passes their buttons on to the program as
 * events. A button press copies the fields into stored bytes and option flags first, then raises
 * OnFind or OnReplace, so a handler reads a fixed snapshot and not the live widgets. The searching
 * itself is left to those handlers. Both dialogs are built by one constructor, and the widgets
 * that one kind lacks stay null. A handler may destroy the dialog it was called from, so events go
 * through RaiseEvent, whose result tells whether the object still exists.
 */
#include "platform/FindDialogs.h"

#include "platform/Application.h"
#include "platform/RichEdit.h"
#include "platform/qt/Codec.h"
#include "platform/qt/FormHost.h"
#include "platform/qt/Native.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {

// Counted in UTF-16 units, as QLineEdit does, so the bytes made from a full field can be more than
// 255 in UTF-8.
constexpr int kMaxTextLength = 255;

// Cancel, Escape and the close box all end in reject().
class FindWindow : public QDialog {
public:
    using QDialog::QDialog;
    // Holds a lambda over the TFindDialog, so the destructor clears it before a window that may
    // outlive the dialog is left to Qt.
    std::function<void()> onCancel;
    const TForm* form = nullptr;

    // QDialog::reject() is not called: hiding is left to CloseDialog, which must still find the
    // window visible to raise OnClose.
    void reject() override
    {
        if (onCancel)
            onCancel();
        else
            hide();
    }
};

void Identify(QWidget* widget, const char* objectName, const char* accessibleName)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(QString::fromLatin1(accessibleName));
}

QPushButton* MakeButton(QWidget* parent, const char* text, const char* objectName, const char* accessibleName)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    Identify(button, objectName, accessibleName);
    return button;
}

QLineEdit* MakeEdit(QWidget* parent, const char* objectName, const char* accessibleName)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(kMaxTextLength);
    Identify(edit, objectName, accessibleName);
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* text, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    // The buddy makes the label's Alt key, such as Alt+N for "Fi&nd what:", move the focus to the
    // field.
    label->setBuddy(buddy);
    return label;
}

} // namespace

// Gives null for a null pointer, for a window of another kind, and for a find window without an
// owner.
const TForm* FindDialogFormOf(const QWidget* window)
{
    const auto* find = dynamic_cast<const FindWindow*>(window);
    return find ? find->form : nullptr;
}

struct TFindDialog::Ui {
    // Qt deletes this window along with its parent, which may happen before the dialog goes; the
    // pointer then turns null by itself.
    QPointer<FindWindow> window;
    // Needed just for the code page of the texts; without an editor they are taken as
    // Windows-1252.
    const TRichEdit* edit = nullptr;
    QLineEdit* findWhat = nullptr;
    QLineEdit* replaceWith = nullptr;
    QCheckBox* wholeWord = nullptr;
    QCheckBox* matchCase = nullptr;
    QRadioButton* up = nullptr; // Find dialog only
    QRadioButton* down = nullptr;
    QPushButton* findNext = nullptr;
    QPushButton* replace = nullptr; // Replace dialog only
    QPushButton* replaceAll = nullptr;
    QPushButton* cancel = nullptr;
    // The slots capture the dialog, so they are cut in its destructor: the window may live on
    // until a deferred delete.
    std::vector<QMetaObject::Connection> connections;

    // Cleared by the destructor: a handler may destroy the owner form, and this with it.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // Handlers of this dialog on the stack: while any runs, the window may not be deleted at once.
    int raising = 0;

    // The text as of the last button press or SetFindText; typing alone does not change it.
    AnsiString findText;
    bool findTextHasBytes = true;
    AnsiString replaceText;

    text::CodePage Page() const { return edit ? edit->TextCodePage() : text::CodePage::Windows1252; }

    void TakeFindText()
    {
        const QString text = findWhat->text();
        findText = codec::ToBytes(text, Page());
        // For UTF-8 the whole text is compared after a round through Representable, since one
        // QChar may be just half of a surrogate pair. For other pages each character is looked up
        // by itself, and an empty text passes.
        findTextHasBytes = Page() == text::CodePage::Utf8 ? codec::Representable(text, Page()) == text
                                                          : std::all_of(text.begin(), text.end(), codec::HasByte);
    }
    // Agrees with the Down button that the constructor checks, so Options() is right before
    // anything is pressed.
    TFindOptions options = frDown;

    // Null for an unknown name, and also for Replace and ReplaceAll in the Find dialog, where
    // those buttons are never made.
    QPushButton* Button(const AnsiString& name) const
    {
        if (name == "FindNext")
            return findNext;
        if (name == "Replace")
            return replace;
        if (name == "ReplaceAll")
            return replaceAll;
        if (name == "Cancel")
            return cancel;
        return nullptr;
    }
};

TFindDialog::TFindDialog(TForm* owner, const AnsiString& name) : TFindDialog(owner, name, false) {}

TFindDialog::TFindDialog(TForm* owner, const AnsiString& name, bool withReplace)
    : TComponent(owner),
      ui_(std::make_unique<Ui>())
{
    Name = name;
    // With an owner that has a client widget, the dialog belongs to that widget's top-level window
    // and stays above it; otherwise it has no parent.
    QWidget* parent = owner && ClientWidgetOf(*owner) ? ClientWidgetOf(*owner)->window() : nullptr;
    auto* w = new FindWindow(parent);
    w->form = owner;
    ui_->window = w;
    w->setObjectName(codec::ToName(name));
    w->setWindowTitle(QString::fromLatin1(withReplace ? "Replace" : "Find"));
    w->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    w->setModal(false);

    // Created in tab order.
    ui_->findWhat = MakeEdit(w, "FindWhat", "Find what");
    QLabel* findLabel = MakeLabel(w, "Fi&nd what:", ui_->findWhat);
    QLabel* replaceLabel = nullptr;
    if (withReplace) {
        ui_->replaceWith = MakeEdit(w, "ReplaceWith", "Replace with");
        replaceLabel = MakeLabel(w, "Re&place with:", ui_->replaceWith);
    }
    ui_->wholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), w);
    Identify(ui_->wholeWord, "WholeWord", "Match whole word only");
    ui_->matchCase = new QCheckBox(QStringLiteral("Match &case"), w);
    Identify(ui_->matchCase, "MatchCase", "Match case");
    QGroupBox* direction = nullptr;
    if (!withReplace) {
        direction = new QGroupBox(QStringLiteral("Direction"), w);
        Identify(direction, "Direction", "Direction");
        ui_->up = new QRadioButton(QStringLiteral("&Up"), direction);
        Identify(ui_->up, "Up", "Up");
        ui_->down = new QRadioButton(QStringLiteral("&Down"), direction);
        Identify(ui_->down, "Down", "Down");
        ui_->down->setChecked(true);
        auto* radios = new QHBoxLayout(direction);
        radios->addWidget(ui_->up);
        radios->addWidget(ui_->down);
    }
    ui_->findNext = MakeButton(w, "&Find Next", "FindNext", "Find Next");
    ui_->findNext->setDefault(true);
    if (withReplace) {
        ui_->replace = MakeButton(w, "&Replace", "Replace", "Replace");
        ui_->replaceAll = MakeButton(w, "Replace &All", "ReplaceAll", "Replace All");
    }
    ui_->cancel = MakeButton(w, "Cancel", "Cancel", "Cancel");

    // Texts and options on the left, buttons in a column on the right.
    auto* grid = new QGridLayout(w);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(ui_->findWhat, 0, 1);
    int row = 1;
    if (replaceLabel) {
        grid->addWidget(replaceLabel, row, 0);
        grid->addWidget(ui_->replaceWith, row, 1);
        ++row;
    }
    auto* options = new QHBoxLayout;
    auto* boxes = new QVBoxLayout;
    boxes->addStretch();
    boxes->addWidget(ui_->wholeWord);
    boxes->addWidget(ui_->matchCase);
    options->addLayout(boxes);
    if (direction)
        options->addWidget(direction);
    options->addStretch();
    // The options go in row 1 of the Find dialog and row 2 of the Replace dialog, so the button
    // column beside them spans row + 1, that is 2 or 3 rows.
    grid->addLayout(options, row, 0, 1, 2);
    grid->setRowStretch(row, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {ui_->findNext, ui_->replace, ui_->replaceAll, ui_->cancel})
        if (b)
            buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, row + 1, 1);
    grid->setColumnMinimumWidth(1, 200);

    auto& c = ui_->connections;
    c.push_back(QObject::connect(ui_->findWhat, &QLineEdit::textChanged, w, [this] { UpdateButtons(); }));
    // Zero stands for a plain find; the replace buttons pass their own flag.
    c.push_back(QObject::connect(ui_->findNext, &QPushButton::clicked, w, [this] { Pressed(0); }));
    if (withReplace) {
        c.push_back(QObject::connect(ui_->replace, &QPushButton::clicked, w, [this] { Pressed(frReplace); }));
        c.push_back(QObject::connect(ui_->replaceAll, &QPushButton::clicked, w, [this] { Pressed(frReplaceAll); }));
    }
    c.push_back(QObject::connect(ui_->cancel, &QPushButton::clicked, w, [this] { CloseDialog(); }));
    w->onCancel = [this] { CloseDialog(); };
    // The empty field has sent no textChanged yet, so the buttons are disabled here by hand.
    UpdateButtons();
}

TFindDialog::~TFindDialog()
{
    *ui_->alive = false;
    for (const QMetaObject::Connection& connection : ui_->connections)
        QObject::disconnect(connection);
    if (FindWindow* w = ui_->window) {
        w->onCancel = nullptr;
        // Destroyed from one of our own handlers: the window's code is still on the stack.
        if (ui_->raising > 0) {
            // The deferred delete waits for the event loop, and until then the window would stay
            // on the screen.
            w->hide();
            w->deleteLater();
        } else {
            delete w;
        }
    }
}

// Text already taken keeps its old bytes; the new editor's code page counts from the next
// conversion.
void TFindDialog::SetEditor(const TRichEdit* edit) { ui_->edit = edit; }

AnsiString TFindDialog::FindText() const { return ui_->findText; }

bool TFindDialog::FindTextHasBytes() const { return ui_->findTextHasBytes; }

void TFindDialog::SetFindText(const AnsiString& text)
{
    ui_->findWhat->setText(codec::ToText(text, ui_->Page()));
    // Read back from the field, so that the stored bytes match what is shown, for example after a
    // cut at 255 characters.
    ui_->TakeFindText();
}

TFindOptions TFindDialog::Options() const { return ui_->options; }

void TFindDialog::SetOptions(TFindOptions options)
{
    ui_->wholeWord->setChecked((options & frWholeWord) != 0);
    ui_->matchCase->setChecked((options & frMatchCase) != 0);
    // Checking one radio button clears the other, so the wanted one is switched on and none is
    // switched off. The Replace dialog has no direction, and frDown is forced there.
    if (ui_->down)
        ((options & frDown) ? ui_->down : ui_->up)->setChecked(true);
    else
        options |= frDown;
    ui_->options = options;
}

// Returns at once without waiting for the user. False means that the window no longer exists; a
// dialog already open is just brought to the front.
bool TFindDialog::Execute()
{
    FindWindow* w = ui_->window;
    if (!w)
        return false;
    if (w->isVisible()) {
        w->raise();
        w->activateWindow();
        return true;
    }
    // Set before showing, as a hidden window remembers its last focus, which may have been the
    // Cancel button.
    ui_->findWhat->setFocus(Qt::OtherFocusReason);
    w->show();
    // RaiseEvent must be tested first: when it gives false this object is gone, and ui_ with it. A
    // handler may also have closed the dialog again.
    if (!RaiseEvent(OnShow) || !w->isVisible())
        return true;
    // After OnShow, which may have set the text.
    ui_->findWhat->setFocus(Qt::OtherFocusReason);
    ui_->findWhat->selectAll();
    w->activateWindow();
    return true;
}

// Reached from the Cancel button and from reject(). The visibility check keeps a second call from
// raising OnClose again, and hiding first means that the handler sees Handle() as 0.
void TFindDialog::CloseDialog()
{
    FindWindow* w = ui_->window;
    if (!w || !w->isVisible())
        return;
    w->hide();
    RaiseEvent(OnClose);
}

uintptr_t TFindDialog::Handle() const
{
    FindWindow* w = ui_->window;
    return w && w->isVisible() ? reinterpret_cast<uintptr_t>(w) : 0;
}

void TFindDialog::Press(const AnsiString& button)
{
    QPushButton* b = ui_->Button(button);
    if (!b)
        throw EPlatformError("The " + Name + " dialog has no button " + button);
    // A disabled button is passed over without an error. click() runs the handlers before it
    // returns, so the dialog may be gone afterwards.
    if (b->isEnabled())
        b->click();
}

bool TFindDialog::ButtonEnabled(const AnsiString& button) const
{
    QPushButton* b = ui_->Button(button);
    return b && b->isEnabled();
}

// False means that the handler destroyed this object, and the caller must not touch any member
// after that. An event that is not set counts as success.
bool TFindDialog::RaiseEvent(const TNotifyEvent& event)
{
    if (!event)
        return true;
    // The handler may replace or destroy the event it runs from.
    const TNotifyEvent handler = event;
    // A copy of its own keeps the flag readable after ui_ has been freed.
    const std::shared_ptr<bool> alive = ui_->alive;
    // A count and not a flag, because handlers can nest: a Press from within OnShow makes it 2,
    // and the window may be deleted directly only once it is back at 0.
    ++ui_->raising;
    RunHandler(handler, this);
    if (!*alive)
        return false;
    --ui_->raising;
    return true;
}

// Everything is stored before the event is raised, as the handler reads it through the accessors.
// Replace All with Match case checked gives frReplaceAll, frMatchCase and frDown together.
void TFindDialog::Pressed(TFindOptions replaceKind)
{
    ui_->TakeFindText();
    if (ui_->replaceWith)
        ui_->replaceText = codec::ToBytes(ui_->replaceWith->text(), ui_->Page());
    TFindOptions options = replaceKind;
    if (ui_->wholeWord->isChecked())
        options |= frWholeWord;
    if (ui_->matchCase->isChecked())
        options |= frMatchCase;
    // Without radio buttons, as in the Replace dialog, the search goes down.
    if (!ui_->down || ui_->down->isChecked())
        options |= frDown;
    ui_->options = options;
    if (replaceKind == 0)
        RaiseEvent(OnFind);
    else
        ReplacePressed();
}

// An empty search text disables the search buttons, and Press then does nothing for them; Cancel
// stays enabled.
void TFindDialog::UpdateButtons()
{
    const bool any = !ui_->findWhat->text().isEmpty();
    for (QPushButton* b : {ui_->findNext, ui_->replace, ui_->replaceAll})
        if (b)
            b->setEnabled(any);
}

TReplaceDialog::TReplaceDialog(TForm* owner, const AnsiString& name) : TFindDialog(owner, name, true) {}

AnsiString TReplaceDialog::ReplaceText() const { return ui_->replaceText; }

void TReplaceDialog::SetReplaceText(const AnsiString& text)
{
    ui_->replaceWith->setText(codec::ToText(text, ui_->Page()));
    // Taken from the field again for the same reason as the find text, but no note is kept of
    // characters without a byte.
    ui_->replaceText = codec::ToBytes(ui_->replaceWith->text(), ui_->Page());
}

// Serves both replace buttons; the handler tells them apart by frReplace or frReplaceAll in
// Options().
void TReplaceDialog::ReplacePressed() { RaiseEvent(OnReplace); }
