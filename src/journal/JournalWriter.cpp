#include "journal/JournalWriter.h"

#include "journal/JournalBase.h"
#include "journal/JournalFolder.h"
#include "journal/JournalFormat.h"
#include "platform/FileWrite.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace journal {

// Queued records: bytes in memory, or one record too large to copy there, on disk in a file of
// its own that nobody else sees and that goes when it is closed.
struct Part {
    std::string bytes;
    int spill = -1;
    std::uint64_t spillLength = 0;

    Part() = default;
    Part(Part&& other) noexcept { *this = std::move(other); }
    Part& operator=(Part&& other) noexcept
    {
        std::swap(bytes, other.bytes);
        std::swap(spill, other.spill);
        std::swap(spillLength, other.spillLength);
        return *this;
    }
    ~Part()
    {
        if (spill >= 0)
            ::close(spill);
    }
};

struct Channel {
    std::string folder;
    std::string header;
    std::string basePath;
    FileIdentity baseIdentity;
    // Under the writer's lock.
    std::vector<Part> pending;
    // Its pending bytes could not be written: tried again with the next edit or flush.
    bool stalled = false;
    bool discarded = false;
    std::string file;
    // The writer thread's own.
    int fd = -1;
    int folderFd = -1;
};

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kSyncDelay{1};
// An insert this large is written out by the GUI thread rather than copied for the writer.
constexpr size_t kSpillBytes = 1 << 20;

class Writer {
public:
    static Writer& Instance()
    {
        static Writer writer;
        return writer;
    }

