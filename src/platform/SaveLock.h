#pragma once
// Held while a save writes a file: the signals that end the program wait for it, so that no
// file is left half written over.
#include <mutex>

inline std::mutex& SaveLock()
{
    static std::mutex lock;
    return lock;
}
