#pragma once
// Tool bar and status bar of an MDI frame.
#include "platform/Component.h"
#include "platform/Handles.h"

#include <memory>
#include <vector>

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
    TToolBarHandle* Handle() const { return bar_; }

private:
    TToolBarHandle* bar_;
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
    TActionHandle* action_;
};

class TStatusPanel {
public:
    explicit TStatusPanel(TLabelHandle* label) : label_(label) {}
    AnsiString Text() const { return text_; }
    void SetText(const AnsiString& text);
    // Widens the panel where its width is too small for text to show whole in the bar's font.
    void FitText(const AnsiString& text);

private:
    AnsiString text_;
    TLabelHandle* label_;
};

class TStatusBar : public TComponent {
public:
    // Panels of the given widths; the last one stretches to the end of the bar. The bar is 19
    // pixels high, or as high as a line of its font needs.
    TStatusBar(TForm* owner, const AnsiString& name, const std::vector<int>& panelWidths);
    TStatusPanel* Panels(int index) { return panels_.at(size_t(index)).get(); }

private:
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};
