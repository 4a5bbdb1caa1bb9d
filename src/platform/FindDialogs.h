#pragma once
// Modeless Find and Replace dialogs, one of each per document window. The window is made once
// and only hidden between showings, so texts and settings carry over.
#include "platform/Component.h"

#include <cstdint>
#include <memory>

class TForm;
class TRichEdit;

enum TFindOption { frDown = 1, frWholeWord = 2, frMatchCase = 4, frReplace = 8, frReplaceAll = 16 };
using TFindOptions = unsigned;

class TFindDialog : public TComponent {
public:
    // The dialog's window belongs to the owner's top-level window (the frame).
    TFindDialog(TForm* owner, const AnsiString& name);
    ~TFindDialog() override;

    // The texts are bytes in the code page of this editor's document, Windows-1252 without one.
    void SetEditor(const TRichEdit* edit);
    // What the handlers read: as it stood at the user's last button press (or the last Set...).
    AnsiString FindText() const;
    // False when Find what held a character that has no byte in the code page: FindText gives
    // it as '?'.
    bool FindTextHasBytes() const;
    void SetFindText(const AnsiString& text);
    TFindOptions Options() const;
    void SetOptions(TFindOptions options);

    // Shows the dialog, or brings it to the front when it is already open.
    bool Execute();
    // Closes it as Cancel does.
    void CloseDialog();
    // Non-zero exactly while the window is open.
    uintptr_t Handle() const;

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;
    TNotifyEvent OnFind;

    // Presses a button as the user would, if it is enabled:
    // "FindNext", "Replace", "ReplaceAll" or "Cancel".
    void Press(const AnsiString& button);
    bool ButtonEnabled(const AnsiString& button) const;

protected:
    TFindDialog(TForm* owner, const AnsiString& name, bool withReplace);
    // Replace or Replace All was pressed; Options() tells which.
    virtual void ReplacePressed() {}
    // Raises an event for this dialog; false when the dialog did not survive the handler.
    bool RaiseEvent(const TNotifyEvent& event);

    struct Ui;
    std::unique_ptr<Ui> ui_;

private:
    void Pressed(TFindOptions replaceKind);
    void UpdateButtons();
};

class TReplaceDialog : public TFindDialog {
public:
    TReplaceDialog(TForm* owner, const AnsiString& name);
    AnsiString ReplaceText() const;
    void SetReplaceText(const AnsiString& text);
    // Replace or Replace All: Options() then holds frReplace or frReplaceAll.
    TNotifyEvent OnReplace;

protected:
    void ReplacePressed() override;
};
