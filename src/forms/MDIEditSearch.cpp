// Find and replace of the document window.
#include "forms/MDIEdit.h"

#include "forms/MDIFrame.h"
#include "modules/SearchText.h"
#include "platform/Application.h"
#include "platform/YieldClock.h"

#include <algorithm>
#include <chrono>

namespace {
// The pattern and the replacement are cut to this many bytes.
constexpr size_t kMaxPattern = 255;
// Replace All reads, searches and writes the text in pieces, and looks at the clock between
// two. A piece of this many bytes takes a few milliseconds.
constexpr size_t kPiece = 64 * 1024;

// How many bytes Replace All reads or writes at a time. Each read or write aims at kStepTime: a
// piece grows while they take less and shrinks while they take more, down to kPiece. One that
// takes longer even at kPiece is the editor's cost per call (a long line measured or laid out
// again), which fewer, larger pieces spread.
class PieceSize {
public:
    size_t Bytes() const { return bytes_; }
    void Took(std::chrono::steady_clock::duration time)
    {
        if (perCall_) {
            Grow(64);
        } else if (time < kStepTime / 2) {
            Grow(2);
        } else if (time > kStepTime * 2) {
            perCall_ = bytes_ == kPiece;
            if (perCall_)
                Grow(64);
            else
                bytes_ /= 2;
        }
    }

private:
    static constexpr auto kStepTime = std::chrono::milliseconds(10);
    // More than any text holds: the editor counts positions in an int.
    static constexpr size_t kMost = size_t(1) << 31;
    void Grow(size_t times) { bytes_ = std::min(bytes_ * times, kMost); }
    size_t bytes_ = kPiece;
    bool perCall_ = false;
};

// Runs a read or write of the editor and tells the piece size how long it took.
template <class Step>
void Timed(PieceSize& size, Step&& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    size.Took(std::chrono::steady_clock::now() - start);
}
} // namespace

void TfrmEdit::MenuFindClick(TObject*) { FindDialog->Execute(); }

void TfrmEdit::MenuReplaceClick(TObject*) { ReplaceDialog->Execute(); }

void TfrmEdit::FindDialogShow(TObject*) { SearchActive = false; }
void TfrmEdit::FindDialogClose(TObject*) { SearchActive = false; }
void TfrmEdit::ReplaceDialogShow(TObject*) { SearchActive = false; }
void TfrmEdit::ReplaceDialogClose(TObject*) { SearchActive = false; }

void TfrmEdit::TakeSnapshot()
{
    SearchBuffer = Editor->Snapshot();
    SnapshotStale = false;
}

void TfrmEdit::PrepareSearch(TFindDialog* Dialog)
{
    ++SearchGeneration;
    SearchMatchCase = (Dialog->Options() & frMatchCase) != 0;
    // Taken by the first step: nothing can change the text before it within a command. The old
    // one is not read again: let go, so that no edit keeps a copy of it.
    SnapshotStale = true;
    SearchBuffer = {};
    SearchCursor = 0;
    SearchCursorNone = false;
    // A pattern holding a character that the text cannot hold finds nothing, as an empty one.
    FindPattern = Dialog->FindTextHasBytes() ? AsDocumentText(Dialog->FindText(), kMaxPattern) : AnsiString();
    if (!SearchMatchCase)
        UpperCaseAZ(FindPattern);
}

bool TfrmEdit::FindNextMatch()
{
    ++SearchGeneration;
    if (SnapshotStale && !SearchCursorNone)
        TakeSnapshot();
    // A resume position beyond the snapshot (the text was shortened meanwhile) finds nothing.
    const size_t at =
        SearchCursorNone ? AnsiString::npos : SearchBuffer.Find(SearchCursor, FindPattern, SearchMatchCase);
    if (at == AnsiString::npos) {
        SearchCursorNone = true;
        SearchActive = false;
        return false;
    }
    Editor->SetFocus();
    Editor->SetSelStart(int(at));
    Editor->SetSelLength(int(FindPattern.size()));
    LastMatch = at;
    SearchCursor = at + 1;
    SearchActive = true;
    frmMain->SetFocus();
    Editor->ScrollCaret();
    return true;
}

void TfrmEdit::FindDialogFind(TObject*)
{
    if (!SearchActive)
        PrepareSearch(FindDialog);
    if (!FindNextMatch()) {
        MessageDlg("Tarvik has finished searching your document.", mtInformation, {mbOK});
        PrepareSearch(FindDialog);
    }
}

void TfrmEdit::ShowNotFound() { MessageDlg("\"" + ReplaceDialog->FindText() + "\" not found", mtInformation, {mbOK}); }

void TfrmEdit::ReplaceDialogFind(TObject*)
{
    if (!SearchActive)
        PrepareSearch(ReplaceDialog);
    if (!FindNextMatch())
        ShowNotFound();
}

void TfrmEdit::ReplaceSelection()
{
    Editor->SetSelTextBuf(ReplacePattern);
    SearchCursor = LastMatch + ReplacePattern.size();
}

void TfrmEdit::ReplaceCurrent()
{
    // Replaced right after: let go first, so that the edit keeps no copy of it.
    SearchBuffer = {};
    ReplaceSelection();
    TakeSnapshot();
    SearchCursorNone = SearchCursor > SearchBuffer.Length();
}

