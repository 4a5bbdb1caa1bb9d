// tarvik-bench [--sizes 1,10,100] [--line 10] [--dir DIR] [--search-only | --no-search | --commands-only | --no-commands] [--keep]
//
// Generates documents of the given sizes (MB) and one of a single line, then measures each in
// fresh processes (this program again, with --floors and --one or --one-line), then find and
// replace (--search, and --replace-memory for Replace All's memory), and prints every figure
// beside its floor.
// A measurement, not a test: it always exits 0.
#include "bench.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The program plays two roles. As parent it writes synthetic documents, starts itself again as a
// child for each measurement and reads that child's standard output line by line; as child it
// matches its arguments by position in main and hands over to one of the bench::Run functions.
// Rows a child prints are set against a map of floors, which must be filled before the rows that
// refer to it are printed. Troubles gather in one notes list, shown after the table. The
// generators and edits rely on each document being built from lines of exactly kLineBytes bytes,
// which lets them compute positions instead of searching.
constexpr size_t kLineBytes = 80; // 78 visible characters and CR LF
constexpr size_t kVisible = kLineBytes - 2;

// sizeRows, search and commands pick the three groups of measurements independently. ownDir stays
// true until --dir is given, and decides whether main creates the directory and may delete it at
// the end.
struct Options {
    std::vector<double> sizes{1, 10, 100};
    double lineMegabytes = 10; // the document of one line; 0: none
    std::string dir;
    bool ownDir = true;
    bool sizeRows = true;
    bool search = true;
    bool commands = true; // the big commands on one document, each in a process of its own
    bool keep = false;    // leave the documents, to rerun a child by hand (under a profiler)
    bool utf8 = true;     // also the largest size and the line in UTF-8
};

// --- documents --------------------------------------------------------------------------------

