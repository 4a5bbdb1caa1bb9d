#pragma once

// Long path resolution (spec Part 1.3): paths rewritten with the names the file
// system stores. On Linux, where there are no short (8.3) names, "long name"
// means the stored spelling: a component given in the wrong letter case, or as
// a * / ? pattern in the last component, comes back as the entry is stored.
// Paths and names are byte strings; '/' separates components. No state, no
// errors reported, nothing thrown.

#include <string>

// The stored name of the entry that `path` names (its last component only), or
// "" when there is none. The folder part is used as given; wildcards are
// honoured in the last component only.
std::string FindLongName(const std::string& path);

// `path` with every component after the first '/' replaced by its stored name.
// The part before the first '/' is never looked up and stays as given; a
// component that cannot be found keeps the text it was given.
std::string ExpandLongPath(const std::string& path);
