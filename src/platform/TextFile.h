#pragma once
#include "platform/FileIdentity.h"
#include "platform/Types.h"

#include <cstddef>
#include <functional>

// The whole contents of a regular file; EFOpenError "Cannot open file %s" otherwise.
// read, when given, receives the identity of the file the bytes came from. A file larger than
// the editor can hold, or one that does not know its size and reads on beyond that, is refused
// (EFOpenError "Sorry, Tarvik cannot open file: %s" and why) without reading it whole; running
// out of memory is OutOfMemoryOpening.
std::string ReadWholeFile(const AnsiString& path, FileIdentity* read = nullptr);
// What opening path ends on when memory runs out on the way: an EFOpenError that says so.
EFOpenError OutOfMemoryOpening(const AnsiString& path);

// Writes the file's bytes to out, exactly as many as the receiver was told.
using FileFill = std::function<void(char* out)>;
using FileReceiver = std::function<void(size_t size, const FileFill& fill)>;
// As ReadWholeFile, into memory of the receiver's own, so that a document can take the file
// without a second copy: receive is called once with the file's size, and fill reads the file
// into out (EFOpenError "Cannot open file %s" when it has fewer bytes by then). What receive
// throws passes on, and running out of memory in it too is OutOfMemoryOpening. Gives the
// identity of the file read.
FileIdentity ReadWholeFileInto(const AnsiString& path, const FileReceiver& receive);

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
FileIdentity WriteWholeFile(const AnsiString& path, const std::string& bytes, const FileAtPath* expected = nullptr);