// Fixed seed: every run measures the same text.
class Random {
public:
    // Advances the state by a fixed odd step, then scrambles a copy with shifts and
    // multiplications. Unsigned wrap-around is part of the arithmetic, so the sequence is the same
    // on every platform.
    uint64_t Next()
    {
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must not be 0, since it is the divisor.
    size_t Below(size_t n) { return size_t(Next() % n); }

private:
    uint64_t state_ = 20240611;
};

// Adding, removing or reordering an entry here or in kWords changes what each random draw selects,
// and so the text of every document; figures taken before and after would no longer be for the
// same input. An entry must not contain a line break, or lines would stop being one per
// kLineBytes.
const char* const kTags[] = {
    "<p>",
    "</p>",
    "<div class=\"content\">",
    "</div>",
    "<span style=\"color:#336699\">",
    "</span>",
    "<a href=\"catalog/item42.asp?id=17\">",
    "</a>",
    "<td align=\"left\" valign=\"top\">",
    "</td>",
    "<tr>",
    "</tr>",
    "<br>",
    "<b>",
    "</b>",
    "<i>",
    "</i>",
    "<li>",
    "</li>",
    "<img src=\"images/logo.gif\" alt=\"\">",
    "<% Response.Write(strName) %>",
    "<font face=\"Arial\" size=\"2\">",
    "</font>",
    "&nbsp;",
    "&amp;",
};

const char* const kWords[] = {
    "the",      "quick",  "brown",  "fox",      "jumps",   "over",    "lazy",    "dog",     "editor",   "window",
    "document", "page",   "server", "client",   "table",   "row",     "column",  "value",   "select",   "option",
    "customer", "order",  "price",  "shipping", "address", "account", "session", "request", "response", "form",
    "input",    "button", "submit", "search",   "results", "about",   "contact", "welcome", "home",     "news",
    "a",        "an",     "of",     "to",       "and",     "in",      "is",      "for",     "with",     "on",
    "by",       "at",     "from",   "this",     "that",
};

// Pads the end of a line. It has no blank, so the padding reads as one long word.
const char kFiller[] = "internationalizationcharacteristically";

// Appends one line of exactly kLineBytes bytes: an indent of 0, 2, 4 or 6 blanks, random tokens
// until the next would not fit, padding up to kVisible, then CR LF.
void AppendLine(std::string& out, Random& random)
{
    const size_t start = out.size();
    const size_t indent = random.Below(4) * 2;
    out.append(indent, ' ');
    bool first = true;
    for (;;) {
        const bool tag = random.Below(3) == 0;
        const char* token = tag ? kTags[random.Below(std::size(kTags))] : kWords[random.Below(std::size(kWords))];
        // The separating blank counts towards the length, except before the first token, which
        // follows the indent directly.
        const size_t length = std::strlen(token) + (first ? 0 : 1);
        // The token that does not fit is dropped, not retried with a shorter one; the padding
        // below takes up the gap.
        if (out.size() - start + length > kVisible)
            break;
        if (!first)
            out += ' ';
        out += token;
        first = false;
    }
    // Fills the gap exactly. With 70 characters used, 8 are left: one blank and the 7 letters
    // "interna". With 2 left the result is a blank and a full stop, with 1 left just a full stop,
    // and with 0 nothing.
    size_t left = kVisible - (out.size() - start);
    if (left >= 2) {
        out += ' ';
        --left;
    }
    // The size of kFiller includes its terminating NUL, hence the minus 1; without it a NUL byte
    // could end up in the document.
    for (size_t i = 0; i < left; ++i)
        out += left == 1 ? '.' : kFiller[i % (sizeof kFiller - 1)];
    out += "\r\n";
}

// Rounds down to whole lines, but never below one line. For 1 MB, 1048576 / 80 gives 13107 lines,
// so 1048560 bytes. Callers derive the file size floor from this result, not from the size asked
// for.
size_t BytesFor(double megabytes)
{
    const auto bytes = size_t(std::llround(megabytes * 1024 * 1024));
    return std::max(kLineBytes, bytes / kLineBytes * kLineBytes);
}

// Edits a chunk of whole lines in place; offset is the chunk's first byte in the file.
using ChunkEdit = std::function<void(std::string& chunk, size_t offset)>;

// The document of `bytes` bytes, each chunk passed through `edit`, then `tail`.
bool Generate(const std::string& path, size_t bytes, const ChunkEdit& edit = {}, const std::string& tail = {})
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // Each document starts from a fresh generator, so before any edit a smaller document is the
    // beginning of a larger one.
    Random random;
    std::string chunk;
    // The loop below stops at the first line that reaches 1 MiB, so a chunk can exceed that by
    // less than one line; the extra kLineBytes avoids a reallocation.
    chunk.reserve((1 << 20) + kLineBytes);
    bool ok = true;
    for (size_t written = 0; written < bytes && ok;) {
        chunk.clear();
        // Only whole lines are added, so each chunk starts at a multiple of kLineBytes, which the
        // edits depend on. The document ends at exactly `bytes` only if that is a multiple of
        // kLineBytes too, as BytesFor ensures.
        while (chunk.size() < (1u << 20) && written + chunk.size() < bytes)
            AppendLine(chunk, random);
        // The edit runs before the write and must keep the chunk's length, because `written` is
        // both the loop's progress and the offset given to the next edit.
        if (edit)
            edit(chunk, written);
        ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
        written += chunk.size();
    }
    ok = ok && std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
    // On disk before anything is timed, so no save's fsync pays for this write-back.
    ok = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0 && ok;
    // The file is closed even after an earlier failure, and a failing close also makes the result
    // false.
    return std::fclose(file) == 0 && ok;
}

