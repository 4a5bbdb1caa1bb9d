/*
 * Builds menu bars and popup menus as trees of components, each wrapping a Qt menu or action. Qt's
 * signals are turned into the components' own events: a top-level menu raises its event on
 * opening, an item when chosen. Key presses take another route, a search of the tree for a
 * matching combination. A parent must exist before its items, since they create their actions
 * inside its Qt menu.
 */
#include "platform/Menus.h"

#include "platform/Application.h"
#include "platform/Codec.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace {
QString ToQt(const AnsiString& text) { return codec::ToText(text); }
} // namespace

TMenuItem::TMenuItem(TMainMenu* menu, const AnsiString& name, const AnsiString& caption, int groupIndex)
    : TComponent(menu),
      groupIndex_(groupIndex)
{
    menu_ = new QMenu;
    menu_->setObjectName(ToQt(name));
    menu_->setTitle(ToQt(caption));
    action_ = menu_->menuAction();
    Init(name, caption);
    menu->items_.push_back(this);
    QObject::connect(menu_, &QMenu::aboutToShow, menu_, [this] { Raise(OnClick, this); });
}

// The parent must have a QMenu of its own, which only top-level menus create.
TMenuItem::TMenuItem(TMenuItem* parent, const AnsiString& name, const AnsiString& caption, const AnsiString& shortCut)
    : TComponent(parent),
      parent_(parent)
{
    action_ = new QAction(parent->menu_);
    action_->setSeparator(caption == "-");
    Init(name, caption);
    if (!shortCut.empty()) {
        const QKeySequence sequence(QString::fromLatin1(shortCut.c_str()));
        // Only the first chord is kept, as key and modifiers in one integer, the form FindShortCut
        // compares.
        shortCut_ = sequence[0].toCombined();
        // Bound to the open menu alone: elsewhere the form dispatches the key itself.
        action_->setShortcut(sequence);
        action_->setShortcutContext(Qt::WidgetShortcut);
    }
    parent->menu_->addAction(action_);
    parent->items_.push_back(this);
    QObject::connect(action_, &QAction::triggered, action_, [this] { Click(); });
}

// These items join no list, so no shortcut search reaches them.
TMenuItem::TMenuItem(TPopupMenu* popup, const AnsiString& name, const AnsiString& caption) : TComponent(popup)
{
    action_ = new QAction(popup->menu_);
    Init(name, caption);
    popup->menu_->addAction(action_);
    QObject::connect(action_, &QAction::triggered, action_, [this] { Click(); });
}

// Needs action_ to be set already; a separator keeps its "-" caption here but gives its action no
// text.
void TMenuItem::Init(const AnsiString& name, const AnsiString& caption)
{
    Name = name;
    caption_ = caption;
    action_->setObjectName(ToQt(name));
    if (caption != "-")
        action_->setText(ToQt(caption));
}

TMenuItem::~TMenuItem()
{
    // The items' actions belong to this menu's QMenu.
    DestroyComponents();
    // A top-level menu's action_ is the QMenu's own menuAction, so deleting the menu covers both.
    if (menu_) {
        QObject::disconnect(menu_, nullptr, nullptr, nullptr);
        delete menu_;
    } else if (action_) {
        QObject::disconnect(action_, nullptr, nullptr, nullptr);
        delete action_;
    }
}

void TMenuItem::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    action_->setEnabled(enabled);
}

void TMenuItem::SetChecked(bool checked)
{
    checked_ = checked;
    // Qt ignores setChecked(true) on an action that is not checkable, so this comes first.
    action_->setCheckable(checked);
    action_->setChecked(checked);
}

void TMenuItem::Click()
{
    if (enabled_)
        Raise(OnClick, this);
}

// Searches depth first, so the earliest match wins. Disabled items are returned too; Click is what
// ignores them. Zero means no shortcut and never matches.
TMenuItem* TMenuItem::FindShortCut(int keyCombination)
{
    if (shortCut_ != 0 && shortCut_ == keyCombination)
        return this;
    for (TMenuItem* item : items_)
        if (TMenuItem* found = item->FindShortCut(keyCombination))
            return found;
    return nullptr;
}

TMenuItem* TMainMenu::FindShortCut(int keyCombination)
{
    for (TMenuItem* item : items_)
        if (TMenuItem* found = item->FindShortCut(keyCombination))
            return found;
    return nullptr;
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), menu_(new QMenu) {}

TPopupMenu::~TPopupMenu()
{
    // Items go first: deleting the QMenu would delete their actions, which they then would delete
    // again.
    DestroyComponents();
    delete menu_;
}

void TPopupMenu::Popup(int x, int y)
{
    // No menu is shown when Raise returns false.
    if (!Raise(OnPopup, this))
        return;
    menu_->exec(QPoint(x, y));
}
