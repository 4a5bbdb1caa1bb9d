#include "journal/Journal.h"

#include "journal/JournalBase.h"
#include "journal/JournalFolder.h"
#include "platform/TextFile.h"
#include "text/TextDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The names of journals already reported as damaged or unreadable, one a line.
const char* const kReportedList = "reported";
// Far more than the names of all the journals a folder holds.
constexpr size_t kMostReportedBytes = 1 << 20;
constexpr std::string_view kJournalEnding = ".journal";

// Up to most bytes from offset at; fewer where the file ends.
std::string ReadSome(int fd, std::uint64_t at, std::uint64_t most)
{
    std::string bytes(size_t(most), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, off_t(at + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    bytes.resize(got);
    return bytes;
}

// The folder that holds the journals, trusted, or -1.
class Folder {
public:
    explicit Folder(const std::string& path)
    {
        std::string reason;
        fd_ = journal::OpenFolder(path, false, reason);
    }
    ~Folder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::string FolderOf(const std::string& file) { return file.substr(0, file.rfind('/')); }

std::set<std::string> ReadReported(int folder)
{
    std::set<std::string> names;
    struct stat info {};
    const int fd = journal::OpenRegular(folder, kReportedList, info, false);
    if (fd < 0)
        return names;
    const std::string text = ReadSome(fd, 0, std::min<std::uint64_t>(std::uint64_t(info.st_size), kMostReportedBytes));
    ::close(fd);
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        names.insert(text.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

void WriteReported(int folder, const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    journal::ReplaceFile(folder, kReportedList, text);
}

// Whether the file still gives the text that the edits were made on.
LeftJournal::Kind FileKind(const journal::Origin& origin)
{
    struct stat info {};
    if (::stat(origin.Path.c_str(), &info) != 0)
        return LeftJournal::FileAway;
    std::string bytes;
    try {
        LoadWholeFile(origin.Path, [&](std::size_t size, const std::function<void(char*)>& fill) {
            bytes.resize(size);
            fill(bytes.data());
        });
    } catch (const std::exception&) {
        return LeftJournal::FileChanged;
    }
    const std::string loaded = text::NormaliseLineBreaks(bytes);
    const bool same = loaded.size() == origin.Size && journal::HashBytes(loaded) == origin.BytesHash;
    return same ? LeftJournal::Recoverable : LeftJournal::FileChanged;
}

LeftJournal::Kind KindOf(const journal::Contents& contents)
{
    if (contents.Read == journal::Contents::Damaged)
        return LeftJournal::Damaged;
    if (!contents.Replayable())
        return LeftJournal::Unreadable;
    return contents.Head.From.FromFile ? FileKind(contents.Head.From) : LeftJournal::Recoverable;
}

// Reads the journal without the copy of its file, and without what a crash left unwritten: a
// hole in the file is no part of a journal, which is only ever written on from its end.
journal::Contents Read(int fd, const struct stat& info)
{
    const std::uint64_t size = std::uint64_t(info.st_size);
    journal::Contents contents = journal::DecodeHead(ReadSome(fd, 0, std::min(size, journal::kMostHeadBytes)));
    if (!contents.HeadRead)
        return contents;
    if (contents.RecordsAt > size) {
        contents.Read = journal::Contents::Damaged;
        return contents;
    }
    const off_t hole = ::lseek(fd, off_t(contents.RecordsAt), SEEK_HOLE);
    const std::uint64_t written = hole < 0 ? size : std::min(size, std::uint64_t(hole));
    const bool more = written < size && ::lseek(fd, off_t(written), SEEK_DATA) >= 0;
    try {
        journal::DecodeEdits(ReadSome(fd, contents.RecordsAt, written - contents.RecordsAt), more, contents);
    } catch (const std::bad_alloc&) {
        contents.Edits.clear();
        contents.Read = journal::Contents::Damaged;
    }
    return contents;
}

} // namespace

LeftJournal::LeftJournal(AnsiString file, int fd, journal::Contents contents, Kind kind)
    : file_(std::move(file)),
      fd_(fd),
      contents_(std::move(contents)),
      kind_(kind)
{
}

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

std::string LeftJournal::Base() const
{
    std::optional<std::string> base = fd_ >= 0 ? journal::ReadBase(fd_, contents_) : std::nullopt;
    if (!base)
        throw EPlatformError(Format("The copy of the file kept in %s is damaged", file_));
    return std::move(*base);
}

void LeftJournal::Discard()
{
    // A recovered document's own journal takes over from this one: it must be on disk first.
    FlushJournals();
    const Folder folder(FolderOf(file_));
    if (folder.fd() >= 0 && fd_ >= 0)
        ::unlinkat(folder.fd(), file_.substr(file_.rfind('/') + 1).c_str(), 0);
}

void LeftJournal::SetReported()
{
    const Folder folder(FolderOf(file_));
    if (folder.fd() < 0)
        return;
    std::set<std::string> names = ReadReported(folder.fd());
    names.insert(file_.substr(file_.rfind('/') + 1));
    WriteReported(folder.fd(), names);
}

std::vector<LeftJournal> FindLeftJournals()
{
    const std::string path = JournalFolder();
    const Folder folder(path);
    std::vector<std::string> names;
    if (folder.fd() < 0)
        return {};
    if (DIR* dir = ::fdopendir(::dup(folder.fd()))) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) && name.size() > kJournalEnding.size() &&
                name.ends_with(kJournalEnding))
                names.emplace_back(name);
        }
        ::closedir(dir);
    }
    // Made by one process after another, so by pid and then by number.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::make_pair(std::atoll(a.c_str()), std::atoll(a.c_str() + a.find('-') + 1)) <
               std::make_pair(std::atoll(b.c_str()), std::atoll(b.c_str() + b.find('-') + 1));
    });

    const std::set<std::string> reported = ReadReported(folder.fd());
    std::set<std::string> stillReported;
    std::vector<LeftJournal> left;
    for (const std::string& name : names) {
        if (reported.count(name)) {
            stillReported.insert(name);
            continue;
        }
        struct stat held {};
        // Open to write, so that a recovered document can go on with it, where it may be.
        int fd = journal::OpenRegular(folder.fd(), name, held, true);
        if (fd < 0 && errno == EACCES)
            fd = journal::OpenRegular(folder.fd(), name, held, false);
        if (fd < 0)
            continue;
        // Held by a process that is running; or removed by its owner or another finder meanwhile.
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || held.st_nlink == 0 ||
            ::fstatat(folder.fd(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != held.st_ino) {
            ::close(fd);
            continue;
        }
        journal::Contents contents = Read(fd, held);
        if (contents.Replayable() && contents.Edits.empty()) {
            // Made, then ended before its first edit reached it: nothing to offer.
            ::unlinkat(folder.fd(), name.c_str(), 0);
            ::close(fd);
            continue;
        }
        const LeftJournal::Kind kind = KindOf(contents);
        left.emplace_back(path + "/" + name, fd, std::move(contents), kind);
    }
    if (stillReported.size() != reported.size())
        WriteReported(folder.fd(), stillReported);
    return left;
}