// Overwrites `count` visible characters, evenly spaced over the whole document, with `c`.
ChunkEdit SpreadEvenly(size_t bytes, size_t count, char c)
{
    // Counts the characters of the document without the line ends, so that no replacement can land
    // on a CR or LF.
    const size_t visible = bytes / kLineBytes * kVisible;
    // Held by shared pointer because the lambda cannot change its own copies and std::function may
    // copy it; all copies then advance one counter. The edit therefore serves one document only,
    // with its chunks given in order.
    auto next = std::make_shared<size_t>(0);
    return [=](std::string& chunk, size_t offset) {
        // Resumes where the previous chunk stopped. Positions never decrease, so the first one
        // beyond this chunk ends the loop and is taken up again by a later chunk.
        for (; *next < count; ++*next) {
            // Multiplies before dividing, so the rounding does not add up over the document. As
            // long as count is not above visible, each step moves on by at least one character and
            // no position is hit twice.
            const size_t v = size_t(uint64_t(*next) * visible / count);
            // Turns an index among visible characters into a byte offset by adding back the line
            // ends passed. Character 80 is in the second line at column 2: 80 / 78 * 80 + 80 % 78
            // = 82.
            const size_t at = v / kVisible * kLineBytes + v % kVisible;
            if (at >= offset + chunk.size())
                break;
            chunk[at - offset] = c;
        }
    };
}

// The same text with every line break a blank instead: one line, as a minified page is.
void JoinLines(std::string& chunk, size_t)
{
    // Two bytes are replaced by two blanks, so the document keeps its size and offsets. The last
    // line end goes as well, leaving no line break at all.
    for (size_t at = chunk.find("\r\n"); at != std::string::npos; at = chunk.find("\r\n", at + 2))
        chunk.replace(at, 2, "  ");
}

// The last two visible characters of every line an e acute in UTF-8 (C3 A9): a UTF-8 document
// whose every line holds a character beyond ASCII, the lines as long as before.
void AccentEveryLine(std::string& chunk, size_t)
{
    // Counts on the chunk starting at a line start: the first pair is at bytes 76 and 77, the next
    // at 156 and 157. Both bytes are overwritten together, so neither the file size nor the CR LF
    // is touched.
    for (size_t at = kVisible - 2; at + 1 < chunk.size(); at += kLineBytes) {
        chunk[at] = '\xC3';
        chunk[at + 1] = '\xA9';
    }
}

// --- child processes --------------------------------------------------------------------------

struct ChildResult {
    std::vector<std::string> lines;
    std::string failure; // empty when it ran to the end
};

// Runs this program with the given arguments, arguments[0] being the child's argv[0], and blocks
// until it ends. Standard output is captured; standard error stays shared with the parent, so
// progress and messages show at once. Lines received before a failure are kept, which lets callers
// print the rows that were finished.
ChildResult RunChild(const std::vector<std::string>& arguments)
{
    ChildResult result;
    int fds[2];
    if (::pipe(fds) != 0) {
        result.failure = std::strerror(errno);
        return result;
    }
    // Sends out what is buffered so far, so that rows already printed come before anything the
    // child writes to standard error.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        // Read before the closes, which may change errno.
        result.failure = std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        // The pointers refer to the strings in `arguments`, which stay alive until execv replaces
        // the process image. execv wants a list ended by a null pointer.
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        // Reached only when execv fails. _Exit skips the exit handlers and stdio buffers inherited
        // from the parent; the parent reports "exit status 127".
        std::_Exit(127);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    // Reads until end of file, which comes only when every copy of the write end is closed; that
    // is why the parent closes its own first. Draining the pipe before waiting also matters: a
    // child blocked on a full pipe would never exit.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    // A signal may interrupt the wait; without the retry, status would still be 0 and the run
    // would pass for a success.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFSIGNALED(status))
        result.failure = "killed by signal " + std::to_string(WTERMSIG(status));
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        result.failure = "exit status " + std::to_string(WEXITSTATUS(status));
    // Text after the last newline is dropped, so a row cut short by a crash is not parsed.
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        result.lines.push_back(text.substr(at, nl - at));
    return result;
}

// --- the table --------------------------------------------------------------------------------

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// NaN marks a figure that does not exist and prints as a dash. Below 10 there are two decimals,
// otherwise one: 9.5 gives "9.50 ms", 12.34 gives "12.3 ms".
std::string Figure(double value, const std::string& unit)
{
    if (std::isnan(value))
        return "-";
    return Fixed(value, value < 10 ? 2 : 1) + ' ' + unit;
}

// Whole sizes carry no decimals: 10 gives "10 MB", 0.5 gives "0.50 MB".
std::string SizeLabel(double megabytes)
{
    return (megabytes == std::floor(megabytes) ? Fixed(megabytes, 0) : Fixed(megabytes, 2)) + " MB";
}