    ~Writer()
    {
        if (!thread_ || forkedAway_)
            return;
        {
            // The documents that were saved or given up have discarded their journals. Any
            // still held are of a program ended by others (Qt's exit when the display goes):
            // they stay, synced, as after a kill.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_->join();
        delete thread_;
    }

    std::shared_ptr<Channel> Open(std::shared_ptr<Channel> channel)
    {
        std::lock_guard lock(mutex_);
        if (forkedAway_)
            return channel;
        if (!thread_)
            thread_ = new std::thread([this] { Run(); });
        channels_.push_back(channel);
        return channel;
    }

    void Append(Channel& channel, std::int64_t position, std::int64_t removed, std::string_view inserted)
    {
        Part spilled = inserted.size() >= kSpillBytes ? Spill(channel.folder, position, removed, inserted) : Part();
        bool first = false;
        {
            std::lock_guard lock(mutex_);
            if (channel.discarded || forkedAway_)
                return;
            first = channel.pending.empty() || channel.stalled;
            channel.stalled = false;
            if (spilled.spill >= 0) {
                channel.pending.push_back(std::move(spilled));
            } else {
                if (channel.pending.empty() || channel.pending.back().spill >= 0)
                    channel.pending.emplace_back();
                EncodeEdit(position, removed, inserted, channel.pending.back().bytes);
            }
        }
        if (first)
            wake_.notify_all();
    }

    void Discard(const std::shared_ptr<Channel>& channel)
    {
        {
            std::lock_guard lock(mutex_);
            channel->discarded = true;
            channel->pending.clear();
            if (forkedAway_)
                return;
        }
        wake_.notify_all();
    }

    void Flush()
    {
        std::unique_lock lock(mutex_);
        if (!thread_ || forkedAway_)
            return;
        const std::uint64_t asked = ++flushAsked_;
        wake_.notify_all();
        done_.wait(lock, [&] { return flushDone_ >= asked; });
    }

    void SetFailureHandler(std::function<void(const std::string&, const std::string&)> handler)
    {
        std::lock_guard lock(mutex_);
        onFailure_ = std::move(handler);
    }

    std::string FileOf(const Channel& channel)
    {
        std::lock_guard lock(mutex_);
        return channel.file;
    }

private:
    // A process forked from this one (to run a helper) has no writer thread, and the journals
    // are not its own: it writes none. The lock is held across the fork, so the child never
    // starts with it taken by the thread it does not have.
    Writer()
    {
        ::pthread_atfork([] { Instance().mutex_.lock(); }, [] { Instance().mutex_.unlock(); },
                         [] {
                             Instance().forkedAway_ = true;
                             Instance().mutex_.unlock();
                         });
    }

    // The record written to a file of its own in the journal's folder, a write to the page
    // cache that the writer copies from in the kernel. None when that cannot be done: then the
    // edit is queued in memory as any other, and its journal tells of what fails.
    static Part Spill(const std::string& folder, std::int64_t position, std::int64_t removed, std::string_view inserted)
    {
        std::string reason;
        const int dir = OpenFolder(folder, true, reason);
        if (dir < 0)
            return {};
        Part part;
        part.spill = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        ::close(dir);
        const RecordAround around = EncodeEditAround(position, removed, inserted);
        if (part.spill < 0 || !WriteAll(part.spill, around.Head) || !WriteAll(part.spill, inserted) ||
            !WriteAll(part.spill, around.Tail))
            return {};
        part.spillLength = around.Head.size() + inserted.size() + around.Tail.size();
        return part;
    }

    struct Job {
        std::shared_ptr<Channel> channel;
        std::vector<Part> parts;
        bool discard = false;
    };

    struct Failure {
        std::string folder;
        std::string reason;
    };

    static bool HasWork(const Channel& c) { return (!c.pending.empty() && !c.stalled) || c.discarded; }

    bool HasWork() const
    {
        return std::any_of(channels_.begin(), channels_.end(), [](const auto& c) { return HasWork(*c); });
    }

    void Run()
    {
        std::vector<std::shared_ptr<Channel>> unsynced;
        Clock::time_point syncBy = Clock::time_point::max();
        // When the bytes that could not be written are tried again, if no edit comes first.
        Clock::time_point retryAt = Clock::time_point::max();
        std::unique_lock lock(mutex_);
        for (;;) {
            const auto ready = [&] { return stop_ || flushAsked_ != flushDone_ || HasWork(); };
            const Clock::time_point wakeAt = std::min(unsynced.empty() ? Clock::time_point::max() : syncBy, retryAt);
            if (wakeAt == Clock::time_point::max())
                wake_.wait(lock, ready);
            else
                wake_.wait_until(lock, wakeAt, ready);
            const std::uint64_t serving = flushAsked_;
            const bool stopping = stop_;
            // A flush, the end, or the time to try again takes every byte queued, stalled or not.
            const bool flushing = serving != flushDone_ || stopping || Clock::now() >= retryAt;
            std::vector<Job> jobs;
            for (const auto& channel : channels_)
                if (HasWork(*channel) || (flushing && !channel->pending.empty())) {
                    jobs.push_back({channel, std::move(channel->pending), channel->discarded});
                    channel->pending.clear();
                }
            std::erase_if(channels_, [](const auto& c) { return c->discarded; });
            lock.unlock();

            Failure failure;
            for (Job& job : jobs) {
                if (job.discard) {
                    Remove(*job.channel);
                    std::erase(unsynced, job.channel);
                } else if (Write(*job.channel, job.parts, failure.reason)) {
                    if (std::find(unsynced.begin(), unsynced.end(), job.channel) == unsynced.end())
                        unsynced.push_back(job.channel);
                    if (syncBy == Clock::time_point::max())
                        syncBy = Clock::now() + kSyncDelay;
                } else {
                    failure.folder = job.channel->folder;
                    Keep(*job.channel, std::move(job.parts));
                }
            }
            // The bytes go to disk soon after they were written; one that does not sync is
            // tried again at the next sync.
            if (flushing || Clock::now() >= syncBy) {
                std::erase_if(unsynced, [&](const auto& channel) {
                    if (::fdatasync(channel->fd) == 0)
                        return true;
                    failure = {channel->folder, std::strerror(errno)};
                    return false;
                });
                syncBy = unsynced.empty() ? Clock::time_point::max() : Clock::now() + kSyncDelay;
            }
            Tell(failure, !jobs.empty());

            lock.lock();
            const bool stalled =
                std::any_of(channels_.begin(), channels_.end(), [](const auto& c) { return c->stalled; });
            if (!stalled)
                retryAt = Clock::time_point::max();
            else if (flushing || retryAt == Clock::time_point::max())
                retryAt = Clock::now() + kSyncDelay;
            flushDone_ = serving;
            done_.notify_all();
            if (stopping && !HasWork())
                return;
        }
    }

    // The user hears of a failure once, and again only after a journal was written since.
    void Tell(const Failure& failure, bool wrote)
    {
        if (failure.reason.empty()) {
            told_ = told_ && !wrote;
            return;
        }
        std::function<void(const std::string&, const std::string&)> onFailure;
        {
            std::lock_guard lock(mutex_);
            onFailure = onFailure_;
        }
        if (!told_ && onFailure)
            onFailure(failure.folder, failure.reason);
        told_ = true;
    }

    // Bytes that could not be written go back before those queued since.
    void Keep(Channel& channel, std::vector<Part> parts)
    {
        std::lock_guard lock(mutex_);
        if (channel.discarded)
            return;
        channel.pending.insert(channel.pending.begin(), std::make_move_iterator(parts.begin()),
                               std::make_move_iterator(parts.end()));
        channel.stalled = true;
    }

    // The file is made under a name that no one looks for, locked, given its header and the
    // copy of its file, and only then put under its own name: whoever finds a journal finds it
    // whole and locked by its owner.
    bool Create(Channel& channel, std::string& reason)
    {
        const int folder = OpenFolder(channel.folder, true, reason);
        if (folder < 0)
            return false;
        static unsigned counter = 0;
        for (;;) {
            const std::string name = std::to_string(::getpid()) + "-" + std::to_string(++counter);
            const std::string making = name + ".new";
            const int fd = ::openat(folder, making.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                return Refuse(folder, -1, reason);
            const auto base = [&] {
                return channel.basePath.empty() ? WriteAll(fd, EncodeBaseLength(0))
                                                : WriteBase(fd, channel.basePath, channel.baseIdentity);
            };
            if (::flock(fd, LOCK_EX) != 0 || !WriteAll(fd, channel.header) || !base() || ::fdatasync(fd) != 0) {
                const int error = errno;
                ::unlinkat(folder, making.c_str(), 0);
                errno = error;
                return Refuse(folder, fd, reason);
            }
            const bool named = ::linkat(folder, making.c_str(), folder, file(name).c_str(), 0) == 0;
            const int error = errno;
            ::unlinkat(folder, making.c_str(), 0);
            if (!named && error == EEXIST) {
                ::close(fd);
                continue;
            }
            if (!named) {
                errno = error;
                return Refuse(folder, fd, reason);
            }
            channel.fd = fd;
            channel.folderFd = folder;
            std::lock_guard lock(mutex_);
            channel.file = channel.folder + "/" + file(name);
            return true;
        }
    }

    static std::string file(const std::string& name) { return name + ".journal"; }

    // Closes what was opened, and gives errno as the reason.
    static bool Refuse(int folder, int fd, std::string& reason)
    {
        reason = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        ::close(folder);
        return false;
    }

    // A record written in part is taken back, so that the file still ends on a whole one.
    bool Write(Channel& channel, const std::vector<Part>& parts, std::string& reason)
    {
        if (channel.fd < 0 && !Create(channel, reason))
            return false;
        const off_t end = ::lseek(channel.fd, 0, SEEK_CUR);
        const auto written = [&](const Part& part) {
            return part.spill < 0 ? WriteAll(channel.fd, part.bytes)
                                  : CopyBytes(part.spill, channel.fd, part.spillLength);
        };
        if (end >= 0 && std::all_of(parts.begin(), parts.end(), written))
            return true;
        reason = std::strerror(errno);
        if (end >= 0 && ::ftruncate(channel.fd, end) == 0)
            ::lseek(channel.fd, end, SEEK_SET);
        return false;
    }

    void Remove(Channel& channel)
    {
        if (channel.fd < 0)
            return;
        // Removed while still locked, so no one takes it for a journal left behind.
        const std::string file = FileOf(channel);
        ::unlinkat(channel.folderFd, file.substr(file.rfind('/') + 1).c_str(), 0);
        ::close(channel.fd);
        ::close(channel.folderFd);
        channel.fd = -1;
        channel.folderFd = -1;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::shared_ptr<Channel>> channels_;
    std::function<void(const std::string&, const std::string&)> onFailure_;
    std::uint64_t flushAsked_ = 0;
    std::uint64_t flushDone_ = 0;
    bool stop_ = false;
    bool forkedAway_ = false;
    bool told_ = false;             // the writer thread's own
    std::thread* thread_ = nullptr; // left alone in a forked process, where it does not run
};

} // namespace

std::shared_ptr<Channel> Open(const std::string& folder, std::string header, std::string basePath,
                              FileIdentity baseIdentity)
{
    auto channel = std::make_shared<Channel>();
    channel->folder = folder;
    channel->header = std::move(header);
    channel->basePath = std::move(basePath);
    channel->baseIdentity = baseIdentity;
    return Writer::Instance().Open(channel);
}

std::shared_ptr<Channel> Adopt(const std::string& folder, const std::string& file, int fd, off_t length)
{
    std::string reason;
    const int folderFd = OpenFolder(folder, false, reason);
    if (folderFd < 0 || ::ftruncate(fd, length) != 0 || ::lseek(fd, length, SEEK_SET) != length) {
        if (folderFd >= 0)
            ::close(folderFd);
        return nullptr;
    }
    auto channel = std::make_shared<Channel>();
    channel->folder = folder;
    channel->folderFd = folderFd;
    channel->fd = fd;
    channel->file = file;
    return Writer::Instance().Open(channel);
}

void Append(Channel& channel, std::int64_t position, std::int64_t removed, std::string_view inserted)
{
    Writer::Instance().Append(channel, position, removed, inserted);
}

void Discard(const std::shared_ptr<Channel>& channel) { Writer::Instance().Discard(channel); }

void Flush() { Writer::Instance().Flush(); }

void SetFailureHandler(std::function<void(const std::string& folder, const std::string& reason)> handler)
{
    Writer::Instance().SetFailureHandler(std::move(handler));
}

std::string FileOf(const Channel& channel) { return Writer::Instance().FileOf(channel); }

} // namespace journal
