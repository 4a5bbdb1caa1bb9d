/*
 * Builds the message texts and quotes that tests expect to see, as constants where the wording is
 * fixed and as functions where a path, pattern or reason goes into it. The functions put their
 * arguments in exactly as given, with no shortening or escaping, so a test must pass the same
 * spelling that the program shows. The second half holds the texts about recovering unsaved work.
 */
#pragma once
// The program's texts as the user reads them, written out once for every test. Tests compare
// against these, never against the program's own constants: an accidental edit of a text in
// the program fails a test.
#include <algorithm>
#include <array>
#include <string>

namespace texts {

inline const std::string kUntitled = "Untitled";
inline const std::string kFinishedSearching = "Tarvik has finished searching your document.";
// Replacing says it with a capital S.
inline const std::string kFinishedReplacing = "Tarvik has finished Searching your document.";
inline const std::string kNothingToUndo = "Nothing to Undo.";
inline const std::string kAlignmentNeedsWordWrap = "You must turn Word wrap on to use Alignment.";

// The quotes belong to the message: the pattern abc gives "abc" not found, with the marks around
// abc.
inline std::string NotFound(const std::string& pattern) { return "\"" + pattern + "\" not found"; }
inline std::string SaveChanges(const std::string& path) { return "Save changes to " + path + "?"; }
// Not the same text as CannotOpenFile's, which has neither the apology nor the colon; a test has
// to pick the one its case shows.
inline std::string CannotOpen(const std::string& path) { return "Sorry, Tarvik cannot open file: " + path; }
// Ends without a question mark, unlike SaveChanges.
inline std::string OverwriteQuestion(const std::string& path) { return "OK to overwrite " + path; }

// A name typed in a file dialog that stands for no file, or for more than one, as shown there.
inline std::string CannotTellWhichFile(const std::string& path)
{
    // The three escaped bytes are U+FFFD, the replacement character, in UTF-8. A hex escape takes
    // in every hex digit that follows it, so the space after the last one is needed to end it: a
    // letter from a to f there would become part of the escape.
    return "Cannot tell which file " + path +
           " is: \xEF\xBF\xBD stands for a part of a name that cannot be shown, and no file or more than one is "
           "shown so.";
}

// What the file errors say; the error box ends each with a full stop.
inline std::string CannotOpenFile(const std::string& path) { return "Cannot open file " + path; }
inline std::string CannotCreateFile(const std::string& path) { return "Cannot create file " + path; }
// Names no path, unlike the two errors before it, so a test cannot tell from this text which file
// failed.
inline const std::string kFailedToSave = "Failed to Save Stream";

// kQuotes copies this string when it is initialised, so it must stay defined above the array. The
// two literals join into one, with the space after "File" as the only gap between them.
inline const std::string kTip = "To make Tarvik your default editor for ASP,HTML,or TXT choose View/Options/File "
                                "Types from Explorer, and delete current editor.";
// The status bar's quotes by index: the tip three times, so that it comes up most often.
inline const std::array<std::string, 40> kQuotes = {
    "Tarvik says: Be nice to your kids. They'll choose your nursing home.",
    "Tarvik says: Beauty is in the eye of the beer holder...",
    "Tarvik says: 3 kinds of people: those who can count & those who can't.",
    "Tarvik says: Why is \"abbreviation\" such a long word?",
    "Tarvik says: For people who like peace and quiet: a phoneless cord.",
    "Tarvik says: I used up all my sick days, so I'm calling in dead.",
    "Tarvik says: Mental Floss prevents Moral Decay.",
    "Tarvik says: Madness takes its toll. Please have exact change.",
    "Tarvik says: A conclusion is simply the place where you got tired of thinking.",
    "Tarvik says: I don't have a solution but I admire the problem.",
    "Tarvik says: Don't be so open-minded your brains fall out.",
    "Tarvik says: If at first you DO succeed, try not to look astonished!",
    "Tarvik says: Diplomacy is the art of saying \"Nice doggie!\"... till you can find a rock.",
    "Tarvik says: Diplomacy - the art of letting someone have your way.",
    "Tarvik says: If one synchronized swimmer drowns, do the rest have to drown too?",
    "Tarvik says: If things get any worse, I'll have to ask you to stop helping me.",
    "Tarvik says: If I want your opinion, I'll ask you to fill out the necessary forms.",
    "Tarvik says: Don't look back, they might be gaining on you.",
    "Tarvik says: It's not hard to meet expenses, they're everywhere.",
    "Tarvik says: Help Wanted: Telepath. You know where to apply.",
    "Tarvik says: Look out for #1. Don't step in #2 either.",
    "Tarvik says: Budget: A method for going broke methodically.",
    "Tarvik says: Car service: If it ain't broke, we'll break it.",
    "Tarvik says: Shin: A device for finding furniture in the dark.",
    "Tarvik says: Do witches run spell checkers?",
    "Tarvik says: Demons are a Ghouls best Friend.",
    "Tarvik says: Copywight 1994 Elmer Fudd. All wights wesewved.",
    "Tarvik says: Dain bramaged.",
    "Tarvik says: Headline: Bear takes over Disneyland in Pooh D'Etat!",
    "Tarvik says: What has four legs and an arm? A happy pit bull.",
    "Tarvik says: Cannot find REALITY.SYS. Universe halted.",
    "Tarvik says: COFFEE.EXE Missing - Insert Cup and Press Any Key.",
    "Tarvik says: Buy a Pentium 586/90 so you can reboot faster.",
    "Tarvik says: 2 + 2 = 5 for extremely large values of 2.",
    "Tarvik says: Computers make very fast, very accurate mistakes.",
    "Tarvik says: Computers are not intelligent. They only think they are.",
    "Tarvik says: My software never has bugs. It just develops random features.",
    kTip,
    kTip,
    kTip,
};

// True only for a whole quote, the tip included; part of one or added blanks do not match. The
// array's size of 40 is exactly its 37 sayings and three tips. Taking one out without lowering the
// size would leave an empty string at the end, and an empty text would then pass as a quote.
inline bool IsQuote(const std::string& text)
{
    return std::find(kQuotes.begin(), kQuotes.end(), text) != kQuotes.end();
}

} // namespace texts

