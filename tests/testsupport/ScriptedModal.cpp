/*
 * Plays the user at each modal point. The object makes itself the modal seam while it lives;
 * messages, file and print requests are recorded first, then answered from the front of their
 * queue, or declined once it is empty. So a test fills the queues before the action and reads the
 * records after it.
 */
#include "testsupport/ScriptedModal.h"

#include "platform/Forms.h"

ScriptedModal::ScriptedModal() { SetModalSeam(this); }

// Leaves no seam rather than an earlier one, so two of these must not overlap.
ScriptedModal::~ScriptedModal() { SetModalSeam(nullptr); }

int ScriptedModal::Message(const TMessageRequest& request)
{
    Messages.push_back(
        {request.Type, request.Caption, request.Text, request.Buttons, request.DefaultButton, request.EscapeButton});
    if (Presses.empty())
        return request.EscapeButton;
    const std::string press = Presses.front();
    Presses.pop_front();
    // The answer is an index: "&No" among "&Yes", "&No" gives 1. A caption that matches no button
    // is still used up.
    for (size_t i = 0; i < request.Buttons.size(); ++i)
        if (request.Buttons[i] == press)
            return int(i);
    return request.EscapeButton;
}

bool ScriptedModal::FileDialog(TFileDialogRequest& request)
{
    FileRequests.push_back(request);
    if (Files.empty())
        return false;
    const FileAnswer answer = Files.front();
    Files.pop_front();
    if (!answer.Confirm)
        return false;
    request.FileName = answer.FileName;
    if (answer.FilterIndex > 0)
        request.FilterIndex = answer.FilterIndex;
    return true;
}

bool ScriptedModal::PrintDialog(TPrintDialogKind kind)
{
    PrintRequests.push_back(kind);
    if (Prints.empty())
        return false;
    const bool confirm = Prints.front();
    Prints.pop_front();
    return confirm;
}

int ScriptedModal::ShowModal(TForm& form)
{
    if (OnModalForm)
        OnModalForm(form);
    else
        form.SetModalResult(mrCancel);
    return form.ModalResult();
}

std::vector<std::string> ScriptedModal::Texts() const
{
    std::vector<std::string> texts;
    for (const ShownMessage& m : Messages)
        texts.push_back(m.Text);
    return texts;
}
