/*
 * Builds the document window with its menus, editor and dialogs, and handles loading, saving,
 * closing, printing and editing its one text. PathName and OnDisk belong together: a load or a
 * save sets both, and Save compares OnDisk with what it finds at the path before it writes.
 * Writing goes through WriteDocument, which clears the modified flag that FormCloseQuery reads.
 * The handlers also report to frmMain, whose buttons and status bar serve whichever child window
 * is active, so the frame has to exist before a window is created. The find and replace handlers
 * are wired here, but their bodies are in MDIEditSearch.cpp.
 */
#include "forms/MDIEdit.h"

#include "forms/MDIFrame.h"
#include "modules/Quotes.h"
#include "platform/Application.h"
#include "platform/Clipboard.h"
#include "platform/FileSystem.h"

#include <string>

namespace {
// Stands in PathName while the document has no file; MenuSaveClick compares with it to decide
// whether to ask for a name.
const AnsiString kUntitled = "Untitled";

// Cuts four bytes without looking at them, which fits a dot and three letters: "page.asp" gives
// "page". A name of four bytes or fewer gives an empty string.
AnsiString CutLastFour(const AnsiString& name)
{
    return name.size() > 4 ? name.substr(0, name.size() - 4) : AnsiString();
}
} // namespace

// The form description.
TfrmEdit::TfrmEdit(TComponent* Owner) : TForm(Owner, fsMDIChild)
{
    Name = "frmEdit";
    SetIcon(fiDocument);

    MainMenu = new TMainMenu(this);
    FileMenu = new TMenuItem(MainMenu, "FileMenu", "&File", 0);
    MenuNew = new TMenuItem(FileMenu, "MenuNew", "&New");
    MenuOpen = new TMenuItem(FileMenu, "MenuOpen", "&Open...");
    MenuClose = new TMenuItem(FileMenu, "MenuClose", "&Close");
    MenuSave = new TMenuItem(FileMenu, "MenuSave", "&Save");
    MenuSaveAs = new TMenuItem(FileMenu, "MenuSaveAs", "Save &as...");
    MenuPrint = new TMenuItem(FileMenu, "MenuPrint", "&Print");
    MenuPrinterSetup = new TMenuItem(FileMenu, "MenuPrinterSetup", "Printer setup...");
    N2 = new TMenuItem(FileMenu, "N2", "-");
    MenuExit = new TMenuItem(FileMenu, "MenuExit", "E&xit");
    EditMenu = new TMenuItem(MainMenu, "EditMenu", "&Edit", 1);
    MenUndo = new TMenuItem(EditMenu, "MenUndo", "&Undo", "Ctrl+Z");
    N1 = new TMenuItem(EditMenu, "N1", "-");
    MenuCut = new TMenuItem(EditMenu, "MenuCut", "Cu&t", "Ctrl+X");
    MenuCopy = new TMenuItem(EditMenu, "MenuCopy", "&Copy", "Ctrl+C");
    MenuPaste = new TMenuItem(EditMenu, "MenuPaste", "&Paste", "Ctrl+V");
    MenuDelete = new TMenuItem(EditMenu, "MenuDelete", "De&lete", "Ctrl+D");
    N3 = new TMenuItem(EditMenu, "N3", "-");
    MenuSelectAll = new TMenuItem(EditMenu, "MenuSelectAll", "Select &all", "Ctrl+A");
    SearchMenu = new TMenuItem(MainMenu, "SearchMenu", "&Search", 1);
    MenuFind = new TMenuItem(SearchMenu, "MenuFind", "&Find");
    MenuReplace = new TMenuItem(SearchMenu, "MenuReplace", "&Replace");
    CharacterMenu = new TMenuItem(MainMenu, "CharacterMenu", "&Character", 1);
    MenuLeft = new TMenuItem(CharacterMenu, "MenuLeft", "&Left");
    MenuRight = new TMenuItem(CharacterMenu, "MenuRight", "&Right");
    MenuCenter = new TMenuItem(CharacterMenu, "MenuCenter", "&Center");
    N4 = new TMenuItem(CharacterMenu, "N4", "-");
    MenuWordWrap = new TMenuItem(CharacterMenu, "MenuWordWrap", "&Word wrap");
    // The mark starts on Left; AlignClick moves it and keeps it on one of the three items.
    MenuLeft->SetChecked(true);
    Menu = MainMenu;

    Editor = new TRichEdit(this, "Editor");
    // MenuWordWrapClick sets the bars again whenever wrapping is switched.
    Editor->SetScrollBars(ssBoth);

    PopupMenu = new TPopupMenu(this);
    PopMenuCut = new TMenuItem(PopupMenu, "PopMenuCut", "Cu&t");
    PopMenuCopy = new TMenuItem(PopupMenu, "PopMenuCopy", "&Copy");
    PopMenuPaste = new TMenuItem(PopupMenu, "PopMenuPaste", "&Paste");
    // The member PopupMenu hides the inherited one of the same name, so the base class must be
    // named here for the form to get the menu.
    TForm::PopupMenu = PopupMenu;

    // The order of the filters matters: MenuSaveAsClick turns FilterIndex 1, 2 and 3 into .asp,
    // .htm and .txt, and adds nothing for the fourth.
    SaveFileDialog = new TSaveDialog(
        this, "SaveFileDialog",
        "ASP files (*.asp)|*.asp|HTML files (*.htm)|*.htm|Text files (*.txt)|*.txt|All files (*.*)|*.*");
    PrinterSetupDialog = new TPrinterSetupDialog(this, "PrinterSetupDialog");
    PrintDialog = new TPrintDialog(this, "PrintDialog");
    FindDialog = new TFindDialog(this, "FindDialog");
    ReplaceDialog = new TReplaceDialog(this, "ReplaceDialog");
    FindDialog->SetEditor(Editor);
    ReplaceDialog->SetEditor(Editor);

    SetCaption(kUntitled);

    // The handlers below capture this, so none of them may run once the form is destroyed.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    MenuNew->OnClick = [this](TObject* s) { MenuNewClick(s); };
    MenuOpen->OnClick = [this](TObject* s) { MenuOpenClick(s); };
    MenuClose->OnClick = [this](TObject* s) { MenuCloseClick(s); };
    MenuSave->OnClick = [this](TObject* s) { MenuSaveClick(s); };
    MenuSaveAs->OnClick = [this](TObject* s) { MenuSaveAsClick(s); };
    MenuPrint->OnClick = [this](TObject* s) { MenuPrintClick(s); };
    MenuPrinterSetup->OnClick = [this](TObject* s) { MenuPrinterSetupClick(s); };
    MenuExit->OnClick = [this](TObject* s) { MenuExitClick(s); };
    EditMenu->OnClick = [this](TObject* s) { EditMenuClick(s); };
    // The popup shares the Edit menu's handler, which sets the enabled state of both sets of
    // items.
    PopupMenu->OnPopup = [this](TObject* s) { EditMenuClick(s); };
    MenUndo->OnClick = [this](TObject* s) { MenUndoClick(s); };
    MenuCut->OnClick = PopMenuCut->OnClick = [this](TObject* s) { MenuCutClick(s); };
    MenuCopy->OnClick = PopMenuCopy->OnClick = [this](TObject* s) { MenuCopyClick(s); };
    MenuPaste->OnClick = PopMenuPaste->OnClick = [this](TObject* s) { MenuPasteClick(s); };
    MenuDelete->OnClick = [this](TObject* s) { MenuDeleteClick(s); };
    MenuSelectAll->OnClick = [this](TObject* s) { MenuSelectAllClick(s); };
    // One handler serves all three; it tells them apart by Sender.
    MenuLeft->OnClick = MenuRight->OnClick = MenuCenter->OnClick = [this](TObject* s) { AlignClick(s); };
    MenuWordWrap->OnClick = [this](TObject* s) { MenuWordWrapClick(s); };
    MenuFind->OnClick = [this](TObject* s) { MenuFindClick(s); };
    MenuReplace->OnClick = [this](TObject* s) { MenuReplaceClick(s); };
    FindDialog->OnShow = [this](TObject* s) { FindDialogShow(s); };
    FindDialog->OnClose = [this](TObject* s) { FindDialogClose(s); };
    FindDialog->OnFind = [this](TObject* s) { FindDialogFind(s); };
    ReplaceDialog->OnShow = [this](TObject* s) { ReplaceDialogShow(s); };
    ReplaceDialog->OnClose = [this](TObject* s) { ReplaceDialogClose(s); };
    ReplaceDialog->OnFind = [this](TObject* s) { ReplaceDialogFind(s); };
    ReplaceDialog->OnReplace = [this](TObject* s) { ReplaceDialogReplace(s); };
    Editor->OnEnter = [this](TObject* s) { EditorEnter(s); };
    Editor->OnSelectionChange = [this](TObject* s) { EditorSelectionChange(s); };
    Editor->OnKeyDown = [this](TObject* s) { EditorKeyDown(s); };
    Editor->OnKeyPress = [this](TObject* s) { EditorKeyPress(s); };
    Editor->OnKeyUp = [this](TObject* s) { EditorKeyUp(s); };
    Editor->OnMouseDown = [this](TObject* s) { EditorMouseDown(s); };
}

