/*
 * Writes each document's edits to a journal file of its own from one background thread, so that
 * callers do not wait for the disk when they record an edit. Append encodes an edit into its
 * channel's pending buffer under a mutex; the thread takes the buffers, releases the mutex and
 * then writes, removes or syncs files. A file is made only when a channel's first edits are
 * written. Flush waits for a pass of the thread that has synced what came before it.
 */
#include "platform/JournalWriter.h"

#include "platform/FileWrite.h"
#include "platform/JournalFormat.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace journal {

struct Channel {
    std::string folder;
    std::string header;
    // Under the writer's lock.
    std::string pending;
    bool discarded = false;
    bool failed = false;
    std::string file;
    // The writer thread's own.
    int fd = -1;
};

namespace {

using Clock = std::chrono::steady_clock;
// The longest that written edits normally wait for a sync: writes at 0.0, 0.4 and 0.9 seconds
// share one sync at about 1.0.
constexpr std::chrono::seconds kSyncDelay{1};

// mkdir -p, the folders made private.
bool MakeFolder(const std::string& folder)
{
    // Starting at 1 skips the root's slash: "/a/b" makes "/a" and then "/a/b", where no further
    // slash is found and the whole path is taken.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

class Writer {
public:
    static Writer& Instance()
    {
        static Writer writer;
        return writer;
    }

    // A forked process must not join, since the thread does not run there. Otherwise the join lets
    // the thread finish its pending work before the members are destroyed.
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

    std::shared_ptr<Channel> Open(const std::string& folder, std::string header)
    {
        // No file is touched here. In a forked process the channel is returned without being
        // listed, and Append and Discard then queue no work for it.
        auto channel = std::make_shared<Channel>();
        channel->folder = folder;
        channel->header = std::move(header);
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
        bool first = false;
        {
            std::lock_guard lock(mutex_);
            if (channel.failed || channel.discarded || forkedAway_)
                return;
            // Only the edit that finds the buffer empty has to wake the thread. Later ones join a
            // buffer it has already been told of and go out in the same write.
            first = channel.pending.empty();
            EncodeEdit(position, removed, inserted, channel.pending);
        }
        if (first)
            wake_.notify_all();
    }

    // The unwritten edits are dropped, as the file goes too. The list's own reference keeps the
    // channel alive until the thread has removed the file, even if the caller lets go of it now.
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
        // Each call takes a number and waits for that number to be served. A pass that began when
        // the count was 4 cannot release a caller holding 5, whose edits it may have missed; one
        // pass can release several callers.
        const std::uint64_t asked = ++flushAsked_;
        wake_.notify_all();
        done_.wait(lock, [&] { return flushDone_ >= asked; });
    }

    // The handler is called on the writer thread with the mutex released. It must not call Flush,
    // which would wait for the very pass that is running the handler.
    void SetFailureHandler(std::function<void(const std::string&, int)> handler)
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
                             // Set before unlocking, so that whoever takes the lock next in the
                             // child already sees it.
                             Instance().forkedAway_ = true;
                             Instance().mutex_.unlock();
                         });
    }

    // Work taken out of a channel under the mutex, so that the file operations can run without it.
    struct Job {
        std::shared_ptr<Channel> channel;
        std::string bytes;
        bool discard = false;
    };

    bool HasWork() const
    {
        return std::any_of(channels_.begin(), channels_.end(),
                           [](const auto& c) { return !c->pending.empty() || c->discarded; });
    }

    void Run()
    {
        std::vector<std::shared_ptr<Channel>> unsynced;
        // The maximum stands for no sync due.
        Clock::time_point syncBy = Clock::time_point::max();
        std::unique_lock lock(mutex_);
        for (;;) {
            const auto ready = [&] { return stop_ || flushAsked_ != flushDone_ || HasWork(); };
            if (unsynced.empty())
                wake_.wait(lock, ready);
            else
                wake_.wait_until(lock, syncBy, ready);
            // Read under the same lock as the buffers are taken, so that edits appended before
            // these flushes were asked for are in this pass or an earlier one.
            const std::uint64_t serving = flushAsked_;
            const bool stopping = stop_;
            std::vector<Job> jobs;
            for (const auto& channel : channels_)
                if (!channel->pending.empty() || channel->discarded)
                    jobs.push_back({channel, std::move(channel->pending), channel->discarded});
            // A moved-from string has no guaranteed content, and both Append and HasWork rely on
            // an emptied buffer being empty.
            for (const auto& channel : channels_)
                channel->pending.clear();
            std::erase_if(channels_, [](const auto& c) { return c->discarded || c->failed; });
            const auto onFailure = onFailure_;
            lock.unlock();

            for (Job& job : jobs) {
                if (job.discard) {
                    Remove(*job.channel);
                    std::erase(unsynced, job.channel);
                } else if (Write(*job.channel, job.bytes)) {
                    if (std::find(unsynced.begin(), unsynced.end(), job.channel) == unsynced.end())
                        unsynced.push_back(job.channel);
                    // Later writes do not move the deadline, so steady typing cannot put the sync
                    // off.
                    if (syncBy == Clock::time_point::max())
                        syncBy = Clock::now() + kSyncDelay;
                } else {
                    Fail(*job.channel, onFailure);
                    std::erase(unsynced, job.channel);
                }
            }
            // Only this thread changes flushDone_, so it may read it here without the mutex.
            if (serving != flushDone_ || stopping || Clock::now() >= syncBy) {
                for (const auto& channel : unsynced)
                    if (::fdatasync(channel->fd) != 0)
                        Fail(*channel, onFailure);
                unsynced.clear();
                syncBy = Clock::time_point::max();
            }

            lock.lock();
            // Announced only after the writes and syncs, since this is what lets Flush return.
            flushDone_ = serving;
            done_.notify_all();
            // Work that arrived during the last pass gets another one; stop_ stays set, so the
            // wait above does not block.
            if (stopping && !HasWork())
                return;
        }
    }

    // The file is made under a name that no one looks for, locked, given its header and only
    // then put under its own name: whoever finds a journal finds it whole and locked by its owner.
    bool Create(Channel& channel)
    {
        if (!MakeFolder(channel.folder))
            return false;
        // Used by the writer thread alone, so it needs no lock. A name already taken, perhaps by
        // an earlier process with the same pid, just moves on to the next number.
        static unsigned counter = 0;
        for (;;) {
            const std::string name =
                channel.folder + "/" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
            const std::string making = name + ".new";
            const int fd = ::open(making.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                return false;
            const std::string file = name + ".journal";
            if (::flock(fd, LOCK_EX) != 0 || !WriteAll(fd, channel.header) || ::fdatasync(fd) != 0) {
                // The clean-up calls may change errno, which Fail reads to report the cause.
                const int error = errno;
                ::unlink(making.c_str());
                ::close(fd);
                errno = error;
                return false;
            }
            // link fails with EEXIST where rename would replace a journal already under that name.
            const bool named = ::link(making.c_str(), file.c_str()) == 0;
            const int error = errno;
            ::unlink(making.c_str());
            if (!named) {
                ::close(fd);
                if (error == EEXIST)
                    continue;
                errno = error;
                return false;
            }
            channel.fd = fd;
            // FileOf reads the name from other threads; the descriptor is used by this thread
            // only.
            std::lock_guard lock(mutex_);
            channel.file = file;
            return true;
        }
    }

    bool Write(Channel& channel, std::string_view bytes)
    {
        if (channel.fd < 0 && !Create(channel))
            return false;
        return WriteAll(channel.fd, bytes);
    }

    // Must be called without the mutex, which FileOf takes. A channel discarded before its first
    // write has no file, and a second call finds -1 and does nothing.
    void Remove(Channel& channel)
    {
        if (channel.fd < 0)
            return;
        // Removed while still locked, so no one takes it for a journal left behind.
        ::unlink(FileOf(channel).c_str());
        ::close(channel.fd);
        channel.fd = -1;
    }

    void Fail(Channel& channel, const std::function<void(const std::string&, int)>& onFailure)
    {
        // Read first, because removing the file may change errno.
        const int error = errno;
        Remove(channel);
        {
            std::lock_guard lock(mutex_);
            // From here on Append ignores the channel, and the next pass drops it from the list.
            // Other documents' journals go on.
            channel.failed = true;
            channel.pending.clear();
        }
        if (onFailure)
            onFailure(channel.folder, error);
    }

    // Guards the channel list, the flush counters and the channels' shared fields. It is not held
    // during file operations, so Append does not wait for a slow disk.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::shared_ptr<Channel>> channels_;
    std::function<void(const std::string&, int)> onFailure_;
    std::uint64_t flushAsked_ = 0;
    std::uint64_t flushDone_ = 0;
    bool stop_ = false;
    bool forkedAway_ = false;
    std::thread* thread_ = nullptr; // left alone in a forked process, where it does not run
};

} // namespace

std::shared_ptr<Channel> Open(const std::string& folder, std::string header)
{
    return Writer::Instance().Open(folder, std::move(header));
}

void Append(Channel& channel, std::int64_t position, std::int64_t removed, std::string_view inserted)
{
    Writer::Instance().Append(channel, position, removed, inserted);
}

void Discard(const std::shared_ptr<Channel>& channel) { Writer::Instance().Discard(channel); }

void Flush() { Writer::Instance().Flush(); }

void SetFailureHandler(std::function<void(const std::string& folder, int error)> handler)
{
    Writer::Instance().SetFailureHandler(std::move(handler));
}

std::string FileOf(const Channel& channel) { return Writer::Instance().FileOf(channel); }

} // namespace journal
