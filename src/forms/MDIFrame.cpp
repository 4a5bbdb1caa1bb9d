/*
 * Builds the main MDI window in code, with its menus, tool bar and status bar, and turns menu
 * clicks, command-line names and dropped files into document windows. Opening goes the same way
 * from each of these: a TfrmEdit child is created first and then told to load a path. The tool
 * buttons that act on a document hold no reference to it but look up the active child at each
 * click. Showing the frame opens the documents named at start and then queues the offer to recover
 * unsaved work.
 */
#include "forms/MDIFrame.h"

#include <memory>

#include "forms/About.h"
#include "forms/MDIEdit.h"
#include "modules/LFN_ALT.h"
#include "modules/Quotes.h"
#include "platform/Application.h"
#include "platform/MainThread.h"

// Null until it is assigned from outside the class: the constructor does not set it, and the code
// here works through this instead.
TfrmMain* frmMain = nullptr;

namespace {

// A tool button's click as the active document's menu command. The buttons are enabled only
// while there is a document window, and nothing else relies on that here.
void PassToActiveDocument(const TfrmMain& frame, void (TfrmEdit::*command)(TObject*), TObject* Sender)
{
    // The lookup is made at the moment of the click, so the command goes to the window that is
    // active then; with none, the click does nothing.
    if (TfrmEdit* document = frame.ActiveDocument())
        (document->*command)(Sender);
}

} // namespace

// The form description.
TfrmMain::TfrmMain(TComponent* Owner) : TForm(Owner, fsMDIForm)
{
    Name = "frmMain";
    SetCaption("The Geat Tarvik");
    SetIcon(fiFrame);

    MainMenu = new TMainMenu(this);
    FileMenu = new TMenuItem(MainMenu, "FileMenu", "&File", 0);
    MenuNew = new TMenuItem(FileMenu, "MenuNew", "&New");
    MenuOpen = new TMenuItem(FileMenu, "MenuOpen", "&Open...");
    N1 = new TMenuItem(FileMenu, "N1", "-");
    MenuExit = new TMenuItem(FileMenu, "MenuExit", "E&xit");
    WindowMenu = new TMenuItem(MainMenu, "WindowMenu", "&Window", 9);
    MenuTile = new TMenuItem(WindowMenu, "MenuTile", "&Tile");
    MenuCascade = new TMenuItem(WindowMenu, "MenuCascade", "&Cascade");
    MenuArrangeIcons = new TMenuItem(WindowMenu, "MenuArrangeIcons", "&Arrange icons");
    OpenFileDialog =
        new TOpenDialog(this, "OpenFileDialog",
                        "ASP files (*.asp)|*.asp|HTML files (*.htm)|*.htm|Text files (*.txt)|*.txt|All files|*.*");
    HelpMenu = new TMenuItem(MainMenu, "HelpMenu", "&Help", 9);
    MenuAbout = new TMenuItem(HelpMenu, "MenuAbout", "&About...");
    Menu = MainMenu;
    // The qualifier is needed because the class has its own WindowMenu item, which hides the
    // member of TForm. Unqualified, the line would assign the item to itself and the form would
    // not learn which menu is its window menu.
    TForm::WindowMenu = WindowMenu;

    ToolBar = new TToolBar(this, "ToolBar");
    ToolBarImages = new TImageList(this);
    ToolBar->Images = ToolBarImages;
    TToolButton::AddSeparator(ToolBar, 3);
    NewButton = new TToolButton(ToolBar, "NewButton", "New Document", 0);
    OpenButton = new TToolButton(ToolBar, "OpenButton", "Open Document", 1);
    SaveButton = new TToolButton(ToolBar, "SaveButton", "Save Document", 2);
    TToolButton::AddSeparator(ToolBar, 4);
    PrintButton = new TToolButton(ToolBar, "PrintButton", "Print Document", 3);
    TToolButton::AddSeparator(ToolBar, 4);
    CutButton = new TToolButton(ToolBar, "CutButton", "Cut", 4);
    CopyButton = new TToolButton(ToolBar, "CopyButton", "Copy", 5);
    PasteButton = new TToolButton(ToolBar, "PasteButton", "Paste", 6);
    UndoButton = new TToolButton(ToolBar, "UndoButton", "Undo", 7);
    // A new frame has no document window yet, so the buttons that need one start disabled; New and
    // Open stay enabled.
    for (TToolButton* b : {SaveButton, PrintButton, CutButton, CopyButton, PasteButton, UndoButton})
        b->SetEnabled(false);

    StatusBar = new TStatusBar(this, "StatusBar", {100, 50});
    // The caret text that panel 0 is sized for: lines of five digits, columns of four.
    StatusBar->Panels(0)->FitText("Line 99999    Col 9999");

    // The handlers are attached after the controls exist, since the lines below dereference them.
    // Each lambda captures the bare frame pointer, so none of them may be called once the frame is
    // gone.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDropFiles = [this](const std::vector<AnsiString>& files) { WMDropFiles(files); };
    MenuNew->OnClick = [this](TObject* s) { MenuNewClick(s); };
    MenuOpen->OnClick = [this](TObject* s) { MenuOpenClick(s); };
    MenuExit->OnClick = [this](TObject* s) { MenuExitClick(s); };
    MenuTile->OnClick = [this](TObject* s) { MenuTileClick(s); };
    MenuCascade->OnClick = [this](TObject* s) { MenuCascadeClick(s); };
    MenuArrangeIcons->OnClick = [this](TObject* s) { MenuArrangeIconsClick(s); };
    MenuAbout->OnClick = [this](TObject* s) { MenuAboutClick(s); };
    NewButton->OnClick = [this](TObject* s) { NewButtonClick(s); };
    OpenButton->OnClick = [this](TObject* s) { OpenButtonClick(s); };
    SaveButton->OnClick = [this](TObject* s) { SaveButtonClick(s); };
    PrintButton->OnClick = [this](TObject* s) { PrintButtonClick(s); };
    CutButton->OnClick = [this](TObject* s) { CutButtonClick(s); };
    CopyButton->OnClick = [this](TObject* s) { CopyButtonClick(s); };
    PasteButton->OnClick = [this](TObject* s) { PasteButtonClick(s); };
    UndoButton->OnClick = [this](TObject* s) { UndoButtonClick(s); };
}