// --- creation, loading, closing -------------------------------------------------------------

void TfrmEdit::FormCreate(TObject*)
{
    // Until LoadDocument or Save as supplies a path, this value sends Save to the Save as dialog.
    PathName = kUntitled;
    // FormClose turns these buttons off with the last window, so the next window has to turn them
    // on again.
    if (!frmMain->SaveButton->Enabled())
        frmMain->SaveButton->SetEnabled(true);
    if (!frmMain->PrintButton->Enabled())
        frmMain->PrintButton->SetEnabled(true);
    frmMain->PasteButton->SetEnabled(Clipboard()->HasFormat(CF_TEXT));
}

void TfrmEdit::FormShow(TObject*)
{
    Editor->Paragraph.SetFirstIndent(5);
    // Cleared after the indent is set, so that closing an untouched window does not ask about
    // saving.
    Editor->SetModified(false);
}

// A missing file is reported and leaves the window as it was. A failed read makes the document
// untitled again and passes the exception on, so a caller has to expect one.
void TfrmEdit::LoadDocument(const AnsiString& Path)
{
    if (!FileExists(Path)) {
        MessageDlg("Sorry, Tarvik cannot open file: " + Path, mtInformation, {mbOK});
        return;
    }
    // The filter chosen in the frame's Open dialog decides the caption: with the first three,
    // "page.asp" is shown as "page"; with any other index the whole file name is shown.
    if (frmMain->OpenFileDialog->FilterIndex >= 1 && frmMain->OpenFileDialog->FilterIndex <= 3)
        SetCaption(ExtractFileName(CutLastFour(Path)));
    else
        SetCaption(ExtractFileName(Path));
    PathName = Path;
    // The cursor belongs to the whole screen, so both the normal way out and the catch block have
    // to set it back.
    Screen->SetCursor(crHourGlass);
    try {
        Editor->Paragraph.SetFirstIndent(5);
        // The identity of the file just read is kept, so that MenuSaveClick can notice a different
        // or changed file later.
        OnDisk = Editor->Lines.LoadFromFile(Path);
    } catch (...) {
        // A file we could not read must not be overwritten by a later Save.
        PathName = kUntitled;
        OnDisk = {};
        SetCaption(kUntitled);
        Screen->SetCursor(crDefault);
        throw;
    }
    Editor->SetSelStart(0);
    // Filling the editor is not the user's edit; FormCloseQuery must not ask about it.
    Editor->SetModified(false);
    Editor->Refresh();
    Screen->SetCursor(crDefault);
    frmMain->StatusBar->Panels(1)->SetText(PathName);
}

