#pragma once
#include "platform/Component.h"
#include "platform/Forms.h"
#include "platform/Modal.h"

#include <initializer_list>

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };

// A modal message box through the seam; returns mrOk, mrYes, mrNo or mrCancel.
int MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, std::initializer_list<TMsgDlgBtn> Buttons, int HelpCtx = 0);
// No icon, the application's title as caption, one OK.
void ShowMessage(const AnsiString& Msg);

// Open and save dialogs. Filter as "Description|*.ext|Description|*.ext".
class TFileDialog : public TComponent {
public:
    TFileDialog(TComponent* owner, const AnsiString& name, bool save, const AnsiString& filter);
    int FilterIndex = 1;
    AnsiString FileName;
    bool Execute();

private:
    bool save_;
    std::vector<TFileFilter> filters_;
};

class TOpenDialog : public TFileDialog {
public:
    TOpenDialog(TComponent* owner, const AnsiString& name, const AnsiString& filter)
        : TFileDialog(owner, name, false, filter)
    {
    }
};

class TSaveDialog : public TFileDialog {
public:
    TSaveDialog(TComponent* owner, const AnsiString& name, const AnsiString& filter)
        : TFileDialog(owner, name, true, filter)
    {
    }
};

// The print dialog and the printer setup: what is chosen there serves all later printing.
class TPrintDialog : public TComponent {
public:
    TPrintDialog(TComponent* owner, const AnsiString& name) : TComponent(owner) { Name = name; }
    bool Execute() { return Modal().PrintDialog(TPrintDialogKind::Print); }
};

class TPrinterSetupDialog : public TComponent {
public:
    TPrinterSetupDialog(TComponent* owner, const AnsiString& name) : TComponent(owner) { Name = name; }
    bool Execute() { return Modal().PrintDialog(TPrintDialogKind::PrinterSetup); }
};
