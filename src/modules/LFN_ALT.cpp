#include "modules/LFN_ALT.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <memory>

namespace {

bool hasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// ASCII letters only: a locale's tolower() would fold bytes such as 0xC4/0xE4
// in Latin-1 and make the result depend on the environment.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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

// lstat, not stat: a symbolic link, dangling or not, is an entry of its own.
bool entryExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// Folders are kept as prefixes: "" is the current folder, otherwise they end in '/'.
// Returns the first entry in byte order whose name `match` accepts, or "".
template <class Match>
std::string firstEntry(const std::string& folder, Match match)
{
    std::unique_ptr<DIR, DirCloser> d(opendir(folder.empty() ? "." : folder.c_str()));
    if (!d)
        return {};
    // The first match in byte order is the smallest one, so a single pass does
    // without sorting. std::string compares its bytes as unsigned char.
    std::string best;
    while (const dirent* e = readdir(d.get())) {
        const std::string name = e->d_name;
        if (name != "." && name != ".." && match(name) && (best.empty() || name < best))
            best = name;
    }
    return best;
}

std::string findCaseless(const std::string& folder, const std::string& name)
{
    return firstEntry(folder, [&](const std::string& entry) { return equalsIgnoringAsciiCase(entry, name); });
}

std::string findPattern(const std::string& folder, const std::string& pattern)
{
    return firstEntry(folder,
                      [&](const std::string& entry) { return fnmatch(pattern.c_str(), entry.c_str(), 0) == 0; });
}

// The folder named by `given` with each component after the first '/' spelled
// as stored, as a prefix; false when one of them is not there. Resolving the
// folder here is what lets a wrong-case path work from its end.
bool resolveFolder(const std::string& given, std::string& folder)
{
    auto slash = given.find('/');
    folder = given.substr(0, slash) + '/';
    while (slash != std::string::npos) {
        const auto next = given.find('/', slash + 1);
        const std::string component = given.substr(slash + 1, next == std::string::npos ? next : next - slash - 1);
        slash = next;
        if (component.empty())
            continue;
        const std::string stored = entryExists(folder + component) ? component : findCaseless(folder, component);
        if (stored.empty())
            return false;
        folder += stored + '/';
    }
    return true;
}

} // namespace

std::string FindLongName(const std::string& path)
{
    // A C path ends at the first NUL, so such a lookup would name another entry.
    if (path.find('\0') != std::string::npos)
        return {};

    const auto slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string given = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (last.empty() || hasWildcard(given))
        return {};
    if (entryExists(path))
        return last;

    std::string folder;
    if (slash != std::string::npos && !resolveFolder(given, folder))
        return {};
    if (entryExists(folder + last))
        return last;
    std::string found = hasWildcard(last) ? findPattern(folder, last) : std::string();
    if (found.empty())
        found = findCaseless(folder, last);
    return found;
}

std::string ExpandLongPath(const std::string& path)
{
    std::string rest = path;
    std::string resolved;
    for (auto slash = rest.rfind('/'); slash != std::string::npos; slash = rest.rfind('/')) {
        std::string name = FindLongName(rest);
        if (name.empty())
            name = rest.substr(slash + 1);
        resolved.insert(0, '/' + name);
        rest.resize(slash);
    }
    return rest + resolved;
}