void TfrmEdit::ReplaceDialogReplace(TObject*)
{
    // A second Replace while Replace All lets input through would share its fields.
    if (ReplaceAllRunning)
        return;
    PrepareSearch(ReplaceDialog);
    ReplacePattern = AsDocumentText(ReplaceDialog->ReplaceText(), kMaxPattern);
    if (ReplaceDialog->Options() & frReplaceAll) {
        if (!ReplaceAllMatches())
            return;
    } else if (SearchActive) {
        ReplaceCurrent();
    } else if (FindNextMatch()) {
        ReplaceCurrent();
    } else {
        ShowNotFound();
    }
    ReplacePattern.clear();
    if (!FindNextMatch())
        MessageDlg("Tarvik has finished Searching your document.", mtInformation, {mbOK});
}

// What happened while Replace All let input through.
enum class TfrmEdit::Meanwhile { Nothing, Changed, Stopped, Gone };

TfrmEdit::Meanwhile TfrmEdit::LetInputThrough(const std::weak_ptr<bool>& alive)
{
    const int revision = Editor->Revision();
    const unsigned generation = SearchGeneration;
    Application->ProcessMessages();
    // The window may be gone: touch nothing of it before asking.
    if (alive.expired())
        return Meanwhile::Gone;
    if (Released() || ReplaceDialog->Handle() == 0)
        return Meanwhile::Stopped;
    if (Editor->Revision() != revision || SearchGeneration != generation)
        return Meanwhile::Changed;
    return Meanwhile::Nothing;
}

TfrmEdit::Meanwhile TfrmEdit::ReadText(AnsiString& text, TInputSliceClock& clock, const std::weak_ptr<bool>& alive)
{
    text.clear();
    PieceSize reads;
    while (text.size() < size_t(Editor->GetTextLen())) {
        const size_t end = std::min(size_t(Editor->GetTextLen()), text.size() + reads.Bytes());
        Timed(reads, [&] { text += Editor->GetTextRange(int(text.size()), int(end)); });
        if (text.size() == size_t(Editor->GetTextLen()) || !clock.Over())
            continue;
        const Meanwhile meanwhile = LetInputThrough(alive);
        if (meanwhile == Meanwhile::Gone || meanwhile == Meanwhile::Stopped)
            return meanwhile;
        clock.Restart();
        // A copy must be of one text: start again.
        if (meanwhile == Meanwhile::Changed)
            text.clear();
    }
    return Meanwhile::Nothing;
}

// Every match replaced over one snapshot, as replacing match after match and searching anew
// after each would, in a few large edits that are undone as one. Input is let through between
// two pieces of reading, searching and writing, with the next match selected and not replaced.
bool TfrmEdit::ReplaceAllMatches()
{
    const std::weak_ptr<bool> alive = AliveToken();
    ReplaceAllRunning = true;
    Editor->Lines.BeginUpdate();
    Screen->SetCursor(crHourGlass);
    Editor->BeginEditGroup();
    // Replace All changes the text under the snapshot: a step let through takes a fresh one.
    SnapshotStale = true;
    TInputSliceClock clock;
    PieceSize writes;
    // After the last replacement, once there is one.
    size_t caret = AnsiString::npos;
    Meanwhile meanwhile = Meanwhile::Changed;
    while (meanwhile == Meanwhile::Changed) {
        AnsiString text;
        meanwhile = ReadText(text, clock, alive);
        if (meanwhile != Meanwhile::Nothing)
            break;
        ReplaceAllPass pass(std::move(text), SearchMatchCase, FindPattern, ReplacePattern,
                            SearchCursorNone ? AnsiString::npos : SearchCursor);
        while (!pass.Done() && meanwhile == Meanwhile::Nothing) {
            const long long shift = pass.Shift();
            const ReplaceEdit edit = pass.Next(writes.Bytes());
            Timed(writes, [&] { Editor->ReplaceRange(int(edit.from + shift), int(edit.to + shift), edit.text); });
            caret = size_t((long long)edit.to + pass.Shift());
            if (pass.Done() || !clock.Over())
                continue;
            LastMatch = size_t((long long)pass.NextMatch() + pass.Shift());
            Editor->SetSelStart(int(LastMatch));
            Editor->SetSelLength(int(FindPattern.size()));
            SearchCursor = LastMatch + 1;
            SearchCursorNone = false;
            SearchActive = true;
            meanwhile = LetInputThrough(alive);
            if (meanwhile == Meanwhile::Changed) {
                // The user edited or searched meanwhile: replace what is selected now, as a
                // single replacement would, and go on from a fresh snapshot.
                Editor->EndEditGroup();
                ReplaceSelection();
                Editor->BeginEditGroup();
                caret = AnsiString::npos;
            }
            clock.Restart();
        }
    }
    if (meanwhile == Meanwhile::Gone) {
        // Only the cursor is ours.
        Screen->SetCursor(crDefault);
        return false;
    }
    const bool stopped = meanwhile == Meanwhile::Stopped;
    if (!stopped) {
        if (caret != AnsiString::npos)
            Editor->SetSelStart(int(caret));
        SearchCursorNone = true;
        SearchActive = false;
    }
    Editor->EndEditGroup();
    Editor->Lines.EndUpdate();
    if (stopped)
        Editor->Refresh();
    Screen->SetCursor(crDefault);
    ReplaceAllRunning = false;
    if (stopped)
        ReplacePattern.clear();
    return !stopped;
}
