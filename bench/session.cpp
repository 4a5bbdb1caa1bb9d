// The measuring children: one process for the floors, one for the editor session, so the
// editor's memory figures hold nothing but the editor's own allocations.
//
// They reach the editor only as the forms do (TRichEdit) and through the tests' doorway to its
// widgets (Widgets.h), so the same figures are measured whichever editor control is inside.
#include "bench.h"

#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "journal/Journal.h"
#include "platform/Application.h"
#include "platform/Modal.h"
#include "testsupport/Widgets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

double Median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string Serialize(const Row& row)
{
    char value[64];
    char limit[64];
    std::snprintf(value, sizeof value, "%.6f", row.value);
    std::snprintf(limit, sizeof limit, "%.6f", row.limit);
    return "ROW\t" + row.name + '\t' + value + '\t' + row.unit + '\t' + (row.floorKey.empty() ? "-" : row.floorKey) +
           '\t' + std::to_string(int(row.goal)) + '\t' + limit;
}

bool Parse(const std::string& line, Row& row)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    if (fields.size() != 7 || fields[0] != "ROW")
        return false;
    row.name = fields[1];
    row.value = std::strtod(fields[2].c_str(), nullptr);
    row.unit = fields[3];
    row.floorKey = fields[4] == "-" ? std::string() : fields[4];
    row.goal = Goal(std::atoi(fields[5].c_str()));
    row.limit = std::strtod(fields[6].c_str(), nullptr);
    return true;
}

long ProcStatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ':';
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

namespace {

constexpr int kFloorRuns = 5;
constexpr int kSaveRuns = 3;
constexpr int kRepeats = 5;
constexpr int kKeys = 5;
const char* const kReplaceFinished = "Tarvik has finished Searching your document.";
constexpr double kLoadRatio = 3;
constexpr double kSaveRatio = 1.5;
constexpr double kMemoryRatio = 1.6;
constexpr double kPauseMs = 50;
// A key typed into a document of many lines, its caret text and repaint included.
constexpr double kKeyMs = 2;
constexpr double kWrapMs = 500;
// The window word wrap is turned on in: about 30 columns of text.
constexpr int kNarrowWidth = 260;
// Below this size a load is dominated by fixed costs, and its ratio says little.
constexpr double kLoadGoalFromMb = 10;

void Emit(const Row& row)
{
    std::printf("%s\n", Serialize(row).c_str());
    std::fflush(stdout);
}

void Note(const std::string& text)
{
    std::printf("NOTE\t%s\n", text.c_str());
    std::fflush(stdout);
}

// A session ends without closing its windows, so each document's journal of unsaved edits is
// left behind: in the user's state folder it would be offered for recovery at the next start.
// Each session keeps its journals in a folder of its own beside its documents instead.
class StateFolder {
public:
    // The folder must be absolute: a relative XDG_STATE_HOME is ignored.
    explicit StateFolder(const std::string& dir) : path_((std::filesystem::absolute(dir) / "state-XXXXXX").string())
    {
        made_ = ::mkdtemp(path_.data()) != nullptr;
        if (!made_) {
            Note("cannot create a state folder in " + dir + ": " + std::strerror(errno));
            return;
        }
        ::setenv("XDG_STATE_HOME", path_.c_str(), 1);
        if (JournalFolder() != path_ + "/tarvik")
            Note("the journals go to " + JournalFolder() + ", not to " + path_);
    }
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;
    ~StateFolder() { Remove(); }

    bool Made() const { return made_; }

    // Tearing down large documents takes long and measures nothing: the process ends at once.
    [[noreturn]] void EndSession() const
    {
        std::fflush(stdout);
        // The journals' writer is idle from here on: nothing it writes outlives the folder.
        FlushJournals();
        Remove();
        std::_Exit(0);
    }

private:
    void Remove() const
    {
        std::error_code error;
        if (made_)
            std::filesystem::remove_all(path_, error);
    }

    std::string path_;
    bool made_ = false;
};

std::string ReadAll(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0)
            ::close(fd);
        return bytes;
    }
    bytes.resize(size_t(info.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    bytes.resize(got);
    ::close(fd);
    return bytes;
}

// Where every line starts: what any editor must find in a file before it can show it.
std::vector<std::uint32_t> LineStarts(const std::string& bytes)
{
    std::vector<std::uint32_t> starts{0};
    const char* end = bytes.data() + bytes.size();
    for (const char* at = bytes.data(); (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at))));)
        starts.push_back(std::uint32_t(++at - bytes.data()));
    return starts;
}

