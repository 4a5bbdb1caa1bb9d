#pragma once
// Shared by the driver and the measuring child processes: a measurement row, its goal,
// and the line format the children report rows in.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values);

enum class Goal { None, MaxRatio, MaxValue };

// Floors are measured by a separate child, so a row names the floor it is compared with.
inline constexpr const char* kFloorRead = "read";      // read(2) + finding the line starts
inline constexpr const char* kFloorWrite = "write";    // write(2) + fsync to a fresh file
inline constexpr const char* kFloorFileSize = "bytes"; // the file's size, for memory rows
inline constexpr const char* kFloorGrep = "grep";      // grep -b -m1 -F of the find marker
inline constexpr const char* kFloorSed = "sed";        // sed s/~/#$/g of the replace document

// The find and replace documents: the generator's text, then for Find Next one marker line at
// the very end, and for Replace All a character the generator never writes, spread evenly.
inline constexpr double kFindMegabytes = 100;
inline constexpr double kReplaceMegabytes = 20;
inline constexpr const char* kFindMarker = "ZQXJ-END-MARKER";
inline constexpr char kReplaceChar = '~';
inline constexpr const char* kReplaceWith = "#$";
inline constexpr long kReplaceCount = 1'000'000;
// The same matches in a document this large, for Replace All's memory.
inline constexpr double kReplaceMemoryMegabytes = 200;

struct Row {
    std::string name;
    double value = 0;
    std::string unit = "ms";
    std::string floorKey; // empty: no floor
    Goal goal = Goal::None;
    double limit = 0;
};

std::string Serialize(const Row& row);
bool Parse(const std::string& line, Row& row);

// Kilobytes from /proc/self/status ("VmHWM", "VmRSS"); -1 when unavailable.
long ProcStatusKb(const char* field);

// Entry points of the child processes; each prints its lines on stdout.
int RunFloors(const std::string& path, const std::string& dir);
int RunSession(const std::string& path, const std::string& dir, double megabytes, bool oneLine, char* argv0);
int RunSearch(const std::string& findPath, const std::string& replacePath, const std::string& dir, char* argv0);
int RunReplaceMemory(const std::string& path, const std::string& dir, char* argv0);
// One big command on the document at path (commands.cpp), its journals in the folder state;
// "recover" recovers the journal that "leave-journal" left there.
std::vector<std::string> CommandNames();
int RunCommand(const std::string& name, const std::string& path, const std::string& state, char* argv0);
// The size of the document the commands are measured on.
inline constexpr double kCommandMegabytes = 100;

} // namespace bench