// The widths are minimums: a longer text is not cut but pushes the rest of its row to the right.
// PrintHeader repeats the same widths for its rule, so the two change together.
void PrintLine(const std::string& size, const std::string& name, const std::string& value, const std::string& floor,
               const std::string& ratio, const std::string& goal, const std::string& result)
{
    std::printf("%-10s %-36s %12s %12s %9s %9s  %s\n", size.c_str(), name.c_str(), value.c_str(), floor.c_str(),
                ratio.c_str(), goal.c_str(), result.c_str());
}

void PrintHeader()
{
    PrintLine("size", "measurement", "value", "floor", "ratio", "goal", "result");
    std::printf("%s\n", std::string(10 + 1 + 36 + 1 + 12 + 1 + 12 + 1 + 9 + 1 + 9 + 2 + 6, '-').c_str());
}

void PrintRow(const std::string& size, const bench::Row& row, const std::map<std::string, double>& floors)
{
    // Stays NaN when the row names no floor or the floor was not measured. NaN carries through the
    // division, so the ratio is then unknown too.
    double floor = std::nan("");
    if (!row.floorKey.empty()) {
        const auto it = floors.find(row.floorKey);
        if (it != floors.end())
            floor = it->second;
    }
    const double ratio = row.value / floor;
    const std::string floorUnit = row.floorKey == bench::kFloorFileSize ? "MB" : "ms";
    std::string goal = "-";
    std::string result = "info";
    if (row.goal == bench::Goal::MaxRatio) {
        goal = "<= " + Fixed(row.limit, row.limit == std::floor(row.limit) ? 0 : 1) + "x";
        // The NaN test comes first because NaN <= limit is false and would show as MISS. With 30
        // ms against a floor of 20 ms and a limit of 2, the ratio is 1.5 and the row passes.
        result = std::isnan(ratio) ? "?" : ratio <= row.limit ? "PASS" : "MISS";
    } else if (row.goal == bench::Goal::MaxValue) {
        // An absolute limit, judged in the row's own unit; a missing floor does not affect it.
        goal = "<= " + Fixed(row.limit, 0) + " " + row.unit;
        result = row.value <= row.limit ? "PASS" : "MISS";
    }
    PrintLine(size, row.name, Figure(row.value, row.unit), Figure(floor, floorUnit),
              std::isnan(ratio) ? "-" : Fixed(ratio, 1) + "x", goal, result);
}