// Unsaved work kept safe.
namespace texts {
// Worded to stand where a path would in RecoverQuestion: "...before the changes to an untitled
// document were saved."
inline const std::string kAnUntitledDocument = "an untitled document";
inline std::string RecoverQuestion(const std::string& document)
{
    return "Tarvik ended before the changes to " + document + " were saved. Recover them?";
}
// The journal keeps a copy of the file the edits were made on, which is gone or changed.
inline std::string RecoverFromCopyQuestion(const std::string& path, bool away)
{
    // The parentheses round the choice are needed, since + binds tighter than ?:. With away true
    // the middle reads "and the file is not there now", with false "and the file has changed
    // since".
    return "Tarvik ended before the changes to " + path + " were saved, and the file " +
           (away ? "is not there now" : "has changed since") +
           ". Recover the text they were made on, with the changes, in a new Untitled window?";
}
// Promises that the changes are offered again at the next start; CannotRecoverChangedFile only
// says where they are left.
inline std::string CannotFindFile(const std::string& path)
{
    return "Sorry, Tarvik cannot find " + path +
           " to recover the unsaved changes to it. They are kept, and offered again at the next start.";
}
inline std::string CannotRecoverChangedFile(const std::string& path, const std::string& journal)
{
    // The document's path comes first and the journal's second. Both are strings, so swapped
    // arguments compile and show only as a wrong text.
    return "Sorry, Tarvik cannot recover the unsaved changes to " + path +
           ": the file is no longer as it was when they were made. They are left in " + journal + ".";
}
inline std::string DamagedJournal(const std::string& journal)
{
    // Says the record is damaged, while UnreadableJournal says it is of an unknown kind. Both end
    // with the same promise about the file, so a test must compare the whole text to tell them
    // apart.
    return "Sorry, Tarvik cannot recover the unsaved changes kept in " + journal +
           ": they are damaged. The file is left as it is.";
}
inline std::string UnreadableJournal(const std::string& journal)
{
    return "Sorry, Tarvik cannot read " + journal +
           ": it is not a record of unsaved changes that this version knows. The file is left as it is.";
}
inline std::string CannotKeepChangesSafe(const std::string& folder, const std::string& reason)
{
    // The reason goes in brackets before the full stop, so it should come without a stop of its
    // own: "disk full" gives "(disk full). Saving works as before."
    return "Sorry, Tarvik cannot keep your unsaved changes safe in " + folder + " (" + reason +
           "). Saving works as before.";
}
} // namespace texts
