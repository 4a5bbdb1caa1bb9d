#pragma once
#include "platform/Types.h"

#include <memory>
#include <vector>

class TForm;
class TComponent;

enum TCursor { crDefault, crArrow, crHourGlass };

class TApplication {
public:
    // Keeps every argument for ParamStr: Qt is given none of them.
    // Returns false, having said why on stderr, when there is no display to show windows on.
    bool Initialize(int argc, char** argv);

    template <class T>
    void CreateForm(T*& reference)
    {
        reference = new T(nullptr);
        mainForm_ = reference;
        reference->AfterConstruction();
    }

    void SetTitle(const AnsiString& title);
    AnsiString Title() const { return title_; }

    // Shows the main form, then dispatches events until it has closed.
    void Run();
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return terminated_; }

    int ParamCount() const { return int(args_.size()) - 1; }
    AnsiString ParamStr(int index) const;
    // Tests set the arguments that a start would have had.
    void SetArguments(std::vector<AnsiString> args) { args_ = std::move(args); }
    // For the tests' program fixture only: the state before a start (not terminated, no main
    // form, no arguments, no title), so that each test runs alone and in any order. Every form
    // must be gone.
    void ResetRunState();

    // The error box: caption = title, error icon, one OK.
    void ShowException(const std::exception& error);

private:
    AnsiString title_;
    std::vector<AnsiString> args_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

extern TApplication* Application;

class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

private:
    TCursor cursor_ = crDefault;
};

extern TScreen* Screen;

// Runs a handler the way every event does: whatever it throws ends the command and is shown in
// the error box. Returns false when the handler threw.
bool RunHandler(const std::function<void()>& handler);
inline bool RunHandler(const TNotifyEvent& event, TObject* sender)
{
    if (!event)
        return true;
    return RunHandler([&] { event(sender); });
}
