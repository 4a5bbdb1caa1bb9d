#pragma once
#include "platform/Dialogs.h"
#include "platform/FindDialogs.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/RichEdit.h"

class TfrmEdit : public TForm {
public:
    explicit TfrmEdit(TComponent* Owner);

    TMainMenu* MainMenu;
    TMenuItem* FileMenu;
    TMenuItem* MenuNew;
    TMenuItem* MenuOpen;
    TMenuItem* MenuSave;
    TMenuItem* MenuSaveAs;
    TMenuItem* MenuPrint;
    TMenuItem* N2;
    TMenuItem* MenuExit;
    TMenuItem* EditMenu;
    TMenuItem* MenuCut;
    TMenuItem* MenuCopy;
    TMenuItem* MenuPaste;
    TMenuItem* MenuDelete;
    TMenuItem* N3;
    TMenuItem* MenuSelectAll;
    TMenuItem* CharacterMenu;
    TMenuItem* MenuLeft;
    TMenuItem* MenuRight;
    TMenuItem* MenuCenter;
    TMenuItem* N4;
    TMenuItem* MenuWordWrap;
    TRichEdit* Editor;
    TPopupMenu* PopupMenu;
    TMenuItem* PopMenuCut;
    TMenuItem* PopMenuCopy;
    TMenuItem* PopMenuPaste;
    TSaveDialog* SaveFileDialog;
    TMenuItem* MenuPrinterSetup;
    TMenuItem* MenuClose;
    TPrinterSetupDialog* PrinterSetupDialog;
    TPrintDialog* PrintDialog;
    TMenuItem* SearchMenu;
    TMenuItem* MenuFind;
    TMenuItem* MenuReplace;
    TFindDialog* FindDialog;
    TReplaceDialog* ReplaceDialog;
    TMenuItem* MenUndo;
    TMenuItem* N1;

private:
    // The search pass, shared by the two dialogs.
    TTextSnapshot SearchBuffer; // snapshot of the text
    size_t SearchCursor = 0;    // where the next step begins, unless SearchCursorNone
    bool SearchCursorNone = true;
    AnsiString FindPattern;
    AnsiString ReplacePattern;
    size_t LastMatch = 0;

public:
    AnsiString PathName;

private:
    // The file PathName led to when it was last loaded or saved: a Save that finds another
    // file there, or this one changed, asks before writing over it.
    FileIdentity OnDisk;

private:
    bool SearchActive = false;
    bool SearchMatchCase = false;  // of the pass
    bool SnapshotStale = false;    // Replace All let a step run on a text it had changed
    unsigned SearchGeneration = 0; // counts passes and steps begun
    bool ReplaceAllRunning = false;

public:
    void LoadDocument(const AnsiString& Path);
    void ShowRowColumn();
    // Paste while the clipboard holds text, Cut and Copy while something is selected.
    void ShowClipboardButtons();

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void MenuNewClick(TObject* Sender);
    void MenuOpenClick(TObject* Sender);
    void MenuCloseClick(TObject* Sender);
    void MenuSaveClick(TObject* Sender);
    void MenuSaveAsClick(TObject* Sender);
    void MenuPrintClick(TObject* Sender);
    void MenuPrinterSetupClick(TObject* Sender);
    void MenuExitClick(TObject* Sender);
    void EditMenuClick(TObject* Sender);
    void MenUndoClick(TObject* Sender);
    void MenuCutClick(TObject* Sender);
    void MenuCopyClick(TObject* Sender);
    void MenuPasteClick(TObject* Sender);
    void MenuDeleteClick(TObject* Sender);
    void MenuSelectAllClick(TObject* Sender);
    void AlignClick(TObject* Sender);
    void MenuWordWrapClick(TObject* Sender);
    void MenuFindClick(TObject* Sender);
    void MenuReplaceClick(TObject* Sender);
    void FindDialogShow(TObject* Sender);
    void FindDialogClose(TObject* Sender);
    void FindDialogFind(TObject* Sender);
    void ReplaceDialogShow(TObject* Sender);
    void ReplaceDialogClose(TObject* Sender);
    void ReplaceDialogFind(TObject* Sender);
    void ReplaceDialogReplace(TObject* Sender);
    void EditorSelectionChange(TObject* Sender);
    void EditorEnter(TObject* Sender);
    void EditorKeyDown(TObject* Sender);
    void EditorKeyPress(TObject* Sender);
    void EditorKeyUp(TObject* Sender);
    void EditorMouseDown(TObject* Sender);

private:
    void PrepareSearch(TFindDialog* Dialog);
    bool FindNextMatch();
    void ReplaceCurrent();
    // The selection replaced; the next step begins after the replacement.
    void ReplaceSelection();
    // False when the user stopped it by closing the Replace dialog, or the window went away.
    bool ReplaceAllMatches();
    enum class Meanwhile;
    Meanwhile LetInputThrough(const std::weak_ptr<bool>& alive);
    void TakeSnapshot();
    void ShowNotFound();
    // Writes the text to PathName, which the user has agreed to write over as found.
    void WriteDocument(const FileAtPath& found);
};