// Chunk by chunk: the session's memory figures must not see a copy of the file.
bool SameContents(const std::string& a, const std::string& b)
{
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    if (!fa || !fb)
        return false;
    std::vector<char> ba(1 << 16);
    std::vector<char> bb(1 << 16);
    for (;;) {
        fa.read(ba.data(), std::streamsize(ba.size()));
        fb.read(bb.data(), std::streamsize(bb.size()));
        if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin()))
            return false;
        if (fa.gcount() == 0)
            return true;
    }
}

bool WriteSynced(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// --- the editor session -----------------------------------------------------------------------

// Nothing in a measured run should ask the user anything; if it does, say so and go on.
// Only the one message a section expects (`accept`) is answered silently, with its default.
class NoDialogs : public TModalSeam {
public:
    std::string accept;
    int accepted = 0;

    int Message(const TMessageRequest& request) override
    {
        if (!accept.empty() && request.Text == accept) {
            ++accepted;
            return request.DefaultButton;
        }
        Note("unexpected message box: " + request.Text);
        return request.EscapeButton;
    }
    bool FileDialog(TFileDialogRequest&) override
    {
        Note("unexpected file dialog");
        return false;
    }
    bool PrintDialog(TPrintDialogKind) override
    {
        Note("unexpected print dialog");
        return false;
    }
    int ShowModal(TForm&) override
    {
        Note("unexpected modal form");
        return mrCancel;
    }
};

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

struct Session {
    NoDialogs* dialogs = nullptr;
    std::string path;
    std::string dir;
    double megabytes = 0;
    bool oneLine = false; // the whole document is one line
    TfrmEdit* edit = nullptr;
    PaintCounter* counter = nullptr;
    long baselineKb = 0;

    QWidget* Surface() const { return widgets::EditorSurfaceOf(*edit->Editor); }
    QWidget* Editor() const { return widgets::EditorOf(*edit->Editor); }

    // Repaints the editor now and waits until its surface has been painted since `before`.
    void PaintNow(int before)
    {
        Surface()->repaint();
        const auto start = Clock::now();
        while (counter->paints == before) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (MsSince(start) > 60000) {
                Note("the editor was not painted within a minute");
                break;
            }
        }
    }

    void Settle()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        PaintNow(counter->paints);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    // A key pressed and released on the editor, as the window system delivers it, until painted.
    double Key(int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
    {
        const auto start = Clock::now();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(Editor(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(Editor(), &release);
        PaintNow(counter->paints);
        return MsSince(start);
    }

    void EmitMemory(const std::string& name) const
    {
        const long peakKb = ProcStatusKb("VmHWM");
        Emit({name, double(peakKb - baselineKb) / 1024.0, "MB", kFloorFileSize, Goal::MaxRatio, kMemoryRatio});
    }
};

void BenchLoad(Session& s)
{
    Emit({"baseline VmHWM before loading", double(s.baselineKb) / 1024.0, "MB", "", Goal::None, 0});
    const int paintsBefore = s.counter->paints;
    const auto start = Clock::now();
    s.edit->LoadDocument(s.path);
    const double loaded = MsSince(start);
    s.PaintNow(paintsBefore);
    const double total = MsSince(start);
    const bool goal = s.megabytes >= kLoadGoalFromMb;
    Emit({"load + first paint", total, "ms", kFloorRead, goal ? Goal::MaxRatio : Goal::None, kLoadRatio});
    Emit({"  of which LoadDocument", loaded, "ms", kFloorRead, Goal::None, 0});
    Emit({"  of which repaint + events", total - loaded, "ms", "", Goal::None, 0});
    s.EmitMemory("peak memory, load");
    if (s.edit->Editor->GetTextLen() <= 0)
        Note("the document is empty after loading");
}

void BenchSave(Session& s)
{
    const std::string target = s.dir + "/save-" + std::to_string(::getpid()) + ".htm";
    std::vector<double> runs;
    for (int i = 0; i < kSaveRuns; ++i) {
        const auto start = Clock::now();
        s.edit->Editor->Lines.SaveToFile(target);
        runs.push_back(MsSince(start));
    }
    Emit({"save", Median(runs), "ms", kFloorWrite, Goal::MaxRatio, kSaveRatio});
    s.EmitMemory("peak memory, load + save");
    if (!SameContents(target, s.path))
        Note("the saved file differs from the loaded one");
    ::unlink(target.c_str());
}

// Times the status bar's line and column text: the first call after a change, then repeated.
void BenchRowColumn(Session& s, const std::string& label)
{
    auto start = Clock::now();
    s.edit->ShowRowColumn();
    Emit({"ShowRowColumn, " + label + ", first", MsSince(start), "ms", "", Goal::MaxValue, kPauseMs});
    std::vector<double> runs;
    for (int i = 0; i < kRepeats; ++i) {
        start = Clock::now();
        s.edit->ShowRowColumn();
        runs.push_back(MsSince(start));
    }
    Emit({"ShowRowColumn, " + label + ", again", Median(runs), "ms", "", Goal::MaxValue, kPauseMs});
}

// Ctrl+End from the start of the text, with the status bar update it causes, until painted.
void CaretToEnd(Session& s, const std::string& label)
{
    s.edit->Editor->SetSelStart(0);
    s.Settle();
    const double ms = s.Key(Qt::Key_End, Qt::ControlModifier);
    Emit({"Ctrl+End + paint, " + label, ms, "ms", "", Goal::MaxValue, kPauseMs});
    if (s.edit->Editor->SelStart() != s.edit->Editor->GetTextLen())
        Note("Ctrl+End left the caret at " + std::to_string(s.edit->Editor->SelStart()) + " of " +
             std::to_string(s.edit->Editor->GetTextLen()));
}

void BenchCaret(Session& s)
{
    CaretToEnd(s, "wrap off");
    BenchRowColumn(s, "wrap off");
}

// Word wrap turned on in a narrow window: every line counted again at about 30 columns.
void BenchWrap(Session& s)
{
    QWidget* window = widgets::WindowOf(*s.edit);
    window->resize(kNarrowWidth, window->height());
    s.Settle();
    const auto start = Clock::now();
    s.edit->MenuWordWrapClick(nullptr);
    s.Settle();
    Emit({"word wrap on, narrow window + paint", MsSince(start), "ms", "", Goal::MaxValue,
          s.oneLine ? kPauseMs : kWrapMs});
    Emit({"  the editor's width", double(s.Surface()->width()), "px", "", Goal::None, 0});
    if (!s.edit->Editor->WordWrap())
        Note("word wrap is not on");
    BenchRowColumn(s, "wrap on");
    CaretToEnd(s, "wrap on");
}

// Letters typed at the end of the text while wrapping, each until painted; the median.
void BenchKey(Session& s)
{
    const int length = s.edit->Editor->GetTextLen();
    std::vector<double> runs;
    for (int i = 0; i < kKeys; ++i)
        runs.push_back(s.Key(Qt::Key_X, Qt::NoModifier, "x"));
    Emit({"a key at the end + paint, wrap on", Median(runs), "ms", "", Goal::MaxValue, s.oneLine ? kPauseMs : kKeyMs});
    if (s.edit->Editor->GetTextLen() != length + kKeys)
        Note("typing " + std::to_string(kKeys) + " keys made the text " +
             std::to_string(s.edit->Editor->GetTextLen() - length) + " characters longer");
}

void BenchSessionMemory(Session& s) { s.EmitMemory("peak memory, whole session"); }

// The Replace dialog shown, set to replace every find by with from the start of the text.
TReplaceDialog* PrepareReplace(Session& s, const char* find, const char* with)
{
    TReplaceDialog* dialog = s.edit->ReplaceDialog;
    dialog->Execute();
    dialog->SetFindText(find);
    dialog->SetReplaceText(with);
    dialog->SetOptions(frDown);
    s.edit->Editor->SetSelStart(0);
    s.Settle();
    return dialog;
}

// The bytes of the journals of unsaved edits, each on disk in full.
double JournalMegabytes()
{
    FlushJournals();
    std::error_code error;
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(JournalFolder(), error))
        if (entry.path().extension() == ".journal")
            bytes += entry.file_size(error);
    return double(bytes) / (1 << 20);
}

// What the journal costs, on a document saved to a file of its own: its copy of the file, made
// at the first edit; the bytes on disk per key typed; and a Replace All over the whole text.
void BenchJournal(Session& s)
{
    if (s.oneLine)
        return;
    const std::string saved = s.dir + "/journal-" + std::to_string(::getpid()) + ".htm";
    s.edit->Editor->Lines.SaveToFile(saved);
    constexpr int kTyped = 100;
    s.Key(Qt::Key_X, Qt::NoModifier, "x");
    const double copied = JournalMegabytes();
    Emit({"journal after the first key", copied, "MB", kFloorFileSize, Goal::None, 0});
    for (int i = 1; i < kTyped; ++i)
        s.Key(Qt::Key_X, Qt::NoModifier, "x");
    const double typed = JournalMegabytes();
    Emit({"journal bytes per typed byte", (typed - copied) * (1 << 20) / (kTyped - 1), "bytes", "", Goal::None, 0});
    TReplaceDialog* dialog = PrepareReplace(s, "<", "&lt;");
    s.dialogs->accept = kReplaceFinished;
    dialog->Press("ReplaceAll");
    s.dialogs->accept.clear();
    dialog->CloseDialog();
    const double replaced = JournalMegabytes();
    Emit({"journal after Replace All < by &lt;", replaced, "MB", kFloorFileSize, Goal::None, 0});
    Emit({"  of which the Replace All's records", replaced - typed, "MB", kFloorFileSize, Goal::None, 0});
    ::unlink(saved.c_str());
}

// Replace All in the one long line, every "<" by "&lt;": how long, and the longest time input
// waited meanwhile, seen by a timer that asks to run every millisecond.
void BenchReplaceInLine(Session& s)
{
    if (!s.oneLine)
        return;
    TReplaceDialog* dialog = PrepareReplace(s, "<", "&lt;");
    const int length = s.edit->Editor->GetTextLen();

    double longest = 0;
    Clock::time_point last = Clock::now();
    QTimer input;
    input.setInterval(1);
    QObject::connect(&input, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    s.dialogs->accept = kReplaceFinished;
    s.dialogs->accepted = 0;
    const auto start = Clock::now();
    input.start();
    last = Clock::now();
    dialog->Press("ReplaceAll");
    input.stop();
    const double ms = MsSince(start);
    s.dialogs->accept.clear();
    Emit({"Replace All < by &lt; in the line", ms, "ms", "", Goal::None, 0});
    Emit({"  the longest wait for input meanwhile", longest, "ms", "", Goal::MaxValue, kPauseMs});
    const int grown = s.edit->Editor->GetTextLen() - length;
    if (s.dialogs->accepted != 1 || grown <= 0 || grown % 3 != 0)
        Note("Replace All in the line made it " + std::to_string(grown) + " characters longer and showed \"" +
             kReplaceFinished + "\" " + std::to_string(s.dialogs->accepted) + " times");
    dialog->CloseDialog();
    s.Settle();
}

struct Section {
    const char* name;
    std::function<void(Session&)> run;
};

// In the order they run; each section leaves the window as the next one expects it.
const Section kSections[] = {
    {"load", BenchLoad},       {"save", BenchSave},
    {"caret", BenchCaret},     {"wrap", BenchWrap},
    {"key", BenchKey},         {"memory", BenchSessionMemory},
    {"journal", BenchJournal}, {"replace in a line", BenchReplaceInLine},
};

} // namespace

int RunFloors(const std::string& path, const std::string& dir)
{
    // Every run gets fresh pages, as the editor's one load does: without this, malloc's
    // adaptive threshold would hand the later runs memory that is already mapped.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::vector<double> reads;
    size_t lines = 0;
    for (int i = 0; i < kFloorRuns; ++i) {
        const auto start = Clock::now();
        const std::string bytes = ReadAll(path);
        const std::vector<std::uint32_t> starts = LineStarts(bytes);
        reads.push_back(MsSince(start));
        lines += starts.size();
    }
    std::printf("FLOOR\t%s\t%.6f\n", kFloorRead, *std::min_element(reads.begin(), reads.end()));

    const std::string bytes = ReadAll(path);
    const std::string target = dir + "/floor-" + std::to_string(::getpid()) + ".htm";
    std::vector<double> writes;
    for (int i = 0; i < kFloorRuns; ++i) {
        ::unlink(target.c_str());
        const auto start = Clock::now();
        if (!WriteSynced(target, bytes))
            Note("cannot write " + target);
        writes.push_back(MsSince(start));
    }
    ::unlink(target.c_str());
    std::printf("FLOOR\t%s\t%.6f\n", kFloorWrite, *std::min_element(writes.begin(), writes.end()));
    if (lines == 0)
        Note("the floor found no lines");
    std::fflush(stdout);
    return 0;
}

int RunSession(const std::string& path, const std::string& dir, double megabytes, bool oneLine, char* argv0)
{
    const StateFolder state(dir);
    char* args[] = {argv0, nullptr};
    if (!state.Made() || !Application->Initialize(1, args))
        return 1;
    NoDialogs noDialogs;
    SetModalSeam(&noDialogs);

    Application->CreateForm(frmMain);
    Application->SetTitle("Tarvik");
    frmMain->Show();
    QCoreApplication::processEvents(QEventLoop::AllEvents);

    Session s;
    s.path = path;
    s.dir = dir;
    s.megabytes = megabytes;
    s.oneLine = oneLine;
    s.dialogs = &noDialogs;
    frmMain->MenuNewClick(nullptr);
    s.edit = frmMain->ActiveDocument();
    if (!s.edit) {
        Note("File/New made no window");
        return 1;
    }
    PaintCounter counter;
    s.counter = &counter;
    s.Surface()->installEventFilter(&counter);
    s.Settle();
    s.baselineKb = ProcStatusKb("VmHWM");

    for (const Section& section : kSections) {
        try {
            section.run(s);
        } catch (const std::exception& error) {
            Note(std::string(section.name) + ": " + error.what());
        }
    }

    s.Surface()->removeEventFilter(&counter);
    SetModalSeam(nullptr);
    state.EndSession();
}

// --- find and replace -------------------------------------------------------------------------

namespace {

constexpr int kToolRuns = 3;
constexpr double kFindRatio = 1.5;
constexpr double kReplaceRatio = 2;
// Replace All may hold little besides the document itself (peak over the baseline before loading).
constexpr double kReplaceMemoryRatio = 1.5;

struct ToolRun {
    double ms = 0;
    std::string output; // stdout, unless it went to a file
    std::string failure;
};

// Runs a command as a user would from a shell, in the C locale (the editor's text is 8-bit),
// stdout into `outPath` or else into a pipe; times it from spawning to reaping.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& outPath)
{
    ToolRun run;
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment{"LC_ALL=C"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0)
            environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2] = {-1, -1};
    if (outPath.empty() && ::pipe2(fds, O_CLOEXEC) != 0) {
        run.failure = std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outPath.empty())
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (fds[1] >= 0)
        ::close(fds[1]);
    if (error != 0) {
        run.failure = arguments[0] + ": " + std::strerror(error);
        if (fds[0] >= 0)
            ::close(fds[0]);
        return run;
    }
    if (fds[0] >= 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            run.output.append(buffer, size_t(n));
        }
        ::close(fds[0]);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    run.ms = MsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.failure = arguments[0] + " ended with status " + std::to_string(status);
    return run;
}

// The best of kToolRuns, reported as the floor `key`; -1 when a run failed.
double ToolFloor(const char* key, const std::vector<std::string>& arguments, const std::string& outPath,
                 std::string& output)
{
    double best = -1;
    for (int i = 0; i < kToolRuns; ++i) {
        ToolRun run = RunTool(arguments, outPath);
        if (!run.failure.empty()) {
            Note(std::string(key) + " reference: " + run.failure);
            return -1;
        }
        best = best < 0 ? run.ms : std::min(best, run.ms);
        output = std::move(run.output);
    }
    std::printf("FLOOR\t%s\t%.6f\n", key, best);
    std::fflush(stdout);
    return best;
}

long long FileSize(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (long long)info.st_size : -1;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

struct SearchSession {
    std::string findPath;
    std::string replacePath;
    std::string dir;
    NoDialogs* dialogs = nullptr;
};

// A new window from File/New with the document loaded and painted; baselineKb, when given, gets
// the VmHWM with the window shown and nothing loaded yet.
TfrmEdit* OpenWindow(const std::string& path, PaintCounter& counter, long* baselineKb = nullptr)
{
    frmMain->MenuNewClick(nullptr);
    auto* edit = frmMain->ActiveDocument();
    if (!edit)
        throw std::runtime_error("File/New made no window");
    Session s;
    s.edit = edit;
    s.counter = &counter;
    s.Surface()->installEventFilter(&counter);
    if (baselineKb) {
        s.Settle();
        *baselineKb = ProcStatusKb("VmHWM");
    }
    edit->LoadDocument(path);
    edit->Editor->SetSelStart(0);
    s.Settle();
    s.Surface()->removeEventFilter(&counter);
    return edit;
}

void SettleEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Find Next from the top to the one match, on the document's last line.
void BenchFindNext(SearchSession& ss)
{
    const std::string marker = bench::kFindMarker;
    const long long expected = FileSize(ss.findPath) - (long long)(marker.size() + 2);
    std::printf("SIZE\t%.6f\n", bench::kFindMegabytes);

    std::string grepOutput;
    ToolFloor(kFloorGrep, {"grep", "-b", "-m1", "-F", marker, ss.findPath}, "", grepOutput);
    if (std::strtoll(grepOutput.c_str(), nullptr, 10) != expected || grepOutput.find(marker) == std::string::npos)
        Note("grep did not find the marker at " + std::to_string(expected) + ": " + grepOutput.substr(0, 80));

    PaintCounter counter;
    TfrmEdit* edit = OpenWindow(ss.findPath, counter);
    TFindDialog* dialog = edit->FindDialog;
    dialog->Execute();
    dialog->SetFindText(marker);
    dialog->SetOptions(frDown);
    SettleEvents();
    if (!dialog->ButtonEnabled("FindNext"))
        Note("Find Next is disabled");

    const auto start = Clock::now();
    dialog->Press("FindNext");
    const double ms = MsSince(start);
    Emit({"Find Next, match on the last line", ms, "ms", kFloorGrep, Goal::MaxRatio, kFindRatio});

    if (edit->Editor->SelStart() != expected || edit->Editor->SelLength() != int(marker.size()))
        Note("Find Next selected " + std::to_string(edit->Editor->SelStart()) + "+" +
             std::to_string(edit->Editor->SelLength()) + ", not the marker at " + std::to_string(expected) + "+" +
             std::to_string(marker.size()));

    // For scale: a copy of the whole text as one CR LF buffer, which the search does without.
    const auto copyStart = Clock::now();
    const std::string text = edit->Editor->GetTextBuf();
    Emit({"  for scale: Editor->GetTextBuf()", MsSince(copyStart), "ms", kFloorGrep, Goal::None, 0});
    dialog->CloseDialog();
    SettleEvents();
}

// Replace All of every `~` by `#$` through the Replace dialog, its closing message included:
// how long it took. Notes when the message did not come exactly once.
double ReplaceAllThroughDialog(TfrmEdit* edit, NoDialogs& dialogs)
{
    TReplaceDialog* dialog = edit->ReplaceDialog;
    dialog->Execute();
    dialog->SetFindText(std::string(1, bench::kReplaceChar));
    dialog->SetReplaceText(bench::kReplaceWith);
    dialog->SetOptions(frDown);
    SettleEvents();
    if (!dialog->ButtonEnabled("ReplaceAll"))
        Note("Replace All is disabled");

    dialogs.accept = kReplaceFinished;
    dialogs.accepted = 0;
    const auto start = Clock::now();
    dialog->Press("ReplaceAll");
    const double ms = MsSince(start);
    dialogs.accept.clear();
    if (dialogs.accepted != 1)
        Note("Replace All showed \"" + std::string(kReplaceFinished) + "\" " + std::to_string(dialogs.accepted) +
             " times, not once");
    return ms;
}

// Every match replaced, none left, the text grown by one byte a match; false and a note if not.
// Counted in the editor's text in place: the check adds no copy of it to the memory figures.
bool CheckReplaced(const TRichEdit& editor, long long bytesBefore)
{
    const TTextSnapshot text = editor.Snapshot();
    const auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = text.Find(0, what, true); at != std::string::npos;
             at = text.Find(at + what.size(), what, true))
            ++n;
        return n;
    };
    const size_t left = count(std::string(1, bench::kReplaceChar));
    const size_t made = count(bench::kReplaceWith);
    if (left == 0 && made == size_t(bench::kReplaceCount) &&
        (long long)text.Length() == bytesBefore + bench::kReplaceCount)
        return true;
    Note("after Replace All: " + std::to_string(left) + " matches left, " + std::to_string(made) +
         " replacements, length " + std::to_string(text.Length()) + " (was " + std::to_string(bytesBefore) + ")");
    return false;
}

// Replace All of every one-character match by two characters.
void BenchReplaceAll(SearchSession& ss)
{
    const std::string from(1, bench::kReplaceChar);
    const std::string to = bench::kReplaceWith;
    const long long bytes = FileSize(ss.replacePath);
    std::printf("SIZE\t%.6f\n", bench::kReplaceMegabytes);

    const std::string sedOut = ss.dir + "/sed-" + std::to_string(::getpid()) + ".htm";
    std::string unused;
    ToolFloor(kFloorSed, {"sed", "s/" + from + "/" + to + "/g", ss.replacePath}, sedOut, unused);
    const long long grown = bytes + bench::kReplaceCount * (long long)(to.size() - from.size());
    if (FileSize(sedOut) != grown)
        Note("sed wrote " + std::to_string(FileSize(sedOut)) + " bytes, not " + std::to_string(grown));

    PaintCounter counter;
    TfrmEdit* edit = OpenWindow(ss.replacePath, counter);
    const std::string before = edit->Editor->GetTextBuf();
    if (Count(before, from) != size_t(bench::kReplaceCount))
        Note("the replace document holds " + std::to_string(Count(before, from)) + " matches");
    const double ms = ReplaceAllThroughDialog(edit, *ss.dialogs);
    Emit({"Replace All, 1M x 1 -> 2 chars", ms, "ms", kFloorSed, Goal::MaxRatio, kReplaceRatio});

    CheckReplaced(*edit->Editor, (long long)before.size());
    if (edit->Editor->GetTextBuf() != ReadAll(sedOut))
        Note("the text after Replace All differs from sed's output");
    ::unlink(sedOut.c_str());
    edit->ReplaceDialog->CloseDialog();
    SettleEvents();
}

// The editor with its frame shown and no modal but those a section expects; 1 when it cannot
// start.
int InSearchSession(const std::string& dir, char* argv0, const std::function<void(NoDialogs&)>& run)
{
    const StateFolder state(dir);
    char* args[] = {argv0, nullptr};
    if (!state.Made() || !Application->Initialize(1, args))
        return 1;
    NoDialogs noDialogs;
    SetModalSeam(&noDialogs);
    Application->CreateForm(frmMain);
    Application->SetTitle("Tarvik");
    frmMain->Show();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    run(noDialogs);
    SetModalSeam(nullptr);
    state.EndSession();
}

} // namespace

