#pragma once
// Tool bar and status bar of an MDI frame.
#include "platform/Component.h"

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QToolBar;
class TForm;

// The frame's eight standard tool pictures, in the order of the tool buttons.
class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner) : TComponent(owner) {}
};

class TToolBar : public TComponent {
public:
    TToolBar(TForm* owner, const AnsiString& name);
    TImageList* Images = nullptr;
    QToolBar* Bar() const { return bar_; }

private:
    QToolBar* bar_;
};

class TToolButton : public TComponent {
public:
    // A button showing picture imageIndex of the tool bar's images.
    TToolButton(TToolBar* bar, const AnsiString& name, const AnsiString& hint, int imageIndex);
    ~TToolButton() override;
    // A separator of the given width in pixels.
    static void AddSeparator(TToolBar* bar, int width);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    AnsiString Hint() const { return hint_; }
    TNotifyEvent OnClick;
    // What a click does: OnClick, if enabled.
    void Click();

private:
    AnsiString hint_;
    bool enabled_ = true;
    QAction* action_;
};

class TStatusPanel {
public:
    explicit TStatusPanel(QLabel* label) : label_(label) {}
    AnsiString Text() const { return text_; }
    void SetText(const AnsiString& text);

private:
    AnsiString text_;
    QLabel* label_;
};

class TStatusBar : public TComponent {
public:
    // Panels of the given widths; the last one stretches to the end of the bar.
    TStatusBar(TForm* owner, const AnsiString& name, const std::vector<int>& panelWidths);
    TStatusPanel* Panels(int index) { return panels_.at(size_t(index)).get(); }

private:
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};
