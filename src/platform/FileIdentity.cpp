/*
 * Resolves a path through its symbolic links to the file a save would write, and takes that file's
 * identity from stat.
 */
#include "platform/FileIdentity.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

FileIdentity IdentityOf(const struct stat& info)
{
    return {true,
            uint64_t(info.st_dev),
            uint64_t(info.st_ino),
            int64_t(info.st_size),
            int64_t(info.st_mtim.tv_sec),
            int64_t(info.st_mtim.tv_nsec)};
}

AnsiString WriteTarget(const AnsiString& path)
{
    AnsiString target = path;
    // The limit ends a circle of links; the name reached after 40 steps is then returned.
    for (int depth = 0; depth < 40; ++depth) {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer);
        if (n <= 0)
            return target;
        AnsiString link(buffer, size_t(n));
        // A relative link counts from its own folder: "/a/b" holding "c" leads to "/a/c".
        if (link.front() != '/') {
            const auto slash = target.rfind('/');
            link = (slash == AnsiString::npos ? AnsiString() : target.substr(0, slash + 1)) + link;
        }
        target = link;
    }
    return target;
}

FileAtPath LookAtPath(const AnsiString& path)
{
    FileAtPath found{WriteTarget(path), {}, false};
    struct stat info {};
    // If stat fails but lstat succeeds, the link exists without a target.
    if (::stat(path.c_str(), &info) == 0)
        found.Identity = IdentityOf(info);
    else
        found.Dangling = ::lstat(path.c_str(), &info) == 0;
    return found;
}
