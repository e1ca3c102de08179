#pragma once
// Starting Varenta and waiting for it, and the pause between cards, both
// while the caller keeps its window responsive.
#include <functional>
#include <string>

namespace sheetrun {

// Milliseconds of CLOCK_MONOTONIC: never jumps with the wall clock.
long long MonotonicMs();

// Calls pump(remainingMs) until at least ms milliseconds have passed on the
// monotonic clock; pump should process window events for at most about
// the time given.
void Delay(int ms, const std::function<void(int)>& pump);

// The executable: "varenta" in directory when it is there, else "varenta"
// looked up on the PATH.
std::string VarentaProgram(const std::string& directory);

// What RunAndWait returns when the program could not be started, and when
// it was ended for running past its time limit.
inline constexpr int kNotStarted = -1;
inline constexpr int kTimedOut = -2;

// How long a program that was sent SIGTERM for running past its limit may
// take to end before SIGKILL follows.
inline constexpr int kTerminateGraceMs = 3000;

// Waits until the descriptor fd is readable or timeoutMs milliseconds have
// passed (timeoutMs < 0: no limit), whichever comes first; a window keeps
// processing its events meanwhile. fd < 0: only the time passes.
using WaitReadable = std::function<void(int fd, int timeoutMs)>;

// A WaitReadable for a caller without a window: poll(2).
void PollReadable(int fd, int timeoutMs);

// Starts program with no arguments, in the current directory and with the
// current environment, and waits for it to end. Returns its exit status
// (128 + the signal's number when a signal ended it), or kNotStarted. The
// descriptor that varenta::kWorkLockVariable names (the working
// directory's lock) stays open in the program, so that it shares the lock.
// With limitMs > 0 a program still running after limitMs milliseconds is
// sent SIGTERM, then SIGKILL after kTerminateGraceMs, and kTimedOut is
// returned once it has ended; 0 waits as long as it runs.
//
// The program is started with posix_spawn (the caller's memory is not
// copied, however large the caller is), and its end is awaited on a
// process descriptor (pidfd): wait is called with that descriptor and runs
// until the program ends or the next step of the time limit is due, so
// nothing wakes up in between. Where the kernel has no process
// descriptors, wait is called with no descriptor every 10 milliseconds.
int RunAndWait(const std::string& program, const WaitReadable& wait, long long limitMs = 0);

}  // namespace sheetrun
