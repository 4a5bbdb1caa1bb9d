#pragma once
#include "platform/Dialogs.h"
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
    TMenuItem* MenUndo;
    TMenuItem* N1;

    AnsiString PathName;

    void LoadDocument(const AnsiString& Path);
    void ShowRowColumn();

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
    void EditorSelectionChange(TObject* Sender);
    void EditorEnter(TObject* Sender);
    void EditorKeyDown(TObject* Sender);
    void EditorKeyPress(TObject* Sender);
    void EditorKeyUp(TObject* Sender);
    void EditorMouseDown(TObject* Sender);

private:
    // The Replace dialog's window is open (panel 0 then keeps its text).
    bool ReplaceDialogOpen() const;
};
