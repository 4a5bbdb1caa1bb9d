#pragma once
// The thread that writes the journals, so that the GUI thread never waits on the disk: edits
// are queued in memory, the writer appends them to their files as they come and syncs the
// files to disk at most a second after they were written. Internal to the journal.
#include "platform/FileIdentity.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace journal {

struct Channel;

// A journal whose file is made in folder, beginning with header, once it has a record. Made
// from a file (basePath not empty), the journal keeps a copy of it as the text the edits are
// made on, copied from the disk while the file is still as identity says.
std::shared_ptr<Channel> Open(const std::string& folder, std::string header, std::string basePath = {},
                              FileIdentity baseIdentity = {});
// Takes over the journal file in folder, left by another process and held by fd (open to
// write, locked, given to the journal only when this succeeds): its first length bytes are
// kept and the records from here on follow them. Null when it cannot be written.
std::shared_ptr<Channel> Adopt(const std::string& folder, const std::string& file, int fd, off_t length);
// Queues one edit; nothing once the journal was discarded.
void Append(Channel& channel, std::int64_t position, std::int64_t removed, std::string_view inserted);
// The journal's file is removed and nothing more is written to it.
void Discard(const std::shared_ptr<Channel>& channel);
// Returns once everything queued before the call is written and synced, or has failed.
void Flush();

// Runs on the writer thread when journals cannot be made or written, once until one is written
// again. What was written stays; what was not is kept and tried again with the next edit.
void SetFailureHandler(std::function<void(const std::string& folder, const std::string& reason)> handler);

// Where the journal's file is, empty until it is made.
std::string FileOf(const Channel& channel);

} // namespace journal
