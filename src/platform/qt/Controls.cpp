/*
 * Builds the form controls on top of Qt widgets: each control makes its widget, places it in the
 * form's client area and keeps a handle to it. Qt may destroy the widget first, so the handle is
 * cleared on that signal and later calls check it before touching the widget. Clicks travel from
 * the Qt button to the control's handler and then to the form's modal result, and Escape joins the
 * same path through an event filter on the window. Setters also store the value in the control, so
 * it outlives the widget.
 */
#include "platform/Controls.h"

#include "platform/Application.h"
#include "platform/qt/Codec.h"
#include "platform/qt/FormHost.h"
#include "platform/qt/Native.h"
#include "platform/qt/Pictures.h"

#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

struct FaceSubstitute {
    const char* face;
    QStringList substitutes;
    QFont::StyleHint hint;
};

// Faces a Windows design names, and what looks the same where they are missing.
const FaceSubstitute* SubstituteOf(const AnsiString& name)
{
    // Substitutes are listed in order of preference, since SetFormFont passes them to Qt in this
    // order.
    static const FaceSubstitute table[] = {
        {"MS Sans Serif", {"Microsoft Sans Serif", "Arial", "Liberation Sans"}, QFont::SansSerif},
        {"Arial", {"Liberation Sans"}, QFont::SansSerif},
        {"Times New Roman", {"Liberation Serif"}, QFont::Serif},
        {"Courier New", {"Liberation Mono"}, QFont::Monospace},
    };
    for (const FaceSubstitute& entry : table)
        if (codec::ToName(name).compare(QLatin1String(entry.face), Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

class LabelWidget : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void changeEvent(QEvent* event) override
    {
        // The base class must take in the new font first, because adjustSize measures with it.
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            adjustSize();
    }
};

// Draws a dark line with a light one just below it, which looks like a groove. Only the top two
// pixel rows are painted, whatever the height.
class RuleWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, 0, width() - 1, 0);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, 1, width() - 1, 1);
    }
};

// Escape anywhere in the window presses the cancel button. The window sees the key after
// the focused control has passed it on, and before a dialog would reject itself.
class EscapePresses : public QObject {
public:
    // The button is the filter's parent, so the filter goes with it and button_ cannot outlive its
    // target.
    explicit EscapePresses(QPushButton* button) : QObject(button), button_(button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored, but Escape with Shift, Control or Alt is left to others.
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // A hidden or disabled button lets the key go on to the window's own handling.
        if (!button_->isVisible() || !button_->isEnabled())
            return false;
        // Goes through the normal clicked signal, so Escape runs the same handler and modal result
        // as the mouse. Returning true then keeps the key from the window.
        button_->click();
        return true;
    }

private:
    QPushButton* button_;
};

QPixmap PixmapOf(TPicture picture)
{
    switch (picture) {
    case TPicture::Product:
        return ProductPicture();
    case TPicture::None:
        break;
    }
    return {};
}

} // namespace

void SetFormFont(TForm* form, const AnsiString& name, int pointSize)
{
    // Starts from the window's present font, so weight, slant and the like are kept. Set on the
    // window, the font passes to child widgets that have none of their own, and labels resize when
    // it reaches them.
    QFont font = form->Host().Window()->font();
    QStringList families{codec::ToName(name)};
    if (const FaceSubstitute* entry = SubstituteOf(name)) {
        families += entry->substitutes;
        font.setStyleHint(entry->hint);
    }
    font.setFamilies(families);
    font.setPointSize(pointSize);
    form->Host().Window()->setFont(font);
}

// --- TControl ---------------------------------------------------------------------------------

TControl::TControl(TForm* owner, const AnsiString& name, TWidgetHandle* handle, int left, int top, int width,
                   int height)
    : TComponent(owner),
      form_(owner),
      widget_(handle)
{
    Name = name;
    QWidget* widget = native::Object(handle);
    widget->setObjectName(codec::ToName(name));
    // setParent hides a widget, so show has to come after it. Geometry is set in between, as it is
    // relative to the parent.
    widget->setParent(ClientWidgetOf(*owner));
    widget->setGeometry(left, top, width, height);
    widget->show();
    // The form's window may go first; the control then has nothing left to delete.
    QObject::connect(widget, &QObject::destroyed, [this] { widget_ = nullptr; });
}

TControl::~TControl()
{
    // Deleting the widget emits destroyed, whose handler writes widget_; this object is still
    // alive at that point. If the window took the widget earlier, there is nothing to delete.
    QWidget* widget = native::Object(widget_);
    widget_ = nullptr;
    delete widget;
}

// The position and size read as 0 once the widget is gone.
int TControl::Left() const { return widget_ ? native::Object(widget_)->x() : 0; }
int TControl::Top() const { return widget_ ? native::Object(widget_)->y() : 0; }
int TControl::Width() const { return widget_ ? native::Object(widget_)->width() : 0; }
int TControl::Height() const { return widget_ ? native::Object(widget_)->height() : 0; }

void TControl::SetLeft(int left)
{
    if (widget_)
        native::Object(widget_)->move(left, native::Object(widget_)->y());
}

