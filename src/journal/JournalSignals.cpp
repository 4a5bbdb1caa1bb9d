#include "journal/JournalSignals.h"

#include "journal/Journal.h"
#include "platform/SaveLock.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
pid_t listening = 0;

// Only what is safe in a signal handler: the work is done by the thread below. A process forked
// from this one has no such thread (and shares the pipe): it ends on the signal as it would have.
void OnEndSignal(int number)
{
    if (::getpid() != listening) {
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void AwaitEndSignal()
{
    // Named, so that one who looks at the process can tell what this thread is.
    ::pthread_setname_np(::pthread_self(), "tarvik-signals");
    unsigned char number = 0;
    ssize_t n;
    do
        n = ::read(signalPipe[0], &number, 1);
    while (n < 0 && errno == EINTR);
    if (n != 1)
        return;
    // A save under way ends first; none starts after it.
    const std::lock_guard saving(SaveLock());
    FlushJournals();
    std::signal(number, SIG_DFL);
    std::raise(number);
}

} // namespace

void FlushJournalsOnEndSignals()
{
    if (::pipe2(signalPipe, O_CLOEXEC) != 0)
        return;
    listening = ::getpid();
    std::thread(AwaitEndSignal).detach();
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}
