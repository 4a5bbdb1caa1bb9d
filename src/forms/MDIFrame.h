/*
 * Declares the frame window that holds the document windows, with its controls as public members
 * and one handler for each command. The constructor creates the controls and ties them to the
 * handlers; the button handlers reach the current document through ActiveDocument.
 */
#pragma once
#include "platform/Bars.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

// Declared only by name, since pointers are all this header needs; code that uses the document's
// members includes its own header.
class TfrmEdit;

class TfrmMain : public TForm {
public:
    explicit TfrmMain(TComponent* Owner);

    // The constructor sets each of these control pointers, so they can be used without a null test
    // once it has finished.
    TMainMenu* MainMenu;
    TMenuItem* FileMenu;
    TMenuItem* MenuNew;
    TMenuItem* MenuOpen;
    TMenuItem* N1;
    TMenuItem* MenuExit;
    // Hides the member of the same name in TForm, which has to be written TForm::WindowMenu to be
    // reached.
    TMenuItem* WindowMenu;
    TMenuItem* MenuTile;
    TMenuItem* MenuCascade;
    TMenuItem* MenuArrangeIcons;
    TOpenDialog* OpenFileDialog;
    TMenuItem* HelpMenu;
    TMenuItem* MenuAbout;
    TToolBar* ToolBar;
    TImageList* ToolBarImages;
    TToolButton* NewButton;
    TToolButton* OpenButton;
    TToolButton* SaveButton;
    TToolButton* PrintButton;
    TToolButton* CutButton;
    TToolButton* CopyButton;
    TToolButton* PasteButton;
    TStatusBar* StatusBar;
    TToolButton* UndoButton;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void MenuNewClick(TObject* Sender);
    void MenuOpenClick(TObject* Sender);
    void MenuExitClick(TObject* Sender);
    void MenuTileClick(TObject* Sender);
    void MenuCascadeClick(TObject* Sender);
    void MenuArrangeIconsClick(TObject* Sender);
    void MenuAboutClick(TObject* Sender);
    void NewButtonClick(TObject* Sender);
    void OpenButtonClick(TObject* Sender);
    void SaveButtonClick(TObject* Sender);
    void PrintButtonClick(TObject* Sender);
    void CutButtonClick(TObject* Sender);
    void CopyButtonClick(TObject* Sender);
    void PasteButtonClick(TObject* Sender);
    void UndoButtonClick(TObject* Sender);
    void WMDropFiles(const std::vector<AnsiString>& Files);

    // The active document window; nullptr when there is none.
    TfrmEdit* ActiveDocument() const;

private:
    // Offers, one by one, the unsaved edits that ended Tarvik processes left behind.
    void RecoverUnsavedWork();
};

extern TfrmMain* frmMain;
