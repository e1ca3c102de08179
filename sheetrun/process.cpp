#include "process.h"

#include "common/text_file.h"
#include "varenta/core/work_lock.h"

#include <charconv>
#include <cstdlib>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sheetrun {

namespace {

constexpr int kCheckIntervalMs = 10;

}  // namespace

long long MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void Delay(int ms, const std::function<void(int)>& pump)
{
    const long long start = MonotonicMs();
    for (;;) {
        const long long elapsed = MonotonicMs() - start;
        if (elapsed >= ms)
            return;
        pump(static_cast<int>(ms - elapsed));
    }
}

std::string VarentaProgram(const std::string& directory)
{
    const std::string beside = directory + "/varenta";
    if (!directory.empty() && ::access(beside.c_str(), X_OK) == 0)
        return beside;
    return "varenta";
}

int RunAndWait(const std::string& program, const std::function<void(int)>& pump, long long limitMs)
{
    // The child reports a failed exec through this pipe; a successful exec
    // closes it (close-on-exec) and the parent reads end of file.
    // The working directory's lock, named in the environment, is handed on:
    // that one descriptor stays open across the exec.
    int lockFd = -1;
    if (const char* named = std::getenv(std::string(varenta::kWorkLockVariable).c_str())) {
        const std::string_view text = named;
        if (std::from_chars(text.data(), text.data() + text.size(), lockFd).ec != std::errc())
            lockFd = -1;
    }
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return kNotStarted;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return kNotStarted;
    }
    if (child == 0) {
        ::close(report[0]);
        // Only async-signal-safe calls from here on.
        if (lockFd >= 0)
            ::fcntl(lockFd, F_SETFD, 0);
        char* const argv[] = {const_cast<char*>("varenta"), nullptr};
        if (program.find('/') != std::string::npos)
            ::execv(program.c_str(), argv);
        else
            ::execvp(program.c_str(), argv);
        const int error = errno;
        [[maybe_unused]] ssize_t ignored = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int error = 0;
    ssize_t got;
    do
        got = ::read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    const bool started = got == 0;
    int status = 0;
    bool ended = false;
    const long long start = MonotonicMs();
    long long terminatedAt = -1;
    bool killed = false;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            ended = true;
            break;
        }
        if (done < 0 && errno != EINTR)
            break;  // not our child any more: nothing to wait for
        const long long now = MonotonicMs();
        if (started && limitMs > 0 && terminatedAt < 0 && now - start >= limitMs) {
            ::kill(child, SIGTERM);
            terminatedAt = now;
        } else if (terminatedAt >= 0 && !killed && now - terminatedAt >= kTerminateGraceMs) {
            ::kill(child, SIGKILL);
            killed = true;
        }
        pump(kCheckIntervalMs);
    }
    if (!started)
        return kNotStarted;
    if (terminatedAt >= 0)
        return kTimedOut;
    if (!ended)
        return 1;  // its end could not be observed: not a success
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

}  // namespace sheetrun
