// The big commands on one large document, each in a process of its own (--command NAME): the
// peak memory of the one command, and the first key after a Find Next.
//
// The peak is the process's VmHWM after the command, its high-water mark set back to the
// resident size just before it (/proc/self/clear_refs), less the memory the program had before
// the document came in: the empty window's, and for a paste the clipboard's copy of the text
// too, which another program would hold.
#include "bench.h"

#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "journal/Journal.h"
#include "platform/Application.h"
#include "platform/Modal.h"
#include "testsupport/Widgets.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace bench {
namespace {

constexpr double kCommandRatio = 2;
constexpr double kFirstKeyMs = 2;
const char* const kRecoverQuestion =
    "Tarvik ended before the changes to an untitled document were saved. Recover them?";

void Print(const Row& row)
{
    std::printf("%s\n", Serialize(row).c_str());
    std::fflush(stdout);
}

void Warn(const std::string& text)
{
    std::printf("NOTE\t%s\n", text.c_str());
    std::fflush(stdout);
}

// Answers the expected messages with their default button; any other is a note.
class Answers : public TModalSeam {
public:
    int Message(const TMessageRequest& request) override
    {
        if (request.Text == kRecoverQuestion || request.Text.rfind("Tarvik has finished", 0) == 0)
            return request.DefaultButton;
        Warn("unexpected message box: " + request.Text);
        return request.EscapeButton;
    }
    bool FileDialog(TFileDialogRequest&) override { return Unexpected("file dialog"), false; }
    bool PrintDialog(TPrintDialogKind) override { return Unexpected("print dialog"), false; }
    int ShowModal(TForm&) override { return Unexpected("modal form"), mrCancel; }

private:
    static void Unexpected(const char* what) { Warn(std::string("unexpected ") + what); }
};

void Drain()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The high-water mark starts again from what is resident now.
void ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

struct Command {
    TfrmEdit* edit = nullptr;
    std::string path;
    long baselineKb = 0;

