#pragma once
// Answers every modal interaction from a script and records what was shown.
#include "platform/Modal.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct ShownMessage {
    TMsgDlgType Type;
    std::string Caption;
    std::string Text;
    std::vector<std::string> Buttons;
    int DefaultButton;
    int EscapeButton;
};

struct FileAnswer {
    bool Confirm = true;
    std::string FileName;
    int FilterIndex = 0; // 0 keeps the dialog's
};

class ScriptedModal : public TModalSeam {
public:
    ScriptedModal();
    ~ScriptedModal() override;

    // Button captions to press in the next message boxes ("&Yes", "OK", ...). When the
    // script runs out, a box is answered with its escape button.
    std::deque<std::string> Presses;
    std::deque<FileAnswer> Files;
    std::deque<bool> Prints;
    // Runs with the form while it is shown modally; by default it is closed at once.
    std::function<void(TForm&)> OnModalForm;

    std::vector<ShownMessage> Messages;
    std::vector<TFileDialogRequest> FileRequests;
    std::vector<TPrintDialogKind> PrintRequests;

    int Message(const TMessageRequest& request) override;
    bool FileDialog(TFileDialogRequest& request) override;
    bool PrintDialog(TPrintDialogKind kind) override;
    int ShowModal(TForm& form) override;

    std::vector<std::string> Texts() const;
};
