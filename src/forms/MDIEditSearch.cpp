// Find and replace of the document window.
#include "forms/MDIEdit.h"

#include "forms/MDIFrame.h"
#include "modules/SearchText.h"
#include "platform/Application.h"
#include "platform/YieldClock.h"

#include <chrono>

namespace {
// Replace All lets pending input through at least this often.
constexpr auto kYieldInterval = std::chrono::milliseconds(50);
} // namespace

void TfrmEdit::MenuFindClick(TObject*) { FindDialog->Execute(); }

void TfrmEdit::MenuReplaceClick(TObject*) { ReplaceDialog->Execute(); }

void TfrmEdit::FindDialogShow(TObject*) { SearchActive = false; }
void TfrmEdit::FindDialogClose(TObject*) { SearchActive = false; }
void TfrmEdit::ReplaceDialogShow(TObject*) { SearchActive = false; }
void TfrmEdit::ReplaceDialogClose(TObject*) { SearchActive = false; }

void TfrmEdit::TakeSnapshot()
{
    SearchBuffer = Editor->GetTextBuf();
    if (!SearchMatchCase)
        UpperCaseAZ(SearchBuffer);
    SnapshotStale = false;
}

void TfrmEdit::PrepareSearch(TFindDialog* Dialog)
{
    ++SearchGeneration;
    SearchMatchCase = (Dialog->Options() & frMatchCase) != 0;
    // Taken by the first step: nothing can change the text before it within a command.
    SnapshotStale = true;
    SearchCursor = 0;
    SearchCursorNone = false;
    FindPattern = Dialog->FindText().substr(0, 255);
    if (!SearchMatchCase)
        UpperCaseAZ(FindPattern);
}

bool TfrmEdit::FindNextMatch()
{
    ++SearchGeneration;
    if (SnapshotStale && !SearchCursorNone)
        TakeSnapshot();
    // A resume position beyond the snapshot (the text was shortened meanwhile) finds nothing.
    const size_t at = SearchCursorNone ? AnsiString::npos : FindFrom(SearchBuffer, SearchCursor, FindPattern);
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

void TfrmEdit::ReplaceCurrent()
{
    Editor->SetSelTextBuf(ReplacePattern);
    TakeSnapshot();
    SearchCursor = LastMatch + ReplacePattern.size();
    SearchCursorNone = SearchCursor > SearchBuffer.size();
}

void TfrmEdit::ReplaceDialogReplace(TObject*)
{
    // A second Replace while Replace All lets input through would share its fields.
    if (ReplaceAllRunning)
        return;
    PrepareSearch(ReplaceDialog);
    ReplacePattern = ReplaceDialog->ReplaceText().substr(0, 255);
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

// Every match replaced in one pass over one snapshot: the text is rebuilt piece by piece and
// handed to the editor in a few large edits, one undo step in all. The results are those of
// replacing match after match and searching anew after each.
bool TfrmEdit::ReplaceAllMatches()
{
    using Clock = YieldClock;
    const std::weak_ptr<bool> alive = AliveToken();
    ReplaceAllRunning = true;
    Editor->Lines.BeginUpdate();
    Screen->SetCursor(crHourGlass);
    Editor->BeginEditGroup();

    AnsiString plain = Editor->GetTextBuf();
    AnsiString search = plain;
    if (!SearchMatchCase)
        UpperCaseAZ(search);
    SnapshotStale = true;
    size_t cursor = SearchCursor;
    // The editor holds plain[0, pendingFrom) with its replacements made, shifted by delta.
    long long delta = 0;
    size_t pendingFrom = 0;
    size_t copied = 0;
    AnsiString pending;
    auto flush = [&] {
        if (copied == pendingFrom)
            return;
        Editor->ReplaceRange(int(pendingFrom + delta), int(copied + delta), pending);
        delta += (long long)pending.size() - (long long)(copied - pendingFrom);
        pending.clear();
        pendingFrom = copied;
    };
    auto lastYield = Clock::now();
    unsigned sinceClock = 0;
    bool stopped = false;
    for (;;) {
        const size_t at = FindFrom(search, cursor, FindPattern);
        if (at == AnsiString::npos)
            break;
        // The clock is read every few hundred matches: reading it costs more than a match.
        if (++sinceClock >= 256 && (sinceClock = 0, Clock::now() - lastYield >= kYieldInterval)) {
            flush();
            pendingFrom = copied = at;
            LastMatch = size_t((long long)at + delta);
            Editor->SetSelStart(int(LastMatch));
            Editor->SetSelLength(int(FindPattern.size()));
            SearchCursor = LastMatch + 1;
            SearchCursorNone = false;
            SearchActive = true;
            const int revision = Editor->Revision();
            const unsigned generation = SearchGeneration;
            Application->ProcessMessages();
            if (alive.expired()) {
                // The window went away meanwhile: touch nothing of it, only the cursor is ours.
                Screen->SetCursor(crDefault);
                return false;
            }
            if (Released() || ReplaceDialog->Handle() == 0) {
                stopped = true;
                break;
            }
            if (Editor->Revision() != revision || SearchGeneration != generation) {
                // The user edited or searched meanwhile: replace what is selected now, as a
                // single replacement would, and go on from a fresh snapshot.
                Editor->EndEditGroup();
                ReplaceCurrent();
                Editor->BeginEditGroup();
                plain = Editor->GetTextBuf();
                search = std::move(SearchBuffer);
                SnapshotStale = true;
                cursor = SearchCursor;
                delta = 0;
                pendingFrom = copied = cursor;
                lastYield = Clock::now();
                if (SearchCursorNone)
                    break;
                continue;
            }
            lastYield = Clock::now();
        }
        if (copied == pendingFrom)
            pendingFrom = copied = at;
        pending.append(plain, copied, at - copied);
        pending += ReplacePattern;
        copied = at + FindPattern.size();
        cursor = copied;
    }
    if (!stopped) {
        flush();
        if (copied > 0 || delta != 0)
            Editor->SetSelStart(int((long long)copied + delta));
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
