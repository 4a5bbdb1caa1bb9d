#pragma once
#include "platform/Types.h"

// True only for an existing regular file (a folder, a pipe or a device is not one).
bool FileExists(const AnsiString& path);
// What follows the last '/'.
AnsiString ExtractFileName(const AnsiString& path);
// True for a symbolic link, whether or not it leads to anything.
bool IsSymbolicLink(const AnsiString& path);
