#pragma once
// The copy of a document's file that its journal keeps, the text the edits are made on: what
// recovers them when the file has changed or is not there. Internal to the journal.
#include "journal/JournalFormat.h"
#include "platform/FileIdentity.h"

#include <optional>
#include <string>

namespace journal {

// Copies length bytes from the start of from to fd's offset, in the kernel where it can
// (sharing the blocks where the file system allows).
bool CopyBytes(int from, int fd, std::uint64_t length);

// Appends to the journal fd (at its offset) the length and bytes of the file at path, or
// kNoBase when the file is no longer as identity says. False when writing to fd fails.
bool WriteBase(int fd, const std::string& path, const FileIdentity& identity);

// The text the edits of a journal held by fd were made on, line breaks as CR LF; none when the
// copy is missing or not the text the header says.
std::optional<std::string> ReadBase(int fd, const Contents& contents);

} // namespace journal
