/*
 * Builds tool bars, tool buttons and status bars as components around Qt widgets placed in the
 * form's frame. The components keep plain pointers, while the widgets and actions belong to their
 * Qt parents. A click goes from the Qt action through Click to OnClick; status text goes from
 * SetText to a label. A tool bar has to exist before its buttons, which appear in the order they
 * are created.
 */
#include "platform/Bars.h"

#include "platform/Application.h"
#include "platform/Codec.h"
#include "platform/FormHost.h"
#include "platform/Pictures.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {
// Indexed directly by a button's imageIndex, which must be 0 to 7; reordering the entries changes
// the picture on existing buttons.
constexpr TToolPicture kToolPictures[] = {
    TToolPicture::NewPage,  TToolPicture::OpenFolder, TToolPicture::Diskette,  TToolPicture::Printer,
    TToolPicture::Scissors, TToolPicture::TwoPages,   TToolPicture::Clipboard, TToolPicture::UndoArrow,
};
} // namespace

TToolBar::TToolBar(TForm* owner, const AnsiString& name) : TComponent(owner)
{
    Name = name;
    bar_ = owner->Host().frame->addToolBar(QString::fromLatin1(name.c_str()));
    bar_->setObjectName(QString::fromLatin1(name.c_str()));
    bar_->setMovable(false);
    bar_->setFloatable(false);
    bar_->setIconSize(QSize(16, 16));
    bar_->setFixedHeight(28);
    bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar_->setContextMenuPolicy(Qt::PreventContextMenu);
}

TToolButton::TToolButton(TToolBar* bar, const AnsiString& name, const AnsiString& hint, int imageIndex)
    : TComponent(bar),
      hint_(hint)
{
    Name = name;
    const QString text = codec::ToDisplay(hint);
    action_ = new QAction(ToolIcon(kToolPictures[imageIndex]), text, bar->Bar());
    action_->setObjectName(QString::fromLatin1(name.c_str()));
    action_->setToolTip(text);
    bar->Bar()->addAction(action_);
    // The tool bar makes this widget when the action is added, so it can be looked up only after
    // addAction.
    if (QWidget* button = bar->Bar()->widgetForAction(action_)) {
        button->setObjectName(QString::fromLatin1(name.c_str()));
        button->setAccessibleName(text);
        button->setAccessibleDescription(text);
        button->setFixedSize(23, 22);
    }
    QObject::connect(action_, &QAction::triggered, action_, [this] { Click(); });
}

// The action belongs to the Qt tool bar and can outlive this object; without the disconnect, a
// later trigger would call Click on a destroyed button.
TToolButton::~TToolButton() { QObject::disconnect(action_, nullptr, nullptr, nullptr); }

void TToolButton::AddSeparator(TToolBar* bar, int width)
{
    auto* gap = new QWidget;
    gap->setFixedWidth(width);
    bar->Bar()->addWidget(gap);
}

void TToolButton::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    action_->setEnabled(enabled);
}

void TToolButton::Click()
{
    // Click can also be called from code, where the disabled action does not stop it.
    if (enabled_)
        Raise(OnClick, this);
}

void TStatusPanel::SetText(const AnsiString& text)
{
    // Keeps the bytes as given, so Text returns them unchanged by the conversion for display.
    text_ = text;
    const QString shown = codec::ToDisplay(text);
    label_->setText(shown);
    label_->setAccessibleName(shown);
}

TStatusBar::TStatusBar(TForm* owner, const AnsiString& name, const std::vector<int>& panelWidths) : TComponent(owner)
{
    Name = name;
    QStatusBar* bar = owner->Host().frame->statusBar();
    bar->setObjectName(QString::fromLatin1(name.c_str()));
    bar->setFixedHeight(19 + 4);
    bar->setSizeGripEnabled(true);
    for (size_t i = 0; i < panelWidths.size(); ++i) {
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("%1.Panel%2").arg(QString::fromLatin1(name.c_str())).arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Otherwise Qt guesses the format, and text that looks like HTML would be shown as markup.
        label->setTextFormat(Qt::PlainText);
        const bool last = i + 1 == panelWidths.size();
        // Only the last panel gets a minimum width and a stretch factor: with widths 60, 40 and
        // 100, the first two stay fixed and the third takes the remaining room.
        if (last) {
            label->setMinimumWidth(panelWidths[i]);
            bar->addWidget(label, 1);
        } else {
            label->setFixedWidth(panelWidths[i]);
            bar->addWidget(label);
        }
        panels_.push_back(std::make_unique<TStatusPanel>(label));
    }
}
