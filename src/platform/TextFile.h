#pragma once
#include "platform/FileIdentity.h"
#include "platform/Types.h"

#include <cstddef>
#include <functional>
#include <string_view>

// Reads the whole contents of a regular file straight into memory the caller provides:
// load(size, fill) is called once and calls fill(out) once, out having room for size bytes;
// what load throws passes on. EFOpenError "Cannot open file %s" otherwise. read, when given,
// receives the identity of the file the bytes came from. A file larger than the editor can
// hold, or one that does not know its size and reads on beyond that, is refused (EFOpenError
// "Sorry, Tarvik cannot open file: %s" and why) without reading it whole, and so is one that
// memory cannot hold.
using FileLoader = std::function<void(std::size_t size, const std::function<void(char* out)>& fill)>;
void LoadWholeFile(const AnsiString& path, const FileLoader& load, FileIdentity* read = nullptr);

// Replaces the file's contents with bytes, or leaves the file as it was, and gives the identity
// of the file written. The bytes go to a temporary file beside it, which takes the file's place
// only once all of them are on disk. Where that would lose the file's owner, group, mode,
// extended attributes or other hard links, or the folder refuses it, the file is written in
// place: room for the new bytes is taken first, and the old ones are put back if writing fails.
// A symbolic link stays a link to its target, now rewritten.
// expected, when given, is what the caller found at path (LookAtPath): if path now leads
// elsewhere, or to a file in another state, nothing is written.
// EFCreateError "Cannot create file %s" when the file cannot be written at all,
// EWriteError "Failed to Save Stream" when writing fails part way.
FileIdentity WriteWholeFile(const AnsiString& path, std::string_view bytes, const FileAtPath* expected = nullptr);
