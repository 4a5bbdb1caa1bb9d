#include "platform/TextFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Leaves room for the leading dot and the ".XXXXXX" within a 255-byte name.
constexpr size_t kTempStemLength = 200;

bool ValidPath(const AnsiString& path) { return !path.empty() && path.find('\0') == AnsiString::npos; }

// The file a save really writes: a symbolic link is followed to its (possibly missing) target.
AnsiString WriteTarget(const AnsiString& path)
{
    AnsiString target = path;
    for (int depth = 0; depth < 40; ++depth) {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer);
        if (n < 0)
            return target;
        AnsiString link(buffer, size_t(n));
        if (link.front() != '/') {
            const auto slash = target.rfind('/');
            link = (slash == AnsiString::npos ? AnsiString() : target.substr(0, slash + 1)) + link;
        }
        target = link;
    }
    return target;
}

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

bool WriteAll(int fd, const std::string& bytes)
{
    const char* at = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left > (1u << 30) ? (1u << 30) : left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        left -= size_t(n);
    }
    return true;
}

// Gives an unnamed file a free name from the pattern (its XXXXXX replaced).
bool NameUnnamedFile(int fd, AnsiString& pattern)
{
    const AnsiString self = "/proc/self/fd/" + std::to_string(fd);
    const size_t stem = pattern.size() - 6;
    std::random_device random;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = stem; i < pattern.size(); ++i)
            pattern[i] = kLetters[random() % (sizeof kLetters - 1)];
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, pattern.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Writes over the file itself: its old bytes stay until the file system has promised room for
// all the new ones, so that a full disk or a file-size limit fails the save with the file intact.
void WriteInPlace(const AnsiString& path, const AnsiString& target, const std::string& bytes)
{
    FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    struct stat old {};
    if (fd.get() < 0 || ::fstat(fd.get(), &old) != 0)
        throw EFCreateError(Format("Cannot create file %s", path));
    // Growing the file first also meets a file-size limit; the bytes it adds are written over next.
    if (bytes.size() > size_t(old.st_size) && ::fallocate(fd.get(), 0, 0, off_t(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        (void)::ftruncate(fd.get(), old.st_size);
        throw EWriteError("Failed to Save Stream");
    }
    if (!WriteAll(fd.get(), bytes) || ::ftruncate(fd.get(), off_t(bytes.size())) != 0 || ::fsync(fd.get()) != 0 ||
        ::close(fd.release()) != 0)
        throw EWriteError("Failed to Save Stream");
}

} // namespace

std::string ReadWholeFile(const AnsiString& path)
{
    const auto fail = [&] { return EFOpenError(Format("Cannot open file %s", path)); };
    if (!ValidPath(path))
        throw fail();
    // Non-blocking, so a named pipe never stalls the editor; only regular files are read.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw fail();
    std::string bytes;
    bytes.resize(size_t(info.st_size));
    size_t got = 0;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(bytes.size() + 65536);
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw fail();
        if (n == 0)
            break;
        got += size_t(n);
    }
    bytes.resize(got);
    return bytes;
}

void WriteWholeFile(const AnsiString& path, const std::string& bytes)
{
    // A file-size limit must fail the write, not end the program with the user's work.
    static const bool ignoringFileSizeSignal = [] { return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR; }();
    (void)ignoringFileSizeSignal;

    if (!ValidPath(path))
        throw EFCreateError(Format("Cannot create file %s", path));
    const AnsiString target = WriteTarget(path);
    const AnsiString folder = DirectoryOf(target);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // Only a file that is not there yet may be created; a link loop must not be replaced.
    if (!exists && errno != ENOENT)
        throw EFCreateError(Format("Cannot create file %s", path));
    if (exists && !S_ISREG(old.st_mode))
        throw EFCreateError(Format("Cannot create file %s", path));
    if (exists && ::access(target.c_str(), W_OK) != 0)
        throw EFCreateError(Format("Cannot create file %s", path));

    // The temporary name must fit where the longest file name does.
    AnsiString temp = folder + "/." + BaseNameOf(target).substr(0, kTempStemLength) + ".XXXXXX";
    // The bytes go to a file without a name where the file system has them, so that a process
    // killed while writing leaves nothing behind; it is named only once it is complete.
    int raw = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = raw >= 0;
    if (!unnamed && errno != EACCES && errno != EPERM)
        raw = ::mkostemp(temp.data(), O_CLOEXEC);
    FileDescriptor fd(raw);
    if (fd.get() < 0) {
        // A writable file in a folder we may not create files in can still be saved in place.
        if (exists && (errno == EACCES || errno == EPERM))
            return WriteInPlace(path, target, bytes);
        throw EFCreateError(Format("Cannot create file %s", path));
    }
    const auto discard = [&] {
        if (!unnamed)
            ::unlink(temp.c_str());
    };

    mode_t mode = 0666;
    if (exists) {
        mode = old.st_mode & 07777;
        if (::geteuid() == 0)
            (void)::fchown(fd.get(), old.st_uid, old.st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(fd.get(), mode) != 0 || !WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
        discard();
        throw EWriteError("Failed to Save Stream");
    }
    if (unnamed && !NameUnnamedFile(fd.get(), temp))
        throw EFCreateError(Format("Cannot create file %s", path));
    if (::close(fd.release()) != 0) {
        ::unlink(temp.c_str());
        throw EWriteError("Failed to Save Stream");
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw EFCreateError(Format("Cannot create file %s", path));
    }
    // The rename itself must reach the disk too.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        (void)::fsync(dir.get());
}
