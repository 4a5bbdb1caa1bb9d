#pragma once

#include <cstdint>
#include <string>

struct TMemoryStatus {
    uint64_t TotalPhys = 0;  // bytes
    uint32_t MemoryLoad = 0; // percent in use, 0..100
};

// Reads /proc/meminfo; all zeros when it cannot be read.
TMemoryStatus GlobalMemoryStatus();

// Parses the text of /proc/meminfo (values in kB).
TMemoryStatus MemoryStatusFromMeminfo(const std::string& meminfoText);
