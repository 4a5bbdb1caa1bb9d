#pragma once
// Controls placed on a form's client area at fixed positions, the way a dialog is designed.
#include "platform/Component.h"
#include "platform/Handles.h"

class TForm;

// The pictures of the program that a TImage can show.
enum class TPicture { None, Product };

// The form's font, inherited by its controls. Windows faces the system lacks fall back to a
// metric-compatible face where there is one, else to the system's sans serif.
void SetFormFont(TForm* form, const AnsiString& name, int pointSize);

class TControl : public TComponent {
public:
    ~TControl() override;

    TForm* Form() const { return form_; }
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetBounds(int left, int top, int width, int height);

    TWidgetHandle* Handle() const { return widget_; }

protected:
    // Takes the widget onto the form's client area, named name.
    TControl(TForm* owner, const AnsiString& name, TWidgetHandle* widget, int left, int top, int width, int height);

private:
    TForm* form_;
    TWidgetHandle* widget_;
};

// Sizes itself to its caption; the given size is the design size.
class TLabel : public TControl {
public:
    TLabel(TForm* owner, const AnsiString& name, int left, int top, int width, int height, const AnsiString& caption);

    AnsiString Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);

private:
    AnsiString caption_;
};

class TButton : public TControl {
public:
    // '&' in the caption marks the access key.
    TButton(TForm* owner, const AnsiString& name, int left, int top, int width, int height, const AnsiString& caption);
    ~TButton() override;

    AnsiString Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    // Enter presses the default button (unless another button has the focus).
    bool Default() const { return default_; }
    void SetDefault(bool value);
    // Escape presses the cancel button.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value);
    // Given to the form when pressed; anything but mrNone closes a modal form.
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }

    TNotifyEvent OnClick;
    // What pressing it does: OnClick, then the form's modal result.
    void Click();

private:
    AnsiString caption_;
    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = 0;
    TObjectHandle* escapeFilter_ = nullptr;
};

// A picture drawn at its top left corner, clipped to the control.
class TImage : public TControl {
public:
    TImage(TForm* owner, const AnsiString& name, int left, int top, int width, int height);

    TPicture Picture() const { return picture_; }
    void SetPicture(TPicture picture);
    // Takes the picture's size.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);

private:
    void FitPicture();

    TPicture picture_ = TPicture::None;
    bool autoSize_ = false;
};

// A sunken rule along its top edge.
class TBevel : public TControl {
public:
    TBevel(TForm* owner, const AnsiString& name, int left, int top, int width, int height);
};
