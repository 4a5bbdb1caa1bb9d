/*
 * Turns calls for message boxes and file dialogs into request structures, hands them to Modal()
 * and translates the answer back. MessageDlg keeps captions and results in two lists filled in
 * step, because the answer is only a button's position. TFileDialog parses its filter once, when
 * constructed, and takes over the user's choice only when the dialog was accepted.
 */
#include "platform/Dialogs.h"

#include "platform/Application.h"

namespace {

struct ButtonInfo {
    TMsgDlgBtn button;
    const char* caption;
    int result;
};
// The order of the rows decides the order of the buttons: asked for {mbCancel, mbYes}, MessageDlg
// offers Yes and then Cancel, with Yes as button 0, the default.
constexpr ButtonInfo kButtons[] = {
    {mbYes, "&Yes", mrYes},
    {mbNo, "&No", mrNo},
    {mbOK, "OK", mrOk},
    {mbCancel, "Cancel", mrCancel},
};

const char* CaptionOf(TMsgDlgType type)
{
    switch (type) {
    case mtInformation:
        return "Information";
    case mtConfirmation:
        return "Confirm";
    case mtError:
        return "Error";
    case mtPlain:
        break;
    }
    return "";
}

// Takes the parts in pairs and drops one left without a partner: "A|*.a|B" gives only {"A",
// "*.a"}. An empty filter is a single empty part, so it gives no filters.
std::vector<TFileFilter> ParseFilter(const AnsiString& filter)
{
    std::vector<AnsiString> parts;
    size_t start = 0;
    while (start <= filter.size()) {
        const size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == AnsiString::npos ? AnsiString::npos : bar - start));
        if (bar == AnsiString::npos)
            break;
        start = bar + 1;
    }
    std::vector<TFileFilter> filters;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

} // namespace

int MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, std::initializer_list<TMsgDlgBtn> Buttons, int)
{
    TMessageRequest request;
    request.Type = DlgType;
    request.Caption = CaptionOf(DlgType);
    request.Text = Msg;
    std::vector<int> results;
    // Buttons stand in the platform's order, whatever order they were asked in.
    for (const ButtonInfo& info : kButtons)
        for (TMsgDlgBtn asked : Buttons)
            if (asked == info.button) {
                request.Buttons.push_back(info.caption);
                results.push_back(info.result);
            }
    request.DefaultButton = 0;
    request.EscapeButton = 0;
    for (size_t i = 0; i < results.size(); ++i)
        if (results[i] == mrCancel || (results[i] == mrOk && results.size() == 1))
            request.EscapeButton = int(i);
    const int pressed = Modal().Message(request);
    // A position outside the list names no button and counts as cancelling, even if no Cancel
    // button was asked for.
    if (pressed < 0 || pressed >= int(results.size()))
        return mrCancel;
    return results[size_t(pressed)];
}

void ShowMessage(const AnsiString& Msg)
{
    TMessageRequest request;
    request.Type = mtPlain;
    request.Caption = Application->Title();
    request.Text = Msg;
    request.Buttons = {"OK"};
    Modal().Message(request);
}

TFileDialog::TFileDialog(TComponent* owner, const AnsiString& name, bool save, const AnsiString& filter)
    : TComponent(owner),
      save_(save),
      filters_(ParseFilter(filter))
{
    Name = name;
}

bool TFileDialog::Execute()
{
    TFileDialogRequest request;
    request.Save = save_;
    request.Filters = filters_;
    request.FilterIndex = FilterIndex;
    request.FileName = FileName;
    // When this fails, FilterIndex and FileName keep their values for the next Execute.
    if (!Modal().FileDialog(request))
        return false;
    FilterIndex = request.FilterIndex;
    FileName = request.FileName;
    return true;
}
