#include "platform/FileSystem.h"

#include <sys/stat.h>

namespace {

// What stat (or, for the link itself, lstat) says of a path that can name a file at all.
bool Look(const AnsiString& path, bool followLink, struct stat& info)
{
    if (path.empty() || path.find('\0') != AnsiString::npos)
        return false;
    return (followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) == 0;
}

} // namespace

bool FileExists(const AnsiString& path)
{
    struct stat info {};
    return Look(path, true, info) && S_ISREG(info.st_mode);
}

bool IsSymbolicLink(const AnsiString& path)
{
    struct stat info {};
    return Look(path, false, info) && S_ISLNK(info.st_mode);
}

AnsiString ExtractFileName(const AnsiString& path)
{
    const auto slash = path.rfind('/');
    return slash == AnsiString::npos ? path : path.substr(slash + 1);
}
