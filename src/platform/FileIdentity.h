#pragma once
// Which file a document was read from or written to, and the state it was left in, so that a
// later save can tell whether another program has changed it or put another file in its place.
#include "platform/Types.h"

#include <cstdint>

struct stat;

struct FileIdentity {
    bool Exists = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifiedSeconds = 0;
    int64_t ModifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& info);

// The file a save of path writes: symbolic links are followed to their (possibly missing)
// target, which is named by joining each link's text to the folder the link is in.
AnsiString WriteTarget(const AnsiString& path);

// What path leads to now, following links as a save does.
struct FileAtPath {
    AnsiString Where; // the file at the end of the links
    FileIdentity Identity;
    bool Dangling = false; // a link that leads to no file
};
FileAtPath LookAtPath(const AnsiString& path);
