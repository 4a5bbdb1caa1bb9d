#pragma once

// Long path resolution: paths rewritten with the names the file system stores.
// On Linux, where there are no short (8.3) names, "long name" means the stored
// spelling: a component given in the wrong letter case, or as a * / ? pattern
// in the last component, comes back as the entry is stored. Paths and names
// are byte strings; '/' separates components. No state, no errors reported;
// only running out of memory throws (std::bad_alloc, for the error box).

#include <string>

// The stored name of the entry that `path` names (its last component only), or
// "" when there is none. The folder part is found component by component, each
// by its exact name or else the first entry in byte order that equals it
// ignoring ASCII letter case; the part before the first '/' is used as given
// ("" being the root). In the last component the exact name comes first, then
// a * / ? pattern, then a match ignoring letter case. A wildcard in the folder
// part, or a path ending in '/', gives "".
std::string FindLongName(const std::string& path);

// `path` with every component after the first '/' replaced by its stored name,
// worked from the end: one FindLongName per '/', each on the whole path up to
// that component. The part before the first '/' is never looked up; a
// component that cannot be found keeps the text it was given.
std::string ExpandLongPath(const std::string& path);
