#include "platform/TextFile.h"

#include "platform/FileWrite.h"
#include "platform/SaveLock.h"
#include "text/TextDocument.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // The close that ends a write: its error is the write's.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Leaves room for the leading dot and the ".XXXXXX" within a 255-byte name.
constexpr size_t kTempStemLength = 200;

bool ValidPath(const AnsiString& path) { return !path.empty() && path.find('\0') == AnsiString::npos; }

AnsiString DirectoryOf(const AnsiString& path)
{
    const auto slash = path.rfind('/');
    if (slash == AnsiString::npos)
        return ".";
    return slash == 0 ? AnsiString("/") : path.substr(0, slash);
}

AnsiString BaseNameOf(const AnsiString& path)
{
    const auto slash = path.rfind('/');
    return slash == AnsiString::npos ? path : path.substr(slash + 1);
}

// Writes from the start of the file; by write rather than pwrite, which special files refuse.
bool WriteFromStart(int fd, std::string_view bytes) { return ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes); }

// Everything from the start of the file up to its end, whatever size the file claims, but no
// more than most bytes.
bool ReadAll(int fd, std::string& bytes, size_t sizeHint, size_t most = SIZE_MAX)
{
    bytes.resize(std::min(sizeHint, most));
    size_t got = 0;
    char more[65536];
    while (got < most) {
        // Past the size the file claimed, into a buffer of its own: growing the string only to
        // find the end would take twice the memory of a large file.
        const bool beyond = got == bytes.size();
        char* into = beyond ? more : bytes.data() + got;
        const size_t room = beyond ? std::min(sizeof more, most - got) : bytes.size() - got;
        const ssize_t n = ::pread(fd, into, room, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (beyond)
            bytes.append(more, size_t(n));
        got += size_t(n);
    }
    bytes.resize(got);
    return true;
}

// The editor counts positions in an int: it holds no more than this.
constexpr size_t kMaxFileBytes = size_t(text::kMaxDocumentBytes);
static_assert(kMaxFileBytes == 2146435071, "the message below names the limit");

EFOpenError TooLargeToOpen(const AnsiString& path)
{
    return EFOpenError(Format("Sorry, Tarvik cannot open file: %s\nIt is larger than 2,146,435,071 bytes, the most "
                              "Tarvik can hold.",
                              path));
}

// Whether a file that does not know its size (those of /proc say 0) has bytes beyond limit.
// Some are nearly endless (/proc/self/pagemap): where the file can be read at an offset, one
// look there tells before anything is read. In whole pages, as some of those files want.
bool HasBytesBeyond(int fd, size_t limit)
{
    char probe[8192];
    const size_t at = limit / 4096 * 4096;
    ssize_t n;
    while ((n = ::pread(fd, probe, sizeof probe, off_t(at))) < 0 && errno == EINTR) {}
    return n > 0 && at + size_t(n) > limit;
}

// A file the file system cannot sync (a special file such as those of /proc) has nothing more
// to put on disk once it is written.
bool Synced(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

// Tries make with names from the pattern (its XXXXXX replaced) until one is free.
template <class Make>
bool WithFreeName(AnsiString& pattern, Make make)
{
    const size_t stem = pattern.size() - 6;
    std::random_device random;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = stem; i < pattern.size(); ++i)
            pattern[i] = kLetters[random() % (sizeof kLetters - 1)];
        if (make(pattern.c_str()))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Gives an unnamed file a name in folder. Naming it by its descriptor needs a privilege that
// not every user has; naming it through /proc needs /proc.
bool NameUnnamedFile(int fd, int folder, AnsiString& pattern)
{
    const AnsiString self = "/proc/self/fd/" + std::to_string(fd);
    return WithFreeName(pattern, [&](const char* name) {
        if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0)
            return true;
        return errno != EEXIST && ::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0;
    });
}

// Makes to's extended attributes (ACLs and security labels among them) those of from.
bool CopyAttributes(int from, int to)
{
    const auto names = [](int fd, std::vector<std::string>& out) {
        std::string list(256, '\0');
        ssize_t n;
        while ((n = ::flistxattr(fd, list.data(), list.size())) < 0 && errno == ERANGE)
            list.resize(list.size() * 4);
        if (n < 0)
            return errno == ENOTSUP;
        for (size_t at = 0; at < size_t(n); at += out.emplace_back(list.c_str() + at).size() + 1) {}
        return true;
    };
    std::vector<std::string> wanted, present;
    if (!names(from, wanted) || !names(to, present))
        return false;
    for (const std::string& name : present)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    for (const std::string& name : wanted) {
        std::string value(256, '\0');
        ssize_t n;
        while ((n = ::fgetxattr(from, name.c_str(), value.data(), value.size())) < 0 && errno == ERANGE)
            value.resize(value.size() * 4);
        if (n < 0 || ::fsetxattr(to, name.c_str(), value.data(), size_t(n), 0) != 0)
            return false;
    }
    return true;
}

// Takes room on disk for size bytes, so that writing them can run out neither of room nor past
// a file-size limit. Where the file system cannot reserve room (ext2, some network file
// systems), the C library writes into each block; where even that is refused, the room must at
// least be free now.
bool Reserve(int fd, const struct stat& old, off_t size)
{
    const int error = ::posix_fallocate(fd, 0, size);
    if (error == 0)
        return true;
    if (error != EOPNOTSUPP && error != ENOSYS && error != EINVAL && error != EBADF && error != ENODEV &&
        error != ESPIPE)
        return false;
    struct statfs disk {};
    if (::fstatfs(fd, &disk) != 0)
        return false;
    // A file system without blocks (/proc) has none to run out of.
    const off_t held = off_t(old.st_blocks) * 512;
    return disk.f_blocks == 0 || size <= held || off_t(disk.f_bavail) * off_t(disk.f_frsize) >= size - held;
}

// Writes over the file itself, for a file that cannot be replaced without losing something:
// its old bytes are kept until the new ones are on disk and put back if writing fails, and room
// for the new ones is taken before a byte is written over.
FileIdentity WriteInPlace(int fd, const struct stat& old, std::string_view bytes)
{
    const auto fail = [] { return EWriteError("Failed to Save Stream"); };
    std::string kept;
    // A file we may write but not read cannot be copied; the room taken first still guards it.
    const bool restorable = ReadAll(fd, kept, size_t(old.st_size));
    const off_t size = off_t(bytes.size());
    if (size > old.st_size && !Reserve(fd, old, size)) {
        // The save fails either way; giving back the room taken is all that is left to try.
        (void)(::ftruncate(fd, old.st_size) == 0);
        throw fail();
    }
    if (!WriteFromStart(fd, bytes) || (old.st_size > size && ::ftruncate(fd, size) != 0) || !Synced(fd)) {
        if (restorable && WriteFromStart(fd, kept))
            (void)(::ftruncate(fd, off_t(kept.size())) == 0 && Synced(fd));
        throw fail();
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        throw fail();
    return IdentityOf(now);
}

// The file a save is to write: the folder it is in, its name there, and the file now under that
// name, if any, opened for writing.
struct Target {
    FileDescriptor folder;
    AnsiString name;
    FileDescriptor file;
    struct stat old {};
    bool exists() const { return file.get() >= 0; }
};

enum class Replacement { Done, CannotName, InPlace };

// Writes the bytes to a new file beside the target and renames it over the target. InPlace when
// that cannot be done or would lose something of the old file: then nothing has changed.
Replacement Replace(const Target& target, const AnsiString& path, std::string_view bytes, bool unnamed,
                    FileIdentity& written)
{
    const int folder = target.folder.get();
    AnsiString temp = "." + target.name.substr(0, kTempStemLength) + ".XXXXXX";
    // Written to a file without a name where the file system has them, a process killed while
    // writing leaves nothing behind; it is named only once it is complete.
    FileDescriptor fd;
    bool named = false;
    if (unnamed)
        fd.reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        named = WithFreeName(temp, [&](const char* name) {
            fd.reset(::openat(folder, name, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
            return fd.get() >= 0;
        });
    if (fd.get() < 0) {
        if (target.exists())
            return Replacement::InPlace;
        throw EFCreateError(Format("Cannot create file %s", path));
    }
    const auto discard = [&] {
        if (named)
            ::unlinkat(folder, temp.c_str(), 0);
    };

    if (!WriteFromStart(fd.get(), bytes) || !Synced(fd.get())) {
        discard();
        throw EWriteError("Failed to Save Stream");
    }
    // Owner, group, attributes and mode are set once the bytes are in: writing would clear a
    // file capability, and a change of owner clears set-user-ID bits.
    const struct stat& old = target.old;
    struct stat made {};
    bool kept = ::fstat(fd.get(), &made) == 0;
    if (target.exists()) {
        kept = kept && ((made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
                        ::fchown(fd.get(), old.st_uid, old.st_gid) == 0);
        kept = kept && CopyAttributes(target.file.get(), fd.get()) && ::fchmod(fd.get(), old.st_mode & 07777) == 0;
        // A set-group-ID bit is dropped quietly where the group is not the saver's.
        kept = kept && ::fstat(fd.get(), &made) == 0 && (made.st_mode & 07777) == (old.st_mode & 07777);
        if (!kept) {
            discard();
            return Replacement::InPlace;
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (!kept || ::fchmod(fd.get(), 0666 & ~mask) != 0 || ::fstat(fd.get(), &made) != 0) {
            discard();
            throw EWriteError("Failed to Save Stream");
        }
    }
    if (!named && !NameUnnamedFile(fd.get(), folder, temp))
        return Replacement::CannotName;
    named = true;
    if (!fd.close()) {
        discard();
        throw EWriteError("Failed to Save Stream");
    }
    if (::renameat(folder, temp.c_str(), folder, target.name.c_str()) != 0) {
        discard();
        // A sticky folder, for one, refuses to let a file of another user be replaced.
        if (target.exists())
            return Replacement::InPlace;
        throw EFCreateError(Format("Cannot create file %s", path));
    }
    // The rename itself must reach the disk too.
    FileDescriptor dir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        (void)::fsync(dir.get());
    written = IdentityOf(made);
    return Replacement::Done;
}

// Finds the file a save of path writes, without following a link the path does not lead
// through now. Everything after this works relative to the folder, so the length of the path
// does not matter.
void FindTarget(const AnsiString& path, const FileAtPath* expected, Target& target)
{
    const auto fail = [&] { return EFCreateError(Format("Cannot create file %s", path)); };
    const AnsiString where = WriteTarget(path);
    target.name = BaseNameOf(where);
    target.folder.reset(::open(DirectoryOf(where).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (target.name.empty() || target.folder.get() < 0)
        throw fail();
    const int folder = target.folder.get();
    const char* name = target.name.c_str();
    // Only a file that is not there yet may be created; a link loop must not be replaced, nor
    // anything but a regular file opened.
    if (::fstatat(folder, name, &target.old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(target.old.st_mode))
            throw fail();
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        target.file.reset(::openat(folder, name, O_RDWR | flags));
        if (target.file.get() < 0 && errno == EACCES)
            target.file.reset(::openat(folder, name, O_WRONLY | flags));
        if (target.file.get() < 0 || ::fstat(target.file.get(), &target.old) != 0 || !S_ISREG(target.old.st_mode))
            throw fail();
    } else if (errno != ENOENT) {
        throw fail();
    }
    if (expected &&
        (expected->Where != where || (target.exists() ? IdentityOf(target.old) : FileIdentity{}) != expected->Identity))
        throw fail();
}

} // namespace

namespace {

// What opening path ends on when memory runs out on the way.
EFOpenError OutOfMemoryOpening(const AnsiString& path)
{
    return EFOpenError(Format("Sorry, Tarvik cannot open file: %s\nThere is not enough memory to hold it.", path));
}

EFOpenError CannotOpen(const AnsiString& path) { return EFOpenError(Format("Cannot open file %s", path)); }

// Opens a regular file to read it whole, refusing before reading one that is too large.
void OpenToRead(const AnsiString& path, FileDescriptor& fd, struct stat& info)
{
    if (!ValidPath(path))
        throw CannotOpen(path);
    // Non-blocking, so a named pipe never stalls the editor; only regular files are read.
    fd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw CannotOpen(path);
    if (size_t(info.st_size) > kMaxFileBytes || (info.st_size == 0 && HasBytesBeyond(fd.get(), kMaxFileBytes)))
        throw TooLargeToOpen(path);
}

std::string ReadOpened(const AnsiString& path, int fd, const struct stat& info)
{
    std::string bytes;
    try {
        // One byte more than the editor holds tells a file that grew, or that never said its size.
        if (!ReadAll(fd, bytes, size_t(info.st_size), kMaxFileBytes + 1))
            throw CannotOpen(path);
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryOpening(path);
    }
    if (bytes.size() > kMaxFileBytes)
        throw TooLargeToOpen(path);
    return bytes;
}

// The file is not the size it said it was: it changed while it was read.
struct SizeChanged {};

// Exactly size bytes into out, and nothing beyond them.
void ReadExactly(const AnsiString& path, int fd, char* out, size_t size)
{
    size_t got = 0;
    while (got <= size) {
        char beyond;
        char* into = got < size ? out + got : &beyond;
        const ssize_t n = ::pread(fd, into, got < size ? size - got : 1, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw CannotOpen(path);
        if (n == 0)
            break;
        got += size_t(n);
    }
    if (got != size)
        throw SizeChanged();
}

} // namespace

void LoadWholeFile(const AnsiString& path, const FileLoader& load, FileIdentity* read)
{
    FileDescriptor fd;
    struct stat info {};
    OpenToRead(path, fd, info);
    bool loaded = false;
    try {
        if (info.st_size > 0) {
            load(size_t(info.st_size), [&](char* out) { ReadExactly(path, fd.get(), out, size_t(info.st_size)); });
            loaded = true;
        }
    } catch (const SizeChanged&) {
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryOpening(path);
    }
    // A file that does not know its size, or changed it meanwhile: read as it comes.
    if (!loaded) {
        const std::string bytes = ReadOpened(path, fd.get(), info);
        try {
            load(bytes.size(), [&](char* out) { std::copy(bytes.begin(), bytes.end(), out); });
        } catch (const std::bad_alloc&) {
            throw OutOfMemoryOpening(path);
        }
    }
    // Taken before reading: a file another program writes while it is read counts as changed.
    if (read)
        *read = IdentityOf(info);
}

FileIdentity WriteWholeFile(const AnsiString& path, std::string_view bytes, const FileAtPath* expected)
{
    // A file-size limit must fail the write, not end the program with the user's work.
    static const bool ignoringFileSizeSignal = [] { return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR; }();
    (void)ignoringFileSizeSignal;

    if (!ValidPath(path))
        throw EFCreateError(Format("Cannot create file %s", path));
    const std::lock_guard saving(SaveLock());
    Target target;
    FindTarget(path, expected, target);
    const struct stat& old = target.old;
    // A file with other names, or another owner, would lose them to a file put in its place.
    const bool replaceable = !target.exists() || (old.st_nlink == 1 && (old.st_uid == ::geteuid() || ::geteuid() == 0));
    FileIdentity written;
    Replacement done = replaceable ? Replace(target, path, bytes, true, written) : Replacement::InPlace;
    if (done == Replacement::CannotName)
        done = Replace(target, path, bytes, false, written);
    if (done == Replacement::InPlace)
        written = WriteInPlace(target.file.get(), old, bytes);
    return written;
}
