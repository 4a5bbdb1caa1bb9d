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
// Replace All writes the text in edits, and looks at the clock between two. An edit of this
// many bytes takes a few milliseconds.
constexpr size_t kPiece = 64 * 1024;

// How many bytes an edit of Replace All may read and write. Each aims at kStepTime: an edit that
// used its bytes grows them while it takes less, and any edit shrinks them while it takes more,
// down to kPiece.
class PieceSize {
public:
    size_t Bytes() const { return bytes_; }
    void Took(std::chrono::steady_clock::duration time, size_t used)
    {
        if (time > kStepTime * 2)
            bytes_ = std::max(bytes_ / 2, kPiece);
        else if (time < kStepTime / 2 && used >= bytes_ / 2)
            bytes_ = std::min(bytes_ * 2, kMost);
    }

private:
    static constexpr auto kStepTime = std::chrono::milliseconds(10);
    // More than any text holds: the editor counts positions in an int.
    static constexpr size_t kMost = size_t(1) << 31;
    size_t bytes_ = kPiece;
};

// The editor's text as Replace All searches it, in a snapshot taken now. It is let go before the
// edit found in it is made, so that the edit keeps no copy of the text.
class SnapshotText : public ReplacedText {
public:
    SnapshotText(const TRichEdit& editor, const AnsiString& pattern, bool matchCase)
        : editor_(editor),
          snapshot_(editor.Snapshot()),
          pattern_(pattern),
          matchCase_(matchCase)
    {
    }
    size_t Find(size_t from) const override { return snapshot_.Find(from, pattern_, matchCase_); }
    std::string Read(size_t from, size_t to) const override { return editor_.GetTextRange(int(from), int(to)); }

private:
    const TRichEdit& editor_;
    const TTextSnapshot snapshot_;
    const AnsiString& pattern_;
    const bool matchCase_;
};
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

// Every match replaced, as replacing match after match and searching anew after each would, in
// edits that are undone as one. Before each edit past the slice, input is let through with the
// next match selected and not replaced.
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
    PieceSize edits;
    ReplaceAllPass pass(FindPattern.size(), ReplacePattern);
    pass.Start(SnapshotText(*Editor, FindPattern, SearchMatchCase), SearchCursorNone ? AnsiString::npos : SearchCursor);
    // After the last replacement, once there is one.
    size_t caret = AnsiString::npos;
    Meanwhile meanwhile = Meanwhile::Nothing;
    while (!pass.Done()) {
        if (clock.Over()) {
            LastMatch = pass.NextMatch();
            Editor->SetSelStart(int(LastMatch));
            Editor->SetSelLength(int(FindPattern.size()));
            SearchCursor = LastMatch + 1;
            SearchCursorNone = false;
            SearchActive = true;
            meanwhile = LetInputThrough(alive);
            clock.Restart();
            if (meanwhile == Meanwhile::Gone || meanwhile == Meanwhile::Stopped)
                break;
            if (meanwhile == Meanwhile::Changed) {
                // The user edited or searched meanwhile: replace what is selected now, as a
                // single replacement would, and go on after it.
                Editor->EndEditGroup();
                ReplaceSelection();
                Editor->BeginEditGroup();
                caret = AnsiString::npos;
                pass.Start(SnapshotText(*Editor, FindPattern, SearchMatchCase),
                           SearchCursorNone ? AnsiString::npos : SearchCursor);
                continue;
            }
        }
        // After input was let through, one edit at least before the clock is read again.
        const auto start = std::chrono::steady_clock::now();
        const ReplaceEdit edit = pass.Next(SnapshotText(*Editor, FindPattern, SearchMatchCase), edits.Bytes());
        Editor->ReplaceRange(int(edit.from), int(edit.to), edit.text);
        edits.Took(std::chrono::steady_clock::now() - start, edit.to - edit.from + edit.text.size());
        caret = edit.from + edit.text.size();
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