void TControl::SetTop(int top)
{
    if (widget_)
        native::Object(widget_)->move(native::Object(widget_)->x(), top);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (widget_)
        native::Object(widget_)->setGeometry(left, top, width, height);
}

// --- TLabel -----------------------------------------------------------------------------------

TLabel::TLabel(TForm* owner, const AnsiString& name, int left, int top, int width, int height,
               const AnsiString& caption)
    : TControl(owner, name, native::Handle(static_cast<QWidget*>(new LabelWidget)), left, top, width, height)
{
    auto* label = static_cast<QLabel*>(WidgetOf(*this));
    // Captions are shown literally: without this Qt would guess, and text that looks like markup
    // would be rendered as such.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Setting the caption also fits the label to its text, so the width and height given to the
    // constructor do not last.
    SetCaption(caption);
}

void TLabel::SetCaption(const AnsiString& caption)
{
    caption_ = caption;
    if (auto* label = static_cast<QLabel*>(WidgetOf(*this))) {
        label->setText(codec::ToDisplay(caption));
        label->adjustSize();
    }
}

// --- TButton ----------------------------------------------------------------------------------

TButton::TButton(TForm* owner, const AnsiString& name, int left, int top, int width, int height,
                 const AnsiString& caption)
    : TControl(owner, name, native::Handle(new QPushButton), left, top, width, height)
{
    auto* button = static_cast<QPushButton*>(WidgetOf(*this));
    button->setAutoDefault(true);
    SetCaption(caption);
    // This reaches into the control from the widget's signal, which is why the destructor cuts the
    // connections first.
    QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
    // The first control that takes the focus has it when the form is shown.
    if (!ClientWidgetOf(*owner)->focusWidget())
        button->setFocus(Qt::OtherFocusReason);
}

TButton::~TButton()
{
    // Runs before the base class deletes the widget, so no signal can call into a half-destroyed
    // button. It also drops the base class's own destroyed connection, which is no loss since that
    // destructor clears the handle itself.
    if (QWidget* button = WidgetOf(*this))
        QObject::disconnect(button, nullptr, nullptr, nullptr);
}

void TButton::SetCaption(const AnsiString& caption)
{
    caption_ = caption;
    if (auto* button = static_cast<QPushButton*>(WidgetOf(*this)))
        button->setText(codec::ToDisplay(caption));
}

void TButton::SetDefault(bool value)
{
    default_ = value;
    if (auto* button = static_cast<QPushButton*>(WidgetOf(*this)))
        button->setDefault(value);
}

void TButton::SetCancel(bool value)
{
    cancel_ = value;
    auto* button = static_cast<QPushButton*>(WidgetOf(*this));
    if (!button)
        return;
    // At most one filter exists per button; a second one would make the window's filter chain look
    // at the same key twice. Repeating the same value changes nothing.
    if (value && !escapeFilter_) {
        auto* filter = new EscapePresses(button);
        Form()->Host().Window()->installEventFilter(filter);
        escapeFilter_ = native::Handle(filter);
    } else if (!value && escapeFilter_) {
        // Deleting a filter object also removes it from the window.
        delete native::Object(escapeFilter_);
        escapeFilter_ = nullptr;
    }
}

void TButton::Click()
{
    // The handler runs before modalResult_ is read, so it can still change the result or set it to
    // mrNone to leave the form's result alone.
    RunHandler(OnClick, this);
    if (modalResult_ != mrNone)
        Form()->SetModalResult(modalResult_);
}

// --- TImage -----------------------------------------------------------------------------------

TImage::TImage(TForm* owner, const AnsiString& name, int left, int top, int width, int height)
    : TControl(owner, name, native::Handle(static_cast<QWidget*>(new QLabel)), left, top, width, height)
{
    auto* label = static_cast<QLabel*>(WidgetOf(*this));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The picture keeps its own size; a smaller control shows only its top left part.
    label->setScaledContents(false);
    label->setAccessibleName(codec::ToName(name));
}

void TImage::SetPicture(TPicture picture)
{
    picture_ = picture;
    // The pixmap must be in the label before FitPicture, which takes the size from it.
    if (auto* label = static_cast<QLabel*>(WidgetOf(*this)))
        label->setPixmap(PixmapOf(picture));
    FitPicture();
}

void TImage::SetAutoSize(bool value)
{
    autoSize_ = value;
    FitPicture();
}

// Called when either the picture or the flag changes, so the two can be set in any order. With no
// picture the control keeps its size, and switching the flag off does not bring back an earlier
// size.
void TImage::FitPicture()
{
    auto* label = static_cast<QLabel*>(WidgetOf(*this));
    if (!autoSize_ || !label || picture_ == TPicture::None)
        return;
    label->resize(label->pixmap().size());
}

// --- TBevel -----------------------------------------------------------------------------------

TBevel::TBevel(TForm* owner, const AnsiString& name, int left, int top, int width, int height)
    : TControl(owner, name, native::Handle(static_cast<QWidget*>(new RuleWidget)), left, top, width, height)
{
    WidgetOf(*this)->setAccessibleName(codec::ToName(name));
}
