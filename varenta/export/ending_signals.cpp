/*
 * Installs one handler for SIGINT, SIGTERM and SIGHUP that discards the staged files, writes one
 * line and ends the process by the same signal; HoldEndingSignals instead blocks them in the
 * calling thread.
 */
#include "ending_signals.h"

#include "varenta/export/export_messages.h"

#include "common/atomic_file.h"

#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace varenta::table {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnEndingSignal(int signal)
{
    common::DiscardStagedFilesForSignal();
    (void)!::write(STDERR_FILENO, export_messages::kInterrupted, sizeof export_messages::kInterrupted - 1);
    // The default action is restored first: the raised signal stays blocked until the handler
    // returns, then ends the process rather than re-entering here.
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void RemoveStagedOutputsOnEndingSignals()
{
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndingSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kEndingSignals)
        ::sigaction(signal, &action, nullptr);
}

void HoldEndingSignals()
{
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : kEndingSignals)
        sigaddset(&ending, signal);
    ::pthread_sigmask(SIG_BLOCK, &ending, nullptr);
}

}  // namespace varenta::table
