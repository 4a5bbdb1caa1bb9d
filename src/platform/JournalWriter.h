#pragma once
// The thread that writes the journals, so that the GUI thread never waits on the disk: edits
// are queued in memory, the writer appends them to their files as they come and syncs the
// files to disk at most a second after they were written. Internal to the platform layer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace journal {

struct Channel;

// A journal whose file is made in folder, beginning with header, once it has a record.
std::shared_ptr<Channel> Open(const std::string& folder, std::string header);
// Queues one edit; nothing once the journal has failed or was discarded.
void Append(Channel& channel, std::int64_t position, std::int64_t removed, std::string_view inserted);
// The journal's file is removed and nothing more is written to it.
void Discard(const std::shared_ptr<Channel>& channel);
// Returns once everything queued before the call is written and synced, or has failed.
void Flush();

// Runs on the writer thread when a journal cannot be made or written (errno in error); that
// journal's file is then removed and it takes no more records.
void SetFailureHandler(std::function<void(const std::string& folder, int error)> handler);

// Where the journal's file is, empty until it is made.
std::string FileOf(const Channel& channel);

} // namespace journal
