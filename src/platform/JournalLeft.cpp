/*
 * Finds the journals that no running process holds and judges what can be done with each.
 * FindLeftJournals lists the folder, locks and decodes each candidate, and lets KindOf classify
 * it. The open descriptor carries the lock and passes into the LeftJournal, which holds it until
 * destroyed. SetReported adds a journal's name to a list file, so that later searches pass over
 * it.
 */
#include "platform/Journal.h"

#include "platform/TextFile.h"
#include "text/TextDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The names of journals already reported as damaged or unreadable, one a line.
const char* const kReportedList = "reported";
constexpr std::string_view kJournalEnding = ".journal";

// Reads from the current offset. An error other than EINTR ends the reading as the end of the file
// does, and the bytes read so far are returned.
std::string ReadAll(int fd)
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.append(buffer, size_t(n));
    }
}

std::set<std::string> ReadReported(const std::string& folder)
{
    std::set<std::string> names;
    const int fd = ::open((folder + "/" + kReportedList).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return names;
    const std::string text = ReadAll(fd);
    ::close(fd);
    for (size_t at = 0; at < text.size();) {
        // A last line without a line break still counts as a name.
        const size_t end = std::min(text.find('\n', at), text.size());
        names.insert(text.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// Forgets the reported journals that are gone.
void KeepReported(const std::string& folder, const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    const std::string list = folder + "/" + kReportedList;
    // The new list is written beside the old one and renamed over it, so a reader sees one or the
    // other whole. If writing fails, the old list stays.
    const std::string making = list + ".new";
    const int fd = ::open(making.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (::close(fd) == 0 && written)
        ::rename(making.c_str(), list.c_str());
    else
        ::unlink(making.c_str());
}

// The file still gives the text that the edits were made on.
bool SameText(const journal::Origin& origin)
{
    std::string bytes;
    try {
        LoadWholeFile(origin.Path, [&](std::size_t size, const std::function<void(char*)>& fill) {
            bytes.resize(size);
            fill(bytes.data());
        });
    } catch (const std::exception&) {
        // A file that cannot be loaded counts as changed.
        return false;
    }
    // Size and hash in the journal are of the text with CR LF breaks, so the file's bytes must be
    // normalised before they are compared.
    const std::string loaded = text::NormaliseLineBreaks(bytes);
    return loaded.size() == origin.Size && journal::HashBytes(loaded) == origin.BytesHash;
}

// Damaged is tested first because such contents are not replayable either and would otherwise come
// out as Unreadable. The document's file is loaded only for a replayable journal that began from a
// file; one of an Untitled document is Recoverable at once.
LeftJournal::Kind KindOf(const journal::Contents& contents)
{
    if (contents.Kind == journal::Contents::Damaged)
        return LeftJournal::Damaged;
    if (!contents.Replayable())
        return LeftJournal::Unreadable;
    if (contents.Head.From.FromFile && !SameText(contents.Head.From))
        return LeftJournal::FileChanged;
    return LeftJournal::Recoverable;
}

} // namespace

LeftJournal::LeftJournal(AnsiString file, int fd, journal::Contents contents, Kind kind)
    : file_(std::move(file)),
      fd_(fd),
      contents_(std::move(contents)),
      kind_(kind)
{
}

// The source is left with -1, so that only one destructor closes the descriptor. A second close
// could hit an unrelated file that has since been given the same number.
LeftJournal::LeftJournal(LeftJournal&& other) noexcept
    : file_(std::move(other.file_)),
      fd_(std::exchange(other.fd_, -1)),
      contents_(std::move(other.contents_)),
      kind_(other.kind_)
{
}

LeftJournal::~LeftJournal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void LeftJournal::Discard()
{
    // A recovered document's own journal takes over from this one: it must be on disk first.
    FlushJournals();
    ::unlink(file_.c_str());
}

void LeftJournal::SetReported()
{
    const std::string folder = file_.substr(0, file_.rfind('/'));
    const int fd = ::open((folder + "/" + kReportedList).c_str(), O_CREAT | O_APPEND | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // The name and its line break go out in one appending write, so that entries added by several
    // processes stay on separate lines.
    const std::string line = file_.substr(folder.size() + 1) + "\n";
    [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
    ::close(fd);
}

std::vector<LeftJournal> FindLeftJournals()
{
    const std::string folder = JournalFolder();
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            // Files still being made end in ".new" and are passed over here, as is the list of
            // reported names.
            if (name.size() > kJournalEnding.size() && name.ends_with(kJournalEnding))
                names.emplace_back(name);
        }
        ::closedir(dir);
    }
    // Made by one process after another, so by pid and then by number.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Compared as numbers, since as text "12-10.journal" would come before "12-9.journal".
        // Here both give 12 first, then 10 and 9, so 9 comes first.
        return std::make_pair(std::atoll(a.c_str()), std::atoll(a.c_str() + a.find('-') + 1)) <
               std::make_pair(std::atoll(b.c_str()), std::atoll(b.c_str() + b.find('-') + 1));
    });

    const std::set<std::string> reported = ReadReported(folder);
    std::vector<std::string> stillReported;
    std::vector<LeftJournal> left;
    for (const std::string& name : names) {
        if (reported.count(name)) {
            stillReported.push_back(name);
            continue;
        }
        const std::string file = folder + "/" + name;
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // Held by a process that is running; or removed by its owner or another finder meanwhile.
        struct stat held {
        }, named{};
        // LOCK_NB fails at once instead of waiting for the owner to end. The other checks follow
        // the lock because the file can be unlinked between open and flock; comparing inodes also
        // catches a new file under the old name.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) ||
            held.st_nlink == 0 || ::stat(file.c_str(), &named) != 0 || named.st_ino != held.st_ino) {
            ::close(fd);
            continue;
        }
        journal::Contents contents = journal::Decode(ReadAll(fd));
        if (contents.Replayable() && contents.Edits.empty()) {
            // Made, then ended before its first edit reached it: nothing to offer.
            ::unlink(file.c_str());
            ::close(fd);
            continue;
        }
        const LeftJournal::Kind kind = KindOf(contents);
        // The descriptor now belongs to the LeftJournal, so other searches cannot take this
        // journal while the caller decides about it.
        left.emplace_back(file, fd, std::move(contents), kind);
    }
    // The names kept are all from the reported set, so equal sizes mean that none is gone and the
    // list needs no rewriting.
    if (stillReported.size() != reported.size())
        KeepReported(folder, stillReported);
    return left;
}
