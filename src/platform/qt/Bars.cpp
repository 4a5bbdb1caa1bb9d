/*
 * Builds the tool bar, its buttons and the status bar from Qt widgets, which the platform classes
 * reach through stored handles. A tool bar must exist before its buttons and gaps, which appear in
 * the order they are added. A user's click travels from the Qt action through Click to OnClick.
 * Status panels keep their program-side text beside the label, so that an unchanged text costs no
 * conversion or redraw.
 */
#include "platform/Bars.h"
#include "platform/qt/Native.h"

#include "platform/Application.h"
#include "platform/qt/Codec.h"
#include "platform/qt/FormHost.h"
#include "platform/qt/Pictures.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {
constexpr int kStatusBarHeight = 19 + 4;
// The status bar keeps 3 pixels above its panels and 2 below.
constexpr int kPanelHeight = kStatusBarHeight - 3 - 2;
// Indexed by a button's imageIndex, so the order matters: 0 gives NewPage, 7 UndoArrow. The index
// is not checked and must lie within the table.
constexpr TToolPicture kToolPictures[] = {
    TToolPicture::NewPage,  TToolPicture::OpenFolder, TToolPicture::Diskette,  TToolPicture::Printer,
    TToolPicture::Scissors, TToolPicture::TwoPages,   TToolPicture::Clipboard, TToolPicture::UndoArrow,
};
} // namespace

TToolBar::TToolBar(TForm* owner, const AnsiString& name) : TComponent(owner)
{
    Name = name;
    bar_ = native::Handle(owner->Host().frame->addToolBar(codec::ToName(name)));
    native::Object(bar_)->setObjectName(codec::ToName(name));
    native::Object(bar_)->setMovable(false);
    native::Object(bar_)->setFloatable(false);
    native::Object(bar_)->setIconSize(QSize(16, 16));
    native::Object(bar_)->setFixedHeight(28);
    native::Object(bar_)->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Keeps a right click from reaching the main window, whose own menu would offer to hide the
    // bar.
    native::Object(bar_)->setContextMenuPolicy(Qt::PreventContextMenu);
}

TToolButton::TToolButton(TToolBar* bar, const AnsiString& name, const AnsiString& hint, int imageIndex)
    : TComponent(bar),
      hint_(hint)
{
    Name = name;
    const QString text = codec::ToDisplay(hint);
    // The bar is the action's Qt parent and deletes it; this object only keeps a handle.
    action_ = native::Handle(new QAction(ToolIcon(kToolPictures[imageIndex]), text, BarOf(*bar)));
    native::Object(action_)->setObjectName(codec::ToName(name));
    native::Object(action_)->setToolTip(text);
    BarOf(*bar)->addAction(native::Object(action_));
    // The bar makes the button widget while adding the action, so it can be named and sized only
    // from here on.
    if (QWidget* button = BarOf(*bar)->widgetForAction(native::Object(action_))) {
        button->setObjectName(codec::ToName(name));
        button->setAccessibleName(text);
        button->setAccessibleDescription(text);
        button->setFixedSize(23, 22);
    }
    QObject::connect(native::Object(action_), &QAction::triggered, native::Object(action_), [this] { Click(); });
}

// The action belongs to the bar and may outlive this object; its connection captures this and must
// go first.
TToolButton::~TToolButton() { QObject::disconnect(native::Object(action_), nullptr, nullptr, nullptr); }

void TToolButton::AddSeparator(TToolBar* bar, int width)
{
    auto* gap = new QWidget;
    gap->setFixedWidth(width);
    BarOf(*bar)->addWidget(gap);
}

void TToolButton::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    native::Object(action_)->setEnabled(enabled);
}

void TToolButton::Click()
{
    // Checked here too, because a direct call to Click does not pass through the disabled action.
    if (enabled_)
        RunHandler(OnClick, this);
}

void TStatusPanel::SetText(const AnsiString& text)
{
    // The caret's panel is set on each key's press and release, mostly to what it shows.
    if (text == text_)
        return;
    text_ = text;
    const QString shown = codec::ToDisplay(text);
    native::Object(label_)->setText(shown);
    native::Object(label_)->setAccessibleName(shown);
}

// Widens the panel if text would not fit, and never narrows it: at a minimum width of 80, a text
// needing 95 makes it 95, one needing 70 changes nothing.
void TStatusPanel::FitText(const AnsiString& text)
{
    QLabel* label = native::Object(label_);
    // The label measures itself as it would show the text: frame and indent included.
    const QString shown = label->text();
    label->setText(codec::ToDisplay(text));
    const int needed = label->sizeHint().width();
    // The label gets its former text back, so it still agrees with text_, which SetText compares
    // against.
    label->setText(shown);
    if (needed <= label->minimumWidth())
        return;
    // Equal limits mark a panel of fixed width, which must stay fixed; the last panel only has its
    // minimum raised and can still stretch.
    if (label->maximumWidth() == label->minimumWidth())
        label->setFixedWidth(needed);
    else
        label->setMinimumWidth(needed);
}

TStatusBar::TStatusBar(TForm* owner, const AnsiString& name, const std::vector<int>& panelWidths) : TComponent(owner)
{
    Name = name;
    QStatusBar* bar = owner->Host().frame->statusBar();
    bar->setObjectName(codec::ToName(name));
    bar->setSizeGripEnabled(true);
    int panelHeight = kPanelHeight;
    for (size_t i = 0; i < panelWidths.size(); ++i) {
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("%1.Panel%2").arg(codec::ToName(name)).arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Text that looks like markup is shown as it stands.
        label->setTextFormat(Qt::PlainText);
        // 19 pixels, or what a line of the font needs.
        panelHeight = std::max(panelHeight, label->fontMetrics().height() + 2 * label->frameWidth());
        // The last panel alone has a stretch factor and takes the width the others leave.
        const bool last = i + 1 == panelWidths.size();
        if (last) {
            label->setMinimumWidth(panelWidths[i]);
            label->setFixedHeight(panelHeight);
            bar->addWidget(label, 1);
        } else {
            // A panel of a fixed size takes a new text (the caret's line and column, on every
            // key) by redrawing itself alone: the frame is not laid out again.
            label->setFixedSize(panelWidths[i], panelHeight);
            bar->addWidget(label);
        }
        panels_.push_back(std::make_unique<TStatusPanel>(native::Handle(label)));
    }
    // Adds back the 5 pixels around the panels: if the font needs 22, the bar becomes 22 + 23 - 18
    // = 27 high.
    bar->setFixedHeight(panelHeight + kStatusBarHeight - kPanelHeight);
}