// Generates one document, runs the floor child and then the session child on it, and removes it.
// The children run one after the other, so neither competes with the other for processor or disk.
void MeasureSize(const std::string& self, const Options& options, double megabytes, bool oneLine,
                 std::vector<std::string>& notes, bool utf8 = false)
{
    const std::string size = SizeLabel(megabytes) + (oneLine ? " line" : "") + (utf8 ? " UTF-8" : "");
    const size_t bytes = BytesFor(megabytes);
    const std::string path = options.dir + "/tarvik-bench-" + Fixed(megabytes, 2) + (oneLine ? "MB-line" : "MB") +
                             (utf8 ? "-utf8.htm" : ".htm");
    std::fprintf(stderr, "tarvik-bench: %s: generating %zu bytes\n", size.c_str(), bytes);
    ChunkEdit edit;
    if (utf8 && oneLine)
        edit = [](std::string& chunk, size_t offset) {
            AccentEveryLine(chunk, offset);
            JoinLines(chunk, offset);
        };
    else if (utf8)
        edit = AccentEveryLine;
    else if (oneLine)
        edit = JoinLines;
    if (!Generate(path, bytes, edit)) {
        PrintLine(size, "generate " + path, "failed", "-", "-", "-", "");
        std::remove(path.c_str());
        return;
    }

    // The size floor is known here without a child; the others are added from the floor run's
    // output.
    std::map<std::string, double> floors{{bench::kFloorFileSize, double(bytes) / (1024.0 * 1024.0)}};
    std::fprintf(stderr, "tarvik-bench: %s: floors\n", size.c_str());
    const ChildResult floorRun =
        RunChild({self, "--floors", Fixed(megabytes, 6), "--file", path, "--dir", options.dir});
    for (const std::string& line : floorRun.lines) {
        char key[32];
        double ms = 0;
        // The width 31 leaves room for the terminating NUL in key. Both fields must be read, or
        // the line is tried as a note.
        if (std::sscanf(line.c_str(), "FLOOR\t%31s\t%lf", key, &ms) == 2)
            floors[key] = ms;
        else if (line.rfind("NOTE\t", 0) == 0)
            notes.push_back(size + ": floors: " + line.substr(5));
    }
    // Not fatal: the session still runs, and rows whose floor is missing show a dash, with "?" in
    // place of a verdict on a ratio.
    if (!floorRun.failure.empty())
        notes.push_back(size + ": the floor process failed: " + floorRun.failure);

    std::fprintf(stderr, "tarvik-bench: %s: editor session\n", size.c_str());
    const ChildResult run =
        RunChild({self, oneLine ? "--one-line" : "--one", Fixed(megabytes, 6), "--file", path, "--dir", options.dir});
    for (const std::string& line : run.lines) {
        bench::Row row;
        if (bench::Parse(line, row))
            PrintRow(size, row, floors);
        else if (line.rfind("NOTE\t", 0) == 0)
            notes.push_back(size + ": " + line.substr(5));
    }
    if (!run.failure.empty()) {
        PrintLine(size, "editor session", "failed", "-", "-", "-", run.failure);
        notes.push_back(size + ": the editor session failed (" + run.failure +
                        "); rows after the last one are missing");
    }
    std::fflush(stdout);
    std::remove(path.c_str());
}

// The rows of a search child: it reports a floor before the rows compared with it, and the size
// of each row's document.
void PrintSearchRows(const ChildResult& run, std::map<std::string, double> floors, std::string size,
                     std::vector<std::string>& notes)
{
    // Order matters within the output: a FLOOR or SIZE line affects only the rows after it. Both
    // maps and label are local copies, so nothing carries over to another run.
    for (const std::string& line : run.lines) {
        char key[32];
        double ms = 0;
        bench::Row row;
        if (std::sscanf(line.c_str(), "FLOOR\t%31s\t%lf", key, &ms) == 2)
            floors[key] = ms;
        else if (line.rfind("SIZE\t", 0) == 0)
            size = SizeLabel(std::strtod(line.c_str() + 5, nullptr));
        else if (bench::Parse(line, row))
            PrintRow(size, row, floors);
        else if (line.rfind("NOTE\t", 0) == 0)
            notes.push_back("search: " + line.substr(5));
    }
    if (!run.failure.empty()) {
        PrintLine(size, "search session", "failed", "-", "-", "-", run.failure);
        notes.push_back("search: the session failed (" + run.failure + "); rows after the last one are missing");
    }
    std::fflush(stdout);
}

// Find Next and Replace All, each beside grep or sed run on the same file by the same child.
void MeasureSearch(const std::string& self, const Options& options, std::vector<std::string>& notes)
{
    const std::string findPath = options.dir + "/tarvik-bench-find.htm";
    const std::string replacePath = options.dir + "/tarvik-bench-replace.htm";
    const size_t findBytes = BytesFor(bench::kFindMegabytes);
    const size_t replaceBytes = BytesFor(bench::kReplaceMegabytes);
    std::fprintf(stderr, "tarvik-bench: search: generating %zu + %zu bytes\n", findBytes, replaceBytes);
    // The marker is the tail, after all generated lines, so a search from the top has the whole
    // document to pass first. If the first document fails, the second is not attempted.
    if (!Generate(findPath, findBytes, {}, std::string(bench::kFindMarker) + "\r\n") ||
        !Generate(replacePath, replaceBytes,
                  SpreadEvenly(replaceBytes, size_t(bench::kReplaceCount), bench::kReplaceChar))) {
        PrintLine("search", "generate " + findPath + ", " + replacePath, "failed", "-", "-", "-", "");
        std::remove(findPath.c_str());
        std::remove(replacePath.c_str());
        return;
    }

    // The order and number of words must match the check in main exactly. A child whose arguments
    // match none of those checks falls through to the option parser, prints the usage and exits
    // with 0, which here looks like a successful run without rows.
    const std::vector<std::string> command{self,        "--search", "--find-file", findPath, "--replace-file",
                                           replacePath, "--dir",    options.dir};
    // The full command is shown so that it can be repeated by hand when --keep leaves the
    // documents in place.
    std::string shown;
    for (const std::string& word : command)
        shown += ' ' + word;
    std::fprintf(stderr, "tarvik-bench: search: editor session:%s\n", shown.c_str());
    PrintSearchRows(RunChild(command), {}, "search", notes);
    if (!options.keep) {
        std::remove(findPath.c_str());
        std::remove(replacePath.c_str());
    }
}

