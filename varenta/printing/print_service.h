#pragma once
// The CUPS scheduler as the printer target sees it: every exchange has a
// time limit, so a scheduler that has stopped answering costs seconds, not
// minutes, and is told apart from one that is not there at all.
//
// libcups waits up to a minute per request and, for some of the requests
// it makes on its own (the default queue's look-up), without asking any
// time-out callback. So each exchange runs on a worker thread of its own;
// when it has not finished within its limit the caller goes on and the
// worker is left to end with the process (it only waits on a socket).
//
// The scheduler is the one CUPS names (CUPS_SERVER, client.conf, or the
// local socket). One connection serves the queue's look-up and the job.
// Plain C++ on libcups, which is loaded when the first exchange begins (a
// run that prints to no queue never maps it); without libcups there is no
// print service, as when no scheduler runs. No Qt.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varenta::printing {

struct PrintServiceLimits {
    std::chrono::milliseconds connect{3000};  // reaching the scheduler
    std::chrono::milliseconds lookUp{5000};   // learning the queue's state
    std::chrono::milliseconds job{30000};     // handing over one report's PDF
};

class PrintService {
public:
    explicit PrintService(PrintServiceLimits limits = {});
    ~PrintService();
    PrintService(const PrintService&) = delete;
    PrintService& operator=(const PrintService&) = delete;

    enum class Queue {
        kReady,           // takes jobs; Found() names it
        kNoDefault,       // no default queue (or no scheduler running at all)
        kMissing,         // no queue of that name (or no scheduler running)
        kRefusing,        // the queue does not accept jobs now
        kNoAnswer,        // the scheduler did not answer in time
    };
    // The queue of that name (UTF-8), or the default queue for "".
    Queue LookUp(const std::string& name);
    // The queue's name as CUPS knows it, after LookUp gave kReady.
    const std::string& Found() const { return found_; }

    enum class Job { kSent, kRefused, kNoAnswer };
    // Hands a PDF document to the queue found.
    Job Send(const std::string& title, std::string_view pdf);

    struct Connection;

    struct QueueList {
        std::vector<std::string> names;  // UTF-8, as CUPS knows them
        std::string defaultName;         // empty when there is no default
    };
    // Every queue of the scheduler (an empty list when no scheduler runs);
    // nothing when it did not answer in time.
    std::optional<QueueList> ListQueues();

private:
    PrintServiceLimits limits_;
    std::shared_ptr<Connection> connection_;  // shared with a worker left waiting
    std::string found_;
};

}  // namespace varenta::printing
