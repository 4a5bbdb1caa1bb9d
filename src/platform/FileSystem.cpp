#include "platform/FileSystem.h"

#include <sys/stat.h>

bool FileExists(const AnsiString& path)
{
    struct stat info {};
    return !path.empty() && path.find('\0') == AnsiString::npos && ::stat(path.c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

AnsiString ExtractFileName(const AnsiString& path)
{
    const auto slash = path.rfind('/');
    return slash == AnsiString::npos ? path : path.substr(slash + 1);
}
