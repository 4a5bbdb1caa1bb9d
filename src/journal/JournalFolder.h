#pragma once
// The state folder that holds the journals, and the files in it, reached only through the
// folder's own descriptor: another user who can write where the path leads must not make the
// program write elsewhere. Internal to the journal.
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace journal {

// The folder, made private if it is not there and make is set, opened and found to be the
// user's own and writable by no one else; -1 otherwise, reason saying why (empty when the
// folder is not there and make is not set).
int OpenFolder(const std::string& folder, bool make, std::string& reason);

// A regular file in the folder, opened to read (and write) without following a link or waiting
// on a pipe, info its state; -1 when it is anything else.
int OpenRegular(int folder, const std::string& name, struct stat& info, bool write);

// Puts bytes under name by writing them to a fresh file and renaming that over name.
bool ReplaceFile(int folder, const std::string& name, std::string_view bytes);

} // namespace journal
