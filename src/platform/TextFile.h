#pragma once
#include "platform/Types.h"

// The whole contents of a regular file; EFOpenError "Cannot open file %s" otherwise.
std::string ReadWholeFile(const AnsiString& path);

// Replaces the file's contents with bytes, or leaves the file as it was: the bytes go to a
// temporary file beside it, which takes the file's place only once all of them are on disk.
// The mode is kept and a symbolic link stays a link to its target, now rewritten.
// EFCreateError "Cannot create file %s" when the file cannot be written at all,
// EWriteError "Failed to Save Stream" when writing fails part way.
void WriteWholeFile(const AnsiString& path, const std::string& bytes);