    TfrmEdit* NewWindow()
    {
        frmMain->MenuNewClick(nullptr);
        edit = frmMain->ActiveDocument();
        Drain();
        return edit;
    }
    void Load()
    {
        NewWindow()->LoadDocument(path);
        Drain();
    }
    // The text in the clipboard from a window that then lets go of it, and a new empty window.
    void CopyFromAnotherWindow()
    {
        Load();
        edit->MenuSelectAllClick(nullptr);
        edit->MenuCopyClick(nullptr);
        const std::string empty = path + ".empty";
        std::ofstream{empty};
        edit->Editor->Lines.LoadFromFile(empty);
        std::remove(empty.c_str());
        NewWindow();
        baselineKb = ProcStatusKb("VmRSS");
    }
    void ReplaceAll()
    {
        TReplaceDialog* dialog = edit->ReplaceDialog;
        dialog->Execute();
        dialog->SetFindText(std::string(1, kReplaceChar));
        dialog->SetReplaceText(kReplaceWith);
        dialog->SetOptions(frDown);
        Drain();
        dialog->Press("ReplaceAll");
        dialog->CloseDialog();
        Drain();
    }
    // Runs the command with the peak set back, and reports the peak above the baseline.
    void Measure(const std::string& name, const std::function<void()>& run) const
    {
        Drain();
        // What the journal still writes of the commands before is theirs.
        FlushJournals();
        ResetPeak();
        run();
        Drain();
        FlushJournals();
        Print({"peak memory, " + name, double(ProcStatusKb("VmHWM") - baselineKb) / 1024.0, "MB", kFloorFileSize,
               Goal::MaxRatio, kCommandRatio});
    }
    double Key()
    {
        QWidget* editor = widgets::EditorOf(*edit->Editor);
        const auto start = Clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QCoreApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
        QCoreApplication::sendEvent(editor, &release);
        widgets::EditorSurfaceOf(*edit->Editor)->repaint();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return MsSince(start);
    }
};

void SelectAllDelete(Command& c)
{
    c.Load();
    c.edit->MenuSelectAllClick(nullptr);
    c.Measure("Select all + Delete", [&] { c.edit->MenuDeleteClick(nullptr); });
}

void UndoDelete(Command& c)
{
    c.Load();
    c.edit->MenuSelectAllClick(nullptr);
    c.edit->MenuDeleteClick(nullptr);
    c.Measure("Undo of Select all + Del", [&] { c.edit->MenUndoClick(nullptr); });
}

void Paste(Command& c)
{
    c.CopyFromAnotherWindow();
    c.Measure("Paste", [&] { c.edit->MenuPasteClick(nullptr); });
}

void UndoPaste(Command& c)
{
    c.CopyFromAnotherWindow();
    c.edit->MenuPasteClick(nullptr);
    c.Measure("Undo of Paste", [&] { c.edit->MenUndoClick(nullptr); });
}

void ReplaceAll(Command& c)
{
    c.Load();
    c.Measure("Replace All, 1M x 1 -> 2", [&] { c.ReplaceAll(); });
}

void UndoReplaceAll(Command& c)
{
    c.Load();
    c.ReplaceAll();
    c.Measure("Undo of Replace All", [&] { c.edit->MenUndoClick(nullptr); });
}

// The journal of a pasted document left behind, for the next process to recover.
void LeaveJournal(Command& c)
{
    c.CopyFromAnotherWindow();
    c.edit->MenuPasteClick(nullptr);
    Drain();
}

void FindNext(Command& c)
{
    TFindDialog* dialog = c.edit->FindDialog;
    dialog->Execute();
    dialog->SetFindText(std::string(1, kReplaceChar));
    dialog->SetOptions(frDown);
    Drain();
    dialog->Press("FindNext");
    dialog->CloseDialog();
    Drain();
}

// The first pass and a key move the gap to the matches, which the first key after a load pays
// for once; the key after the second pass (shown again, so it takes a new snapshot) is timed.
void FirstKeyAfterFindNext(Command& c)
{
    c.Load();
    FindNext(c);
    c.Key();
    FindNext(c);
    const int length = c.edit->Editor->GetTextLen();
    const double first = c.Key();
    const double second = c.Key();
    Print({"first key after Find Next + paint", first, "ms", "", Goal::MaxValue, kFirstKeyMs});
    Print({"  the key after it + paint", second, "ms", "", Goal::None, 0});
    // The first replaces the match, which is selected.
    if (c.edit->Editor->GetTextLen() != length + 1)
        Warn("two keys after Find Next made the text " + std::to_string(c.edit->Editor->GetTextLen() - length) +
             " characters longer");
}

const std::map<std::string, std::function<void(Command&)>> kCommands = {
    {"delete", SelectAllDelete},
    {"undo-delete", UndoDelete},
    {"paste", Paste},
    {"undo-paste", UndoPaste},
    {"replace-all", ReplaceAll},
    {"undo-replace-all", UndoReplaceAll},
    {"leave-journal", LeaveJournal},
    {"key-after-find", FirstKeyAfterFindNext},
};

} // namespace

std::vector<std::string> CommandNames()
{
    std::vector<std::string> names;
    for (const auto& [name, run] : kCommands)
        names.push_back(name);
    return names;
}

int RunCommand(const std::string& name, const std::string& path, const std::string& state, char* argv0)
{
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    char* args[] = {argv0, nullptr};
    if (!Application->Initialize(1, args))
        return 1;
    Answers answers;
    SetModalSeam(&answers);
    Application->CreateForm(frmMain);
    Application->SetTitle("Tarvik");
    Command c;
    c.path = path;
    if (name == "recover") {
        // Asked as soon as the frame is shown: the baseline is the frame's before it.
        frmMain->Show();
        c.baselineKb = ProcStatusKb("VmHWM");
        c.Measure("recovery of a journal", [] { Drain(); });
        // The pasted document, whole.
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        const TfrmEdit* recovered = frmMain->ActiveDocument();
        if (!recovered || error || recovered->Editor->GetTextLen() != int(size))
            Warn("the recovered text is not the pasted document");
    } else if (const auto command = kCommands.find(name); command != kCommands.end()) {
        frmMain->Show();
        Drain();
        c.baselineKb = ProcStatusKb("VmHWM");
        try {
            command->second(c);
        } catch (const std::exception& error) {
            Warn(name + ": " + error.what());
        }
    } else {
        Warn("no command " + name);
    }
    SetModalSeam(nullptr);
    std::fflush(stdout);
    FlushJournals();
    std::_Exit(0);
}

} // namespace bench