// Replace All's peak memory, in a process of its own so that no other document is in the figure.
void MeasureReplaceMemory(const std::string& self, const Options& options, std::vector<std::string>& notes)
{
    const std::string path = options.dir + "/tarvik-bench-replace-memory.htm";
    const size_t bytes = BytesFor(bench::kReplaceMemoryMegabytes);
    const std::string size = SizeLabel(bench::kReplaceMemoryMegabytes);
    std::fprintf(stderr, "tarvik-bench: search: generating %zu bytes\n", bytes);
    if (!Generate(path, bytes, SpreadEvenly(bytes, size_t(bench::kReplaceCount), bench::kReplaceChar))) {
        PrintLine(size, "generate " + path, "failed", "-", "-", "-", "");
        std::remove(path.c_str());
        return;
    }
    std::fprintf(stderr, "tarvik-bench: search: editor session: %s --replace-memory --file %s --dir %s\n", self.c_str(),
                 path.c_str(), options.dir.c_str());
    PrintSearchRows(RunChild({self, "--replace-memory", "--file", path, "--dir", options.dir}),
                    {{bench::kFloorFileSize, double(bytes) / (1024.0 * 1024.0)}}, size, notes);
    if (!options.keep)
        std::remove(path.c_str());
}

// Prints a child's rows beside the document's size; its notes are kept under label.
void ReportRows(const ChildResult& run, const std::string& size, const std::string& label,
                const std::map<std::string, double>& floors, std::vector<std::string>& notes)
{
    for (const std::string& line : run.lines) {
        bench::Row row;
        if (bench::Parse(line, row))
            PrintRow(size, row, floors);
        else if (line.rfind("NOTE\t", 0) == 0)
            notes.push_back(label + ": " + line.substr(5));
    }
    if (!run.failure.empty())
        notes.push_back(label + ": the process failed (" + run.failure + ")");
    std::fflush(stdout);
}

// Each big command in a fresh process with a state folder of its own; the journal one leaves
// behind is recovered by the next process, in the same folder.
void MeasureCommands(const std::string& self, const Options& options, std::vector<std::string>& notes)
{
    const std::string path = options.dir + "/tarvik-bench-commands.htm";
    const size_t bytes = BytesFor(bench::kCommandMegabytes);
    std::fprintf(stderr, "tarvik-bench: commands: generating %zu bytes\n", bytes);
    if (!Generate(path, bytes, SpreadEvenly(bytes, size_t(bench::kReplaceCount), bench::kReplaceChar))) {
        PrintLine("commands", "generate " + path, "failed", "-", "-", "-", "");
        std::remove(path.c_str());
        return;
    }
    const std::map<std::string, double> floors{{bench::kFloorFileSize, double(bytes) / (1024.0 * 1024.0)}};
    const std::string size = SizeLabel(bench::kCommandMegabytes);
    std::error_code error;
    for (const std::string& name : bench::CommandNames()) {
        // mkdtemp replaces the X characters in place, so the string itself becomes the folder's
        // name. It is built anew for each command.
        std::string state = options.dir + "/state-XXXXXX";
        if (!::mkdtemp(state.data())) {
            notes.push_back("commands: cannot create a state folder: " + std::string(std::strerror(errno)));
            // Gives up on the remaining commands but still reaches the removal of the document
            // below.
            break;
        }
        std::fprintf(stderr, "tarvik-bench: commands: %s\n", name.c_str());
        ReportRows(RunChild({self, "--command", name, "--file", path, "--state", state}), size, name, floors, notes);
        // Has to run before the folder is removed, since recovery works on what the previous
        // process left there.
        if (name == "leave-journal")
            ReportRows(RunChild({self, "--command", "recover", "--file", path, "--state", state}), size, "recover",
                       floors, notes);
        // The error code overload does not throw on a file system error; a folder that cannot be
        // removed does not stop the run.
        std::filesystem::remove_all(state, error);
    }
    std::remove(path.c_str());
}

