#include "forms/About.h"

#include <algorithm>
#include <string>

#include "platform/FormatFloat.h"
#include "platform/MemoryStatus.h"

namespace {
constexpr int kClientWidth = 364;
constexpr int kClientHeight = 198;
constexpr int kRuleWidth = 237;
constexpr int kButtonLeft = 261;
// Text keeps as far from the right edge as the picture does from the left one.
constexpr int kEdgeMargin = 8;
} // namespace

TfrmAbout::TfrmAbout(TComponent* Owner) : TForm(Owner, fsNormal)
{
    Name = "frmAbout";
    SetCaption("About Tarvik");
    SetDialogClientSize(kClientWidth, kClientHeight);
    SetFormFont(this, "MS Sans Serif", 8);

    OKButton = new TButton(this, "OKButton", kButtonLeft, 160, 75, 25, "OK");
    OKButton->SetDefault(true);
    OKButton->SetCancel(true);
    OKButton->SetModalResult(mrCancel);
    ProgramIcon = new TImage(this, "ProgramIcon", kEdgeMargin, 4, 81, 92);
    ProgramIcon->SetAutoSize(true);
    ProgramIcon->SetPicture(TPicture::Product);
    Label1 = new TLabel(this, "Label1", 105, 22, 180, 13, "The Great Tarvik - ASP - HTML Editor");
    Bevel1 = new TBevel(this, "Bevel1", 104, 94, kRuleWidth, 2);
    Label2 = new TLabel(this, "Label2", 105, 45, 171, 13, "Copyright (c) 2026 The Tarvik developers");
    Label3 = new TLabel(this, "Label3", 105, 105, 187, 13, "Physical Memory Available to Windows:");
    PhysMem = new TLabel(this, "PhysMem", 299, 105, 6, 13, "0");
    Label4 = new TLabel(this, "Label4", 105, 127, 73, 13, "Memory in Use:");
    FreeRes = new TLabel(this, "FreeRes", 300, 127, 6, 13, "0");

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

void TfrmAbout::FormCreate(TObject*)
{
    TMemoryStatus ms = GlobalMemoryStatus();
    PhysMem->SetCaption(FormatFloat("#,###\" KB\"", ms.TotalPhys / 1024.0));
    FreeRes->SetCaption(std::to_string(ms.MemoryLoad) + " %");
    FitFigures();
}

void TfrmAbout::FormClose(TObject*, TCloseAction&) { Release(); }

void TfrmAbout::FitFigures()
{
    // Faces wider than the designed one would run the figures into their labels.
    PhysMem->SetLeft(std::max(299, Label3->Left() + Label3->Width() + 6));
    FreeRes->SetLeft(std::max(300, Label4->Left() + Label4->Width() + 6));
    // The design left room for the memory sizes of its day; today's would be cut off at the
    // edge. The box grows instead, and the rule and the button keep to its right edge.
    int right = 0;
    for (TLabel* label : {Label1, Label2, PhysMem, FreeRes})
        right = std::max(right, label->Left() + label->Width());
    const int extra = std::max(0, right + kEdgeMargin - kClientWidth);
    SetDialogClientSize(kClientWidth + extra, kClientHeight);
    Bevel1->SetBounds(Bevel1->Left(), Bevel1->Top(), kRuleWidth + extra, Bevel1->Height());
    OKButton->SetLeft(kButtonLeft + extra);
}