void TfrmMain::FormCreate(TObject*) { DragAcceptFiles(true); }

void TfrmMain::FormShow(TObject*)
{
    // Asked once the frame is on screen, after the documents named on the command line, also
    // when one of them ended the opening with an error.
    const struct AskToRecover {
        // Held as a member because the destructor does the work: it runs on leaving FormShow, both
        // at the normal end and when an exception unwinds the loop below.
        TfrmMain* frame;
        ~AskToRecover()
        {
            // The pointer is copied into the lambda, as this local object is gone by the time a
            // queued call runs. The frame may be gone as well, so the token is tested before the
            // pointer is used.
            RunOnMainThread([frame = frame, alive = frame->AliveToken()] {
                if (!alive.expired())
                    frame->RecoverUnsavedWork();
            });
        }
    } askToRecover{this};
    // Parameters count from 1 and ParamCount is included: with two file names the loop runs for 1
    // and 2, giving two windows.
    for (int i = 1; i <= Application->ParamCount(); ++i) {
        TfrmEdit* child = CreateForm<TfrmEdit>(this);
        const AnsiString arg = Application->ParamStr(i);
        // Network paths ("//server/share/...") are used as given.
        const AnsiString path = arg.size() >= 2 && arg[0] == '/' && arg[1] == '/' ? arg : ExpandLongPath(arg);
        // An exception from here leaves the function, so the remaining names are not opened and
        // the quote below is not shown.
        child->LoadDocument(path);
    }
    // Panel 0 is kept for the caret position, so the quote goes into panel 1.
    StatusBar->Panels(1)->SetText(GetQuote(RandomQuoteIndex()));
}

// Release is used and not delete, because this runs inside the frame's own OnClose handler, a
// lambda stored in the very object that would be destroyed.
void TfrmMain::FormClose(TObject*, TCloseAction&) { Release(); }

void TfrmMain::MenuNewClick(TObject*) { CreateForm<TfrmEdit>(this); }

void TfrmMain::MenuOpenClick(TObject*)
{
    // Asked before the window is created, so that cancelling leaves no empty document behind.
    if (!OpenFileDialog->Execute())
        return;
    TfrmEdit* child = CreateForm<TfrmEdit>(this);
    child->LoadDocument(OpenFileDialog->FileName);
}

void TfrmMain::MenuExitClick(TObject*) { Close(); }

void TfrmMain::MenuTileClick(TObject*) { Tile(); }

void TfrmMain::MenuCascadeClick(TObject*) { Cascade(); }

void TfrmMain::MenuArrangeIconsClick(TObject*) { ArrangeIcons(); }

void TfrmMain::MenuAboutClick(TObject*)
{
    // The smart pointer deletes the dialog when the modal call returns or throws. Document
    // windows, by contrast, outlive the function that creates them and are not held here.
    std::unique_ptr<TfrmAbout> about(CreateForm<TfrmAbout>(this));
    about->ShowModal();
}

// Goes through the menu handler, so that the button and the menu item cannot drift apart.
void TfrmMain::NewButtonClick(TObject* Sender) { MenuNewClick(Sender); }

void TfrmMain::OpenButtonClick(TObject* Sender) { MenuOpenClick(Sender); }

void TfrmMain::SaveButtonClick(TObject* Sender) { PassToActiveDocument(*this, &TfrmEdit::MenuSaveClick, Sender); }

void TfrmMain::PrintButtonClick(TObject* Sender) { PassToActiveDocument(*this, &TfrmEdit::MenuPrintClick, Sender); }

void TfrmMain::CutButtonClick(TObject* Sender) { PassToActiveDocument(*this, &TfrmEdit::MenuCutClick, Sender); }

void TfrmMain::CopyButtonClick(TObject* Sender) { PassToActiveDocument(*this, &TfrmEdit::MenuCopyClick, Sender); }

void TfrmMain::PasteButtonClick(TObject* Sender) { PassToActiveDocument(*this, &TfrmEdit::MenuPasteClick, Sender); }

void TfrmMain::UndoButtonClick(TObject*)
{
    // Does not use PassToActiveDocument, because it has to ask the editor whether there is a step
    // to undo and tell the user when there is not.
    TfrmEdit* document = ActiveDocument();
    if (!document)
        return;
    TRichEdit* Editor = document->Editor;
    if (Editor->CanUndo())
        Editor->Undo();
    else
        MessageDlg("Nothing to Undo.", mtInformation, {mbOK});
}

// The cast gives nullptr both when no child is active and when the active child is not a TfrmEdit,
// so callers need one test for the two cases.
TfrmEdit* TfrmMain::ActiveDocument() const { return dynamic_cast<TfrmEdit*>(ActiveMDIChild()); }

void TfrmMain::WMDropFiles(const std::vector<AnsiString>& Files)
{
    // One window for each file, in the order given. An exception while loading one ends the loop,
    // and the files after it are not opened.
    for (const AnsiString& file : Files) {
        TfrmEdit* child = CreateForm<TfrmEdit>(this);
        child->LoadDocument(file);
    }
}