void Usage()
{
    std::fprintf(stderr, "usage: tarvik-bench [--sizes 1,10,100] [--line 10] [--dir DIR] [--search-only | --no-search] "
                         "[--commands-only | --no-commands] [--no-utf8] [--keep]\n"
                         "  --sizes        document sizes in MB (2^20 bytes), comma-separated\n"
                         "  --line         the size in MB of the document of one line; 0 for none\n"
                         "  --dir          where the documents are written (default: a new temporary directory)\n"
                         "  --search-only  only the find and replace rows\n"
                         "  --no-search    only the size rows\n"
                         "  --commands-only  only the big commands' rows\n"
                         "  --no-commands  without the big commands' rows\n"
                         "  --no-utf8      not the UTF-8 documents (the largest size, the line)\n"
                         "  --keep         leave the find and replace documents (and the directory)\n");
}

// Accepts a comma-separated list of numbers above 0 and up to 1500. One bad item refuses the whole
// list, but sizes has been cleared by then, so callers must not go on with it after false.
bool ParseSizes(const std::string& text, std::vector<double>& sizes)
{
    sizes.clear();
    size_t at = 0;
    // The <= lets a trailing comma be noticed: for "1," the second pass starts at the end, finds
    // an empty item and refuses. For "1,10" the last item sets `at` to 5, past the length of 4,
    // and the loop ends.
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        char* end = nullptr;
        const double mb = std::strtod(item.c_str(), &end);
        // Written as !(mb > 0) so that NaN, which strtod accepts, is refused as well.
        if (item.empty() || *end != '\0' || !(mb > 0) || mb > 1500)
            return false;
        sizes.push_back(mb);
        at = comma + 1;
    }
    return !sizes.empty();
}

} // namespace

