#pragma once
#include "platform/Controls.h"
#include "platform/Forms.h"

class TfrmAbout : public TForm {
public:
    explicit TfrmAbout(TComponent* Owner);

    TButton* OKButton;
    TImage* ProgramIcon;
    TLabel* Label1;
    TBevel* Bevel1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* PhysMem;
    TLabel* Label4;
    TLabel* FreeRes;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Places the figures after their labels and widens the box when the text needs it.
    void FitFigures();
};
