// The unsaved edits that ended Tarvik processes left behind, offered back at start.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "journal/Journal.h"

namespace {

// Serves both a journal found damaged when it was read and one whose replay failed. Marking it as
// reported keeps the same message from coming back at the next start, while the file itself stays.
void TellDamaged(LeftJournal& left)
{
    MessageDlg(Format("Sorry, Tarvik cannot recover the unsaved changes kept in %s: they are damaged. The file is "
                      "left as it is.",
                      left.File()),
               mtInformation, {mbOK});
    left.SetReported();
}

// Yes recovers into a new window (the document's own when its file is as it was), No
// discards, Cancel leaves it to be asked again at the next start.
void Offer(TfrmMain& frame, LeftJournal& left, const AnsiString& question)
{
    switch (MessageDlg(question, mtConfirmation, {mbYes, mbNo, mbCancel})) {
    case mrYes: {
        // Created outside the try block because the handler below has to reach it to take the
        // window away again.
        TfrmEdit* child = CreateForm<TfrmEdit>(&frame);
        try {
            // Loads the file only when it is still as the edits expect. For a changed or absent
            // file the window stays untitled, and an untitled document has no file to load.
            if (left.WhatKind() == LeftJournal::Recoverable && left.FromFile())
                child->LoadDocument(left.Document());
            child->Editor->Replay(left);
        } catch (const std::exception&) {
            // A journal that cannot be made again does not hold up the others.
            child->Editor->SetModified(false);
            // The window holds at best part of the edits, so it is taken away and not left to pass
            // for a recovered document.
            child->Release();
            TellDamaged(left);
        }
        break;
    }
    case mrNo:
        // Only an explicit No removes the journal; the default branch neither removes nor marks
        // it, which is why it is found again.
        left.Discard();
        break;
    default:
        break;
    }
}

} // namespace

void TfrmMain::RecoverUnsavedWork()
{
    // The list stays alive for the whole loop, and with it the locks on the journals. Entries are
    // taken by reference because they cannot be copied and because the calls below change them.
    for (LeftJournal& left : FindLeftJournals()) {
        // The path has a meaning only for a journal made from a file, so an untitled one gets a
        // description in its place.
        const AnsiString document = left.FromFile() ? left.Document() : AnsiString("an untitled document");
        switch (left.WhatKind()) {
        case LeftJournal::Recoverable:
            Offer(*this, left, Format("Tarvik ended before the changes to %s were saved. Recover them?", document));
            break;
        case LeftJournal::FileChanged:
        case LeftJournal::FileAway: {
            // The two kinds share a branch, as both can be recovered from a kept copy; the flag
            // picks the wording and, without a copy, whether to ask again.
            const bool away = left.WhatKind() == LeftJournal::FileAway;
            if (left.KeepsFile()) {
                Offer(*this, left,
                      "Tarvik ended before the changes to " + document + " were saved, and the file " +
                          (away ? "is not there now" : "has changed since") +
                          ". Recover the text they were made on, with the changes, in a new Untitled window?");
            } else if (away) {
                // Not marked as reported: the file may come back, for example when a drive is
                // mounted again, and the edits then fit it.
                MessageDlg(Format("Sorry, Tarvik cannot find %s to recover the unsaved changes to it. They are "
                                  "kept, and offered again at the next start.",
                                  document),
                           mtInformation, {mbOK});
            } else {
                MessageDlg("Sorry, Tarvik cannot recover the unsaved changes to " + document +
                               ": the file is no longer as it was when they were made. They are left in " +
                               left.File() + ".",
                           mtInformation, {mbOK});
                // Without a copy the text beneath the edits is lost, so asking at each start would
                // gain nothing. The journal stays on disk and the message has named its place.
                left.SetReported();
            }
            break;
        }
        case LeftJournal::Damaged:
            TellDamaged(left);
            break;
        case LeftJournal::Unreadable:
            MessageDlg(Format("Sorry, Tarvik cannot read %s: it is not a record of unsaved changes that this "
                              "version knows. The file is left as it is.",
                              left.File()),
                       mtInformation, {mbOK});
            left.SetReported();
            break;
        }
    }
}
