/*
 * Builds main menus, their items and popup menus out of QMenu and QAction. A top-level item owns a
 * QMenu and uses that menu's own action, while an entry has just a QAction parented to the QMenu
 * above it. Opening a main menu runs the top item's OnClick, so a handler can update the entries
 * before they are seen; choosing an entry goes through Click.
 */
#include "platform/Menus.h"

#include "platform/Application.h"
#include "platform/qt/Codec.h"
#include "platform/qt/Native.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

TMenuItem::TMenuItem(TMainMenu* menu, const AnsiString& name, const AnsiString& caption, int groupIndex)
    : TComponent(menu),
      groupIndex_(groupIndex)
{
    menu_ = native::Handle(new QMenu);
    native::Object(menu_)->setObjectName(codec::ToName(name));
    native::Object(menu_)->setTitle(codec::ToDisplay(caption));
    // The action belongs to the QMenu and goes with it. It has to be set before Init, which names
    // it.
    action_ = native::Handle(native::Object(menu_)->menuAction());
    Init(name, caption);
    menu->items_.push_back(this);
    QObject::connect(native::Object(menu_), &QMenu::aboutToShow, native::Object(menu_),
                     [this] { RunHandler(OnClick, this); });
}

TMenuItem::TMenuItem(TMenuItem* parent, const AnsiString& name, const AnsiString& caption, const AnsiString& shortCut)
    : TComponent(parent),
      parent_(parent)
{
    action_ = native::Handle(new QAction(native::Object(parent->menu_)));
    native::Object(action_)->setSeparator(caption == "-");
    Init(name, caption);
    if (!shortCut.empty()) {
        const QKeySequence sequence(QString::fromLatin1(shortCut.c_str()));
        // The first combination of the sequence, with modifiers and key in one int: Ctrl+S is
        // 0x04000000 | 0x53.
        shortCut_ = sequence[0].toCombined();
        // Bound to the open menu alone: elsewhere the form dispatches the key itself.
        native::Object(action_)->setShortcut(sequence);
        native::Object(action_)->setShortcutContext(Qt::WidgetShortcut);
    }
    native::Object(parent->menu_)->addAction(native::Object(action_));
    parent->items_.push_back(this);
    QObject::connect(native::Object(action_), &QAction::triggered, native::Object(action_), [this] { Click(); });
}

TMenuItem::TMenuItem(TPopupMenu* popup, const AnsiString& name, const AnsiString& caption) : TComponent(popup)
{
    action_ = native::Handle(new QAction(native::Object(popup->menu_)));
    Init(name, caption);
    native::Object(popup->menu_)->addAction(native::Object(action_));
    QObject::connect(native::Object(action_), &QAction::triggered, native::Object(action_), [this] { Click(); });
}

void TMenuItem::Init(const AnsiString& name, const AnsiString& caption)
{
    Name = name;
    caption_ = caption;
    native::Object(action_)->setObjectName(codec::ToName(name));
    if (caption != "-")
        native::Object(action_)->setText(codec::ToDisplay(caption));
}

TMenuItem::~TMenuItem()
{
    // The items' actions belong to this menu's QMenu.
    DestroyComponents();
    // Disconnected before deletion, so that no late signal reaches a half-destroyed item. Deleting
    // the QMenu takes its own action along, hence the else.
    if (native::Object(menu_)) {
        QObject::disconnect(native::Object(menu_), nullptr, nullptr, nullptr);
        delete native::Object(menu_);
    } else if (native::Object(action_)) {
        QObject::disconnect(native::Object(action_), nullptr, nullptr, nullptr);
        delete native::Object(action_);
    }
}

void TMenuItem::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    native::Object(action_)->setEnabled(enabled);
}

void TMenuItem::SetChecked(bool checked)
{
    checked_ = checked;
    native::Object(action_)->setCheckable(checked);
    native::Object(action_)->setChecked(checked);
}

void TMenuItem::Click()
{
    // Tested here because a shortcut sent by the form calls Click directly, past QAction's own
    // check.
    if (enabled_)
        RunHandler(OnClick, this);
}

TMenuItem* TMenuItem::FindShortCut(int keyCombination)
{
    // Zero means no shortcut; without the first test a key code of 0 would match the first item
    // that has none.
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

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), menu_(native::Handle(new QMenu)) {}

TPopupMenu::~TPopupMenu()
{
    DestroyComponents();
    delete native::Object(menu_);
}

void TPopupMenu::Popup(int x, int y)
{
    // OnPopup can adjust the entries first. exec then blocks until the menu closes.
    if (!RunHandler(OnPopup, this))
        return;
    native::Object(menu_)->exec(QPoint(x, y));
}
