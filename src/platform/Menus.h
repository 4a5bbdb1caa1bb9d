#pragma once
#include "platform/Component.h"
#include "platform/Handles.h"

#include <vector>

class TMainMenu;
class TPopupMenu;

class TMenuItem : public TComponent {
public:
    // A top-level menu of a menu bar.
    TMenuItem(TMainMenu* menu, const AnsiString& name, const AnsiString& caption, int groupIndex);
    // An item of a menu; caption "-" makes a separator. shortCut as "Ctrl+X".
    TMenuItem(TMenuItem* parent, const AnsiString& name, const AnsiString& caption, const AnsiString& shortCut = {});
    TMenuItem(TPopupMenu* popup, const AnsiString& name, const AnsiString& caption);
    ~TMenuItem() override;

    AnsiString Caption() const { return caption_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    int GroupIndex() const { return groupIndex_; }
    const std::vector<TMenuItem*>& Items() const { return items_; }
    TMenuItem* Parent() const { return parent_; }

    // For a top-level menu: raised as it drops down. For an item: raised when chosen.
    TNotifyEvent OnClick;
    // What choosing the item does: its OnClick, if it is enabled.
    void Click();

    // Matching a key press against this menu and its items: the combination as Qt counts it.
    TMenuItem* FindShortCut(int keyCombination);

    TMenuHandle* MenuHandle() const { return menu_; }

private:
    void Init(const AnsiString& name, const AnsiString& caption);

    AnsiString caption_;
    int groupIndex_ = 0;
    int shortCut_ = 0;
    bool enabled_ = true;
    bool checked_ = false;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
    TActionHandle* action_ = nullptr;
    TMenuHandle* menu_ = nullptr;
};

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner) : TComponent(owner) {}
    const std::vector<TMenuItem*>& Items() const { return items_; }
    TMenuItem* FindShortCut(int keyCombination);

private:
    friend class TMenuItem;
    std::vector<TMenuItem*> items_;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    TNotifyEvent OnPopup;
    // Raises OnPopup, then shows the menu at the screen position.
    void Popup(int x, int y);
    TMenuHandle* Handle() const { return menu_; }

private:
    friend class TMenuItem;
    TMenuHandle* menu_;
};