void TfrmEdit::FormCloseQuery(TObject* Sender, bool& CanClose)
{
    // CanClose stays as the caller set it when there is nothing to save, and also when the answer
    // is No.
    if (!Editor->Modified())
        return;
    switch (MessageDlg(Format("Save changes to %s?", PathName), mtConfirmation, {mbYes, mbNo, mbCancel})) {
    case mrYes:
        // MenuSaveClick returns no result. The modified flag tells the outcome, since
        // WriteDocument clears it only after SaveToFile has returned.
        MenuSaveClick(Sender);
        // Edits stay unless they were saved: a cancelled Save dialog keeps the window open.
        CanClose = !Editor->Modified();
        break;
    case mrNo:
        break;
    default:
        // Cancel, like any answer other than Yes or No, keeps the window open.
        CanClose = false;
        break;
    }
}

void TfrmEdit::FormClose(TObject*, TCloseAction& Action)
{
    // The form is to be freed, not just hidden.
    Action = caFree;
    // The closing window is still counted, so one means that no other document remains for the
    // frame's buttons to act on.
    if (frmMain->MDIChildCount() == 1) {
        frmMain->SaveButton->SetEnabled(false);
        frmMain->PrintButton->SetEnabled(false);
        frmMain->PasteButton->SetEnabled(false);
        frmMain->CutButton->SetEnabled(false);
        frmMain->CopyButton->SetEnabled(false);
        frmMain->UndoButton->SetEnabled(false);
        frmMain->StatusBar->Panels(0)->SetText("");
        // With no document left, a random quote takes the place of the path.
        frmMain->StatusBar->Panels(1)->SetText(GetQuote(RandomQuoteIndex()));
    }
}