int main(int argc, char** argv)
{
    // Set before any Qt application object can exist, and inherited by the children. A platform
    // already chosen in the environment is respected.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The children: --floors MB / --one MB / --one-line MB, with --file PATH --dir DIR.
    const std::string child = argc > 1 ? argv[1] : "";
    // Child modes are tested before the options, by exact argument count and position. The size in
    // argv[2] goes unused for --floors, which works from the file alone.
    if (argc == 7 && (child == "--floors" || child == "--one" || child == "--one-line") &&
        std::strcmp(argv[3], "--file") == 0 && std::strcmp(argv[5], "--dir") == 0) {
        if (child == "--floors")
            return bench::RunFloors(argv[4], argv[6]);
        return bench::RunSession(argv[4], argv[6], std::strtod(argv[2], nullptr), child == "--one-line", argv[0]);
    }
    // --search --find-file PATH --replace-file PATH --dir DIR
    if (argc == 8 && std::strcmp(argv[1], "--search") == 0 && std::strcmp(argv[2], "--find-file") == 0 &&
        std::strcmp(argv[4], "--replace-file") == 0 && std::strcmp(argv[6], "--dir") == 0)
        return bench::RunSearch(argv[3], argv[5], argv[7], argv[0]);
    // --replace-memory --file PATH --dir DIR
    if (argc == 6 && child == "--replace-memory" && std::strcmp(argv[2], "--file") == 0 &&
        std::strcmp(argv[4], "--dir") == 0)
        return bench::RunReplaceMemory(argv[3], argv[5], argv[0]);
    // --command NAME --file PATH --state DIR
    if (argc == 7 && std::strcmp(argv[1], "--command") == 0 && std::strcmp(argv[3], "--file") == 0 &&
        std::strcmp(argv[5], "--state") == 0)
        return bench::RunCommand(argv[2], argv[4], argv[6], argv[0]);

    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sizes" && i + 1 < argc) {
            if (!ParseSizes(argv[++i], options.sizes)) {
                Usage();
                return 0;
            }
        } else if (arg == "--line" && i + 1 < argc) {
            std::vector<double> line;
            // Zero is handled apart because ParseSizes refuses it.
            if (std::strcmp(argv[++i], "0") == 0) {
                options.lineMegabytes = 0;
            } else if (ParseSizes(argv[i], line) && line.size() == 1) {
                options.lineMegabytes = line[0];
            } else {
                Usage();
                return 0;
            }
        } else if (arg == "--dir" && i + 1 < argc) {
            options.dir = argv[++i];
            options.ownDir = false;
        } else if (arg == "--search-only") {
            // The --...-only options and --no-search set all three groups, so the last one given
            // wins: --search-only followed by --commands-only runs the commands alone.
            options.sizeRows = false;
            options.search = true;
            options.commands = false;
        } else if (arg == "--commands-only") {
            options.sizeRows = false;
            options.search = false;
            options.commands = true;
        } else if (arg == "--no-commands") {
            options.commands = false;
        } else if (arg == "--no-utf8") {
            options.utf8 = false;
        } else if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--no-search") {
            options.search = false;
            options.sizeRows = true;
            options.commands = false;
        } else {
            Usage();
            return 0;
        }
    }

    std::error_code error;
    if (options.ownDir) {
        std::string pattern = (std::filesystem::temp_directory_path(error) / "tarvik-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "tarvik-bench: cannot create a temporary directory: %s\n", std::strerror(errno));
            return 0;
        }
        options.dir = pattern;
    } else {
        // A failure is not reported here; it shows when the documents cannot be generated there.
        std::filesystem::create_directories(options.dir, error);
    }

    std::printf("tarvik-bench: Qt %s, platform %s, %s build, documents in %s\n", qVersion(),
                qgetenv("QT_QPA_PLATFORM").constData(),
#ifdef NDEBUG
                "optimized",
#else
                "UNOPTIMIZED (assertions on)",
#endif
                options.dir.c_str());
    std::printf("floors: load = read(2) + finding the line starts; save = write(2) + fsync to a fresh file; "
                "memory = file size (figure = peak VmHWM minus the baseline before loading); "
                "find = grep -b -m1 -F; replace = sed s/~/#$/g > file (LC_ALL=C, whole command, best of 3)\n\n");
    PrintHeader();

    std::vector<std::string> notes;
    const std::string self = argv[0];
    if (options.sizeRows) {
        for (double megabytes : options.sizes)
            MeasureSize(self, options, megabytes, false, notes);
        if (options.lineMegabytes > 0)
            MeasureSize(self, options, options.lineMegabytes, true, notes);
        if (options.utf8) {
            // Only the largest size is repeated in UTF-8. Dereferencing is valid because the list
            // is never empty: it has defaults, and ParseSizes succeeds only with at least one
            // size.
            MeasureSize(self, options, *std::max_element(options.sizes.begin(), options.sizes.end()), false, notes,
                        true);
            if (options.lineMegabytes > 0)
                MeasureSize(self, options, options.lineMegabytes, true, notes, true);
        }
    }
    if (options.search) {
        MeasureSearch(self, options, notes);
        MeasureReplaceMemory(self, options, notes);
    }
    if (options.commands)
        MeasureCommands(self, options, notes);

    // Held back until now so that remarks do not break up the table.
    if (!notes.empty()) {
        std::printf("\nnotes:\n");
        for (const std::string& note : notes)
            std::printf("  %s\n", note.c_str());
    }
    // A directory named with --dir belongs to the user and is left in place.
    if (options.ownDir && !options.keep)
        std::filesystem::remove_all(options.dir, error);
    return 0;
}
