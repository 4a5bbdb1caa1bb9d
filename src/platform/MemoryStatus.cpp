/*
 * Turns the kernel's memory report into a total in bytes and a rounded percentage in use. The file
 * is read whole and its text handed to a parser that touches no disk, so the arithmetic also works
 * on any text supplied. Both results start at zero, and each early return leaves whatever is not
 * yet known at zero.
 */
#include "platform/MemoryStatus.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace {

// Values in kB; an empty optional means the line was absent or had no number, which differs from a
// reported 0.
struct TMeminfoFields {
    std::optional<uint64_t> MemTotal, MemAvailable, MemFree, Buffers, Cached;
};

TMeminfoFields ParseFields(const std::string& text)
{
    TMeminfoFields fields;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon);
        std::optional<uint64_t>* slot = nullptr;
        if (key == "MemTotal")
            slot = &fields.MemTotal;
        else if (key == "MemAvailable")
            slot = &fields.MemAvailable;
        else if (key == "MemFree")
            slot = &fields.MemFree;
        else if (key == "Buffers")
            slot = &fields.Buffers;
        else if (key == "Cached")
            slot = &fields.Cached;
        if (!slot)
            continue;
        // Extraction skips the padding and stops before the unit, so " 2048 kB" gives 2048.
        std::istringstream value(line.substr(colon + 1));
        uint64_t kb = 0;
        if (value >> kb)
            *slot = kb;
    }
    return fields;
}

} // namespace

TMemoryStatus MemoryStatusFromMeminfo(const std::string& meminfoText)
{
    const TMeminfoFields fields = ParseFields(meminfoText);
    TMemoryStatus status;
    const uint64_t totalKb = fields.MemTotal.value_or(0);
    if (totalKb == 0)
        return status;
    status.TotalPhys = totalKb * 1024;

    // Kernels before 3.14 have no MemAvailable; free + buffers + page cache is the usual stand-in.
    uint64_t availableKb = 0;
    if (fields.MemAvailable)
        availableKb = *fields.MemAvailable;
    else if (fields.MemFree)
        availableKb = *fields.MemFree + fields.Buffers.value_or(0) + fields.Cached.value_or(0);
    else
        return status;

    // Guards the unsigned subtraction below from wrapping; the load stays 0 while the total is
    // kept.
    if (availableKb >= totalKb)
        return status;
    const uint64_t usedKb = totalKb - availableKb;
    // Integer round-half-up; kB values are far too small for 100 * used to overflow.
    const uint64_t load = (usedKb * 200 + totalKb) / (totalKb * 2);
    // With 8000 kB total and 5000 available, 3000 are used: 608000 / 16000 gives 38 for 37.5
    // percent.
    status.MemoryLoad = static_cast<uint32_t>(load > 100 ? 100 : load);
    return status;
}

TMemoryStatus GlobalMemoryStatus()
{
    std::ifstream file("/proc/meminfo");
    if (!file)
        return {};
    std::ostringstream text;
    text << file.rdbuf();
    return MemoryStatusFromMeminfo(text.str());
}
