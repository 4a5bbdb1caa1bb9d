/*
 * Gives the journal code its folder and files by descriptor. OpenFolder checks the folder once it
 * is open, and the other functions take that descriptor with a bare name, so a path changed later
 * does not redirect them. Replacing a file goes through a temporary one, so that a reader of the
 * name finds the old bytes or the new.
 */
#include "journal/JournalFolder.h"

#include "platform/FileWrite.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace journal {

namespace {

// mkdir -p, the folders made private.
bool MakeFolder(const std::string& folder)
{
    // The search starts at 1 to skip the leading slash: /a/b makes /a and then, when no slash is
    // left, /a/b itself. A part that exists already counts as made.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

} // namespace

int OpenFolder(const std::string& folder, bool make, std::string& reason)
{
    reason.clear();
    if (make && !MakeFolder(folder)) {
        reason = std::strerror(errno);
        return -1;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (make || errno != ENOENT)
            reason = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    // Asked of the open descriptor and not of the path, so the folder checked is the folder used.
    // Mode 0755 passes, and 0775 is refused because the group may write.
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        reason = "it is not a folder of yours that only you can write to";
        ::close(fd);
        return -1;
    }
    return fd;
}

int OpenRegular(int folder, const std::string& name, struct stat& info, bool write)
{
    const int fd =
        ::openat(folder, name.c_str(), (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ReplaceFile(int folder, const std::string& name, std::string_view bytes)
{
    // Shared by all calls in the process, and atomic so that two threads cannot get the same
    // number.
    static std::atomic<unsigned> counter = 0;
    for (;;) {
        const std::string making = name + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".new";
        const int fd = ::openat(folder, making.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
        // A file of that name may remain from an earlier process with the same id; the next number
        // is tried.
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        // The bytes reach the disk before the rename, so that name does not come to stand for a
        // file whose content could still be lost.
        const bool written = WriteAll(fd, bytes) && ::fdatasync(fd) == 0;
        // The close comes first in the condition so that it happens even after a failed write; the
        // rename follows only if both went well.
        if (::close(fd) == 0 && written && ::renameat(folder, making.c_str(), folder, name.c_str()) == 0)
            return true;
        ::unlinkat(folder, making.c_str(), 0);
        // The temporary file has been removed, and what stood under name before is untouched.
        return false;
    }
}

} // namespace journal
