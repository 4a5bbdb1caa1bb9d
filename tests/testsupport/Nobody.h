#pragma once
// Runs code as the unprivileged user 'nobody' in a forked process, so that permission bits
// count though the tests run as root.
#include <cerrno>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

inline constexpr uid_t kNobody = 65534;

// What body returned in a forked process, or why the process did not get to say it.
inline std::string InChild(const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "<pipe failed>";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "<fork failed>";
    if (pid == 0) {
        ::close(fds[0]);
        const std::string report = body();
        (void)!::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        report.append(buffer, size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFSIGNALED(status))
        return "<killed by signal " + std::to_string(WTERMSIG(status)) + ">";
    return report;
}

// What body returned as nobody. prepare runs as nobody too.
inline std::string AsNobody(const std::function<std::string()>& body, const std::function<void()>& prepare = {})
{
    return InChild([&]() -> std::string {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            return "<cannot become nobody>";
        if (prepare)
            prepare();
        return body();
    });
}

// Hands a path to the user AsNobody runs as.
inline bool GiveAway(const char* path) { return ::geteuid() != 0 || ::lchown(path, kNobody, kNobody) == 0; }
