/*
 * Ties a document's life to its journal on disk. The origin says what text the edits start from,
 * and the channel, opened only at the first edit, carries them to the journal. Saving or loading
 * drops the channel and sets a new origin, so the next edit begins a new journal. Recovery instead
 * hands over a journal left behind, which then goes on growing in place.
 */
#include "journal/Journal.h"

#include "journal/JournalSignals.h"
#include "journal/JournalWriter.h"
#include "platform/Dialogs.h"
#include "platform/MainThread.h"

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace {

// The message goes to the main thread, where dialogs belong, and both strings are copied because
// it may be shown after this function has returned.
void TellCannotKeep(const std::string& folder, const std::string& reason)
{
    RunOnMainThread([folder, reason] {
        MessageDlg("Sorry, Tarvik cannot keep your unsaved changes safe in " + folder + " (" + reason +
                       "). Saving works as before.",
                   mtInformation, {mbOK});
    });
}

void StartJournals()
{
    static std::once_flag once;
    // Runs for the first DocumentJournal only, and before it can open a channel, so a failure to
    // write already has its handler.
    std::call_once(once, [] {
        journal::SetFailureHandler(TellCannotKeep);
        // A file-size limit fails the journal's write, and does not end the program.
        std::signal(SIGXFSZ, SIG_IGN);
        FlushJournalsOnEndSignals();
    });
}

} // namespace

// A relative XDG_STATE_HOME is ignored: with the value "state" and HOME as /home/u the result is
// /home/u/.local/state/tarvik, while /x gives /x/tarvik. A missing or empty HOME falls back to the
// user's entry in the password database.
AnsiString JournalFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return AnsiString(state) + "/tarvik";
    const char* home = std::getenv("HOME");
    AnsiString base = home && home[0] ? home : "";
    if (base.empty())
        if (const passwd* user = ::getpwuid(::getuid()))
            base = user->pw_dir;
    return base + "/.local/state/tarvik";
}

void FlushJournals() { journal::Flush(); }

// --- the journal of a document ---------------------------------------------------------------

DocumentJournal::DocumentJournal()
{
    StartJournals();
    // An untitled document starts from empty text, so its origin carries the hash of no bytes.
    origin_.BytesHash = journal::HashBytes({});
}

DocumentJournal::~DocumentJournal()
{
    if (channel_)
        journal::Discard(channel_);
}

void DocumentJournal::StartFrom(const AnsiString& path, const FileIdentity& identity, std::string_view bytes)
{
    if (channel_)
        journal::Discard(channel_);
    channel_.reset();
    // Recovered from wherever the next start runs.
    AnsiString absolute = path;
    // With /home/u as the working folder, a.txt becomes /home/u/a.txt. If the working folder
    // cannot be found, the path stays relative.
    if (!path.empty() && path[0] != '/')
        if (char* folder = ::getcwd(nullptr, 0)) {
            absolute = AnsiString(folder) + "/" + path;
            std::free(folder);
        }
    origin_ = {true, absolute, identity, bytes.size(), journal::HashBytes(bytes)};
}

void DocumentJournal::Record(std::int64_t position, std::int64_t removed, std::string_view inserted)
{
    if (replaying_)
        return;
    // Opened at the first edit, so a document that is only read leaves no journal.
    if (!channel_)
        channel_ = journal::Open(JournalFolder(), journal::EncodeHeader({std::uint64_t(::getpid()), origin_}),
                                 origin_.FromFile ? origin_.Path : std::string(), origin_.Identity);
    journal::Append(*channel_, position, removed, inserted);
}

bool DocumentJournal::TakeOver(LeftJournal& left)
{
    const std::string& file = left.file_;
    // Writing resumes at the end of what was read from the journal, so new edits follow the
    // recovered ones.
    auto channel = journal::Adopt(file.substr(0, file.rfind('/')), file, left.fd_, off_t(left.contents_.End));
    if (!channel)
        return false;
    // The channel has the descriptor now, so left must give it up. The document's own journal is
    // dropped only from here on, which keeps a failed adoption free of effects.
    left.fd_ = -1;
    if (channel_)
        journal::Discard(channel_);
    channel_ = std::move(channel);
    // The edits in the adopted journal count from its own origin, so that replaces the document's.
    origin_ = left.contents_.Head.From;
    return true;
}