// --- file menu ------------------------------------------------------------------------------

void TfrmEdit::MenuNewClick(TObject* Sender) { frmMain->MenuNewClick(Sender); }

// Like New and Exit, this is passed to the frame, which handles commands that reach beyond this
// document.
void TfrmEdit::MenuOpenClick(TObject* Sender) { frmMain->MenuOpenClick(Sender); }

void TfrmEdit::MenuExitClick(TObject* Sender) { frmMain->MenuExitClick(Sender); }

// Close goes through FormCloseQuery, so unsaved edits are asked about before FormClose runs.
void TfrmEdit::MenuCloseClick(TObject*) { Close(); }

// May return without writing, when the user declines or cancels; the text then stays marked as
// modified.
void TfrmEdit::MenuSaveClick(TObject* Sender)
{
    if (PathName == kUntitled) {
        MenuSaveAsClick(Sender);
        return;
    }
    // Another program may have written the file since, or put another file in its place; one
    // that was deleted is simply made again.
    const FileAtPath found = LookAtPath(PathName);
    // Asks when the path is a link that leads nowhere, or when a file is there whose identity
    // differs from OnDisk. With no file and no such link the condition is false, and the text is
    // written without a question.
    if ((found.Dangling || (found.Identity.Exists && found.Identity != OnDisk)) &&
        MessageDlg(Format("%s has been changed by another program. Save over its changes?", found.Where),
                   mtConfirmation, {mbYes, mbNo, mbCancel}) != mrYes)
        return;
    WriteDocument(found);
}

void TfrmEdit::WriteDocument(const FileAtPath& found)
{
    // The new identity replaces the old one, so the next Save does not take this write for another
    // program's. If SaveToFile throws, OnDisk and the modified flag keep their values and the
    // edits still count as unsaved.
    OnDisk = Editor->Lines.SaveToFile(PathName, &found);
    Editor->SetModified(false);
}

void TfrmEdit::MenuSaveAsClick(TObject*)
{
    SaveFileDialog->FileName = PathName;
    if (!SaveFileDialog->Execute())
        return;
    const AnsiString name = SaveFileDialog->FileName;
    // A name shorter than four bytes is compared whole, because size() - 4 would wrap around to a
    // huge offset.
    const AnsiString ext = name.size() >= 4 ? name.substr(name.size() - 4) : name;
    AnsiString target = name;
    // An extension is added only if the name has none of these three: "page" with the second
    // filter becomes "page.htm", while "page.txt" stays as it is under any filter.
    if (ext != ".asp" && ext != ".htm" && ext != ".txt") {
        switch (SaveFileDialog->FilterIndex) {
        case 1:
            target = name + ".asp";
            break;
        case 2:
            target = name + ".htm";
            break;
        case 3:
            target = name + ".txt";
            break;
        default:
            break;
        }
    }
    // A link is a name taken, also one that leads nowhere: saving would make the file it names.
    const FileAtPath found = LookAtPath(target);
    // The look at the path was taken before this question, so what WriteDocument receives is what
    // the user was asked about, not what may have appeared there since.
    if ((FileExists(target) || IsSymbolicLink(target)) &&
        MessageDlg(Format("OK to overwrite %s", target), mtConfirmation, {mbYes, mbNo, mbCancel}) != mrYes)
        return;
    // Set only after the user has agreed, so that backing out keeps the document tied to its old
    // file, and before WriteDocument, which saves to PathName.
    PathName = target;
    frmMain->StatusBar->Panels(1)->SetText(PathName);
    SetCaption(ExtractFileName(CutLastFour(PathName)));
    WriteDocument(found);
}

void TfrmEdit::MenuPrintClick(TObject*)
{
    if (PrintDialog->Execute())
        Editor->Print(PathName);
}

void TfrmEdit::MenuPrinterSetupClick(TObject*) { PrinterSetupDialog->Execute(); }

// --- edit and character menus ----------------------------------------------------------------

void TfrmEdit::EditMenuClick(TObject*)
{
    // Runs as either menu opens, so the items follow the clipboard and the selection of that
    // moment.
    MenuPaste->SetEnabled(Clipboard()->HasFormat(CF_TEXT));
    PopMenuPaste->SetEnabled(MenuPaste->Enabled());
    const bool s = Editor->SelLength() > 0;
    MenuCut->SetEnabled(s);
    PopMenuCut->SetEnabled(s);
    MenuCopy->SetEnabled(s);
    PopMenuCopy->SetEnabled(s);
    MenuDelete->SetEnabled(s);
}

