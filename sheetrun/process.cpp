#include "process.h"

#include "varenta/core/work_lock.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sheetrun {

namespace {

// Where no process descriptor can be had: how often the end is looked for.
constexpr int kFallbackCheckMs = 10;

// A descriptor that becomes readable when process pid has ended; -1 where
// the kernel offers none.
int ProcessDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0)
        return static_cast<int>(fd);  // close-on-exec: not handed on to later children
#else
    (void)pid;
#endif
    return -1;
}

// The descriptor of the working directory's lock, named in the environment;
// -1 when none is named.
int LockDescriptor()
{
    int lockFd = -1;
    if (const char* named = std::getenv(std::string(varenta::kWorkLockVariable).c_str())) {
        const std::string_view text = named;
        if (std::from_chars(text.data(), text.data() + text.size(), lockFd).ec != std::errc() || lockFd < 0)
            lockFd = -1;
    }
    return lockFd;
}

// Starts program; its pid, or -1.
pid_t Spawn(const std::string& program)
{
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    // The lock's descriptor is close-on-exec in sheetrun; a dup2 onto
    // itself clears that flag in the child alone.
    const int lockFd = LockDescriptor();
    if (lockFd >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, lockFd, lockFd);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    char* const argv[] = {const_cast<char*>("varenta"), nullptr};
    pid_t child = -1;
    // glibc reports a failed exec as the result (the child is then gone).
    const int failed = program.find('/') != std::string::npos
                           ? ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ)
                           : ::posix_spawnp(&child, program.c_str(), &actions, &attributes, argv, environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? child : -1;
}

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

void PollReadable(int fd, int timeoutMs)
{
    if (fd < 0) {
        if (timeoutMs > 0)
            ::poll(nullptr, 0, timeoutMs);
        return;
    }
    pollfd one{fd, POLLIN, 0};
    ::poll(&one, 1, timeoutMs);
}

int RunAndWait(const std::string& program, const WaitReadable& wait, long long limitMs)
{
    const pid_t child = Spawn(program);
    if (child < 0)
        return kNotStarted;
    // An ended child stays a zombie until it is reaped below, so the
    // descriptor can be had even when it has ended already.
    const int ended = ProcessDescriptor(child);
    int status = 0;
    bool reaped = false;
    const long long start = MonotonicMs();
    long long terminatedAt = -1;
    bool killed = false;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            reaped = true;
            break;
        }
        if (done < 0 && errno != EINTR)
            break;  // not our child any more: nothing to wait for
        const long long now = MonotonicMs();
        if (limitMs > 0 && terminatedAt < 0 && now - start >= limitMs) {
            ::kill(child, SIGTERM);
            terminatedAt = now;
        } else if (terminatedAt >= 0 && !killed && now - terminatedAt >= kTerminateGraceMs) {
            ::kill(child, SIGKILL);
            killed = true;
        }
        // Until the end, or the next step of the limit.
        long long timeout = -1;
        if (limitMs > 0 && terminatedAt < 0)
            timeout = start + limitMs - now;
        else if (terminatedAt >= 0 && !killed)
            timeout = terminatedAt + kTerminateGraceMs - now;
        if (ended < 0)
            timeout = timeout < 0 ? kFallbackCheckMs : std::min<long long>(timeout, kFallbackCheckMs);
        wait(ended, static_cast<int>(std::clamp<long long>(timeout, -1, 1 << 30)));
    }
    if (ended >= 0)
        ::close(ended);
    if (terminatedAt >= 0)
        return kTimedOut;
    if (!reaped)
        return 1;  // its end could not be observed: not a success
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

}  // namespace sheetrun
