#include "modules/LFN_ALT.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <memory>

namespace {

bool hasWildcard(const std::string& s)
{
    return s.find_first_of("*?") != std::string::npos;
}

// ASCII letters only: a locale's tolower() would fold bytes such as 0xC4/0xE4
// in Latin-1 and make the result depend on the environment.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::string::size_type i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

std::string findLongNameImpl(const std::string& path)
{
    // A C path ends at the first NUL, so such a lookup would name another entry.
    if (path.find('\0') != std::string::npos)
        return {};

    const auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (dir.empty())
        dir = "/";
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);

    // Like FindFirstFile: nothing for a trailing separator or the root, and
    // wildcards only in the last component.
    if (last.empty() || hasWildcard(dir))
        return {};

    const bool pattern = hasWildcard(last);
    struct stat st;
    // lstat, not stat: a symbolic link, dangling or not, is an entry of its own.
    if (!pattern && lstat(path.c_str(), &st) == 0)
        return last;

    std::unique_ptr<DIR, DirCloser> d(opendir(dir.c_str()));
    if (!d)
        return {};

    // The first match in byte order is the smallest match, so one pass over the
    // entries does without collecting and sorting them. std::string compares
    // its bytes as unsigned char, which is byte order.
    std::string best;
    bool found = false;
    while (const dirent* e = readdir(d.get())) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const bool match = pattern ? fnmatch(last.c_str(), name.c_str(), 0) == 0
                                   : equalsIgnoringAsciiCase(name, last);
        if (match && (!found || name < best)) {
            best = name;
            found = true;
        }
    }
    return best;
}

} // namespace

std::string FindLongName(const std::string& path)
{
    try {
        return findLongNameImpl(path);
    } catch (...) {
        // Only allocation can throw here; a failed lookup is the documented answer.
        return {};
    }
}

std::string ExpandLongPath(const std::string& path)
{
    // One lookup per '/', each on the full prefix up to that component. The
    // spec works from the end with the prefixes as given, which is the same on
    // a file system that resolves short and wrong-case names by itself. Linux
    // does not, so the prefixes are built from the front out of the names
    // already found: that way a wrong-case folder does not hide the entries in
    // it. Where every folder is spelled as stored both orders give the same.
    auto slash = path.find('/');
    if (slash == std::string::npos)
        return path;

    std::string result = path.substr(0, slash);
    while (slash != std::string::npos) {
        const auto next = path.find('/', slash + 1);
        const std::string given = path.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1);
        const std::string found = FindLongName(result + '/' + given);
        // A missing entry keeps the name it was given (the spec drops it, which
        // loses the name of a file about to be created).
        result += '/';
        result += found.empty() ? given : found;
        slash = next;
    }
    return result;
}