void TfrmEdit::MenUndoClick(TObject*)
{
    // EditMenuClick does not disable Undo, so the command can arrive with nothing to undo and gets
    // a message instead.
    if (Editor->CanUndo())
        Editor->Undo();
    else
        MessageDlg("Nothing to Undo.", mtInformation, {mbOK});
}

void TfrmEdit::MenuCutClick(TObject*) { Editor->CutToClipboard(); }

void TfrmEdit::MenuCopyClick(TObject*) { Editor->CopyToClipboard(); }

void TfrmEdit::MenuPasteClick(TObject*) { Editor->PasteFromClipboard(); }

void TfrmEdit::MenuDeleteClick(TObject*) { Editor->ClearSelection(); }

void TfrmEdit::MenuSelectAllClick(TObject*) { Editor->SelectAll(); }

void TfrmEdit::MenuWordWrapClick(TObject*)
{
    Editor->SetWordWrap(!Editor->WordWrap());
    // Read after the switch, so the bars fit the new state: wrapped lines need no horizontal bar.
    Editor->SetScrollBars(Editor->WordWrap() ? ssVertical : ssBoth);
    MenuWordWrap->SetChecked(Editor->WordWrap());
}

void TfrmEdit::AlignClick(TObject* Sender)
{
    // Returns before the marks are touched, so that they go on matching the paragraph's alignment.
    if (!Editor->WordWrap()) {
        ShowMessage("You must turn Word wrap on to use Alignment.");
        return;
    }
    MenuLeft->SetChecked(false);
    MenuRight->SetChecked(false);
    MenuCenter->SetChecked(false);
    // The cast holds because only the three alignment items are wired to this handler.
    static_cast<TMenuItem*>(Sender)->SetChecked(true);
    if (MenuLeft->Checked())
        Editor->Paragraph.SetAlignment(taLeftJustify);
    else if (MenuRight->Checked())
        Editor->Paragraph.SetAlignment(taRightJustify);
    else if (MenuCenter->Checked())
        Editor->Paragraph.SetAlignment(taCenter);
}

// --- feedback to the frame -------------------------------------------------------------------

void TfrmEdit::FormActivate(TObject*)
{
    // The status bar is shared and may still show another document's path and position, or a
    // quote.
    frmMain->StatusBar->Panels(1)->SetText(PathName);
    ShowClipboardButtons();
    ShowRowColumn();
}

void TfrmEdit::EditorSelectionChange(TObject*)
{
    ShowClipboardButtons();
    ShowRowColumn();
}

// Entering the editor enables the button without asking CanUndo.
void TfrmEdit::EditorEnter(TObject*) { frmMain->UndoButton->SetEnabled(true); }

// The key and mouse handlers refresh the position only; the clipboard buttons are left to
// EditorSelectionChange.
void TfrmEdit::EditorKeyDown(TObject*) { ShowRowColumn(); }

void TfrmEdit::EditorKeyPress(TObject*) { ShowRowColumn(); }

void TfrmEdit::EditorKeyUp(TObject*) { ShowRowColumn(); }

void TfrmEdit::EditorMouseDown(TObject*) { ShowRowColumn(); }

void TfrmEdit::ShowClipboardButtons()
{
    frmMain->PasteButton->SetEnabled(Clipboard()->HasFormat(CF_TEXT));
    frmMain->CutButton->SetEnabled(Editor->SelLength() > 0);
    frmMain->CopyButton->SetEnabled(Editor->SelLength() > 0);
}

void TfrmEdit::ShowRowColumn()
{
    // The position is not updated while the Replace dialog is open. Replace All moves the
    // selection repeatedly in that time.
    if (ReplaceDialog->Handle() != 0)
        return;
    // Passing -1 asks for the line of the current selection instead of that of a given position.
    const int line = Editor->LineFromChar(-1);
    const int lineStart = Editor->LineIndex(line);
    // Editor positions count bytes, so the column is counted in characters from the start of the
    // line.
    const int col = Editor->CharacterCount(lineStart, Editor->SelStart());
    frmMain->StatusBar->Panels(0)->SetText("Line " + std::to_string(line + 1) + "    Col " + std::to_string(col + 1));
}
