#pragma once
#include "platform/Component.h"

#include <memory>
#include <vector>

class TMainMenu;
class TMenuItem;
class TPopupMenu;
struct TFormHost;

enum TFormStyle { fsNormal, fsMDIForm, fsMDIChild };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormIcon { fiNone, fiFrame, fiDocument };
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TDropFilesEvent = std::function<void(const std::vector<AnsiString>& Items)>;

class TForm : public TComponent {
public:
    TForm(TComponent* owner, TFormStyle style);
    ~TForm() override;

    // Runs OnCreate; an MDI child then shows itself and becomes the active one.
    void AfterConstruction();

    AnsiString Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    void SetIcon(TFormIcon icon);
    // A fixed dialog frame of this client size, centred on the screen.
    void SetDialogClientSize(int width, int height);

    TMainMenu* Menu = nullptr;
    TMenuItem* WindowMenu = nullptr; // the frame's menu that lists the document windows
    TPopupMenu* PopupMenu = nullptr;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnActivate;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;

    void Show();
    // Asks the close query, then closes.
    void Close();
    // Destroys the form once control is back in the event loop.
    void Release();
    int ShowModal();
    void SetModalResult(int result);
    int ModalResult() const { return modalResult_; }
    void SetFocus();
    bool Released() const { return released_; }
    // Expires when the form is destroyed: for code that lets other handlers run meanwhile.
    std::weak_ptr<bool> AliveToken() const;

    // The MDI frame's side.
    TForm* ActiveMDIChild() const;
    int MDIChildCount() const;
    std::vector<TForm*> MDIChildren() const;
    void Tile();
    void Cascade();
    void ArrangeIcons();
    // Files dropped from a file manager: URLs, local files as paths.
    void DragAcceptFiles(bool accept);
    TDropFilesEvent OnDropFiles;

    // The platform's side of the form.
    TFormHost& Host() const { return *host_; }
    TFormStyle Style() const { return style_; }
    // The close query of this form (and, for the frame, of every document window first).
    bool CloseQuery();
    // A key pressed in the form: true when a menu item has it as its shortcut. The item's menu
    // is raised first (it may enable or disable the item), then the item runs if enabled.
    bool DispatchShortCut(int keyCombination);

private:
    friend struct TFormHost;
    void ShowChild();

    TFormStyle style_;
    AnsiString caption_;
    std::unique_ptr<TFormHost> host_;
    bool shown_ = false;
    bool released_ = false;
    int modalResult_ = mrNone;
};

// Creates a form with its owner: the form's description is built, OnCreate runs, and an MDI
// child shows itself and becomes active, all before this returns.
template <class T>
T* CreateForm(TComponent* owner)
{
    T* form = new T(owner);
    form->AfterConstruction();
    return form;
}