int RunSearch(const std::string& findPath, const std::string& replacePath, const std::string& dir, char* argv0)
{
    return InSearchSession(dir, argv0, [&](NoDialogs& noDialogs) {
        SearchSession ss{findPath, replacePath, dir, &noDialogs};
        const std::pair<const char*, void (*)(SearchSession&)> sections[] = {
            {"find next", BenchFindNext},
            {"replace all", BenchReplaceAll},
        };
        for (const auto& [name, run] : sections) {
            try {
                run(ss);
            } catch (const std::exception& error) {
                Note(std::string(name) + ": " + error.what());
            }
        }
    });
}

int RunReplaceMemory(const std::string& path, const std::string& dir, char* argv0)
{
    return InSearchSession(dir, argv0, [&](NoDialogs& noDialogs) {
        try {
            PaintCounter counter;
            long baselineKb = 0;
            TfrmEdit* edit = OpenWindow(path, counter, &baselineKb);
            const double ms = ReplaceAllThroughDialog(edit, noDialogs);
            const long peakKb = ProcStatusKb("VmHWM");
            Emit({"Replace All, 1M x 1 -> 2 chars", ms, "ms", "", Goal::None, 0});
            Emit({"peak memory, load + Replace All", double(peakKb - baselineKb) / 1024.0, "MB", kFloorFileSize,
                  Goal::MaxRatio, kReplaceMemoryRatio});
            CheckReplaced(*edit->Editor, FileSize(path));
        } catch (const std::exception& error) {
            Note(std::string("replace all, memory: ") + error.what());
        }
    });
}

} // namespace bench
