#include "print_service.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace varenta::printing {

namespace {

// libcups is loaded when a run first talks to the scheduler, not at start:
// a run that prints to no queue (the PDF, the preview, printer "OFF") maps
// neither it nor the libraries it brings (Avahi, GnuTLS, Kerberos). Only
// its header is used at build time.
#define VARENTA_CUPS_FUNCTIONS(X)                                                          \
    X(httpClose) X(httpConnect2) X(cupsServer) X(ippPort) X(cupsEncryption)               \
    X(cupsGetNamedDest) X(cupsGetOption) X(cupsFreeDests) X(cupsGetDests2) X(cupsCreateJob) \
    X(cupsStartDocument) X(cupsWriteRequestData) X(cupsFinishDocument)

struct Cups {
#define VARENTA_MEMBER(f) decltype(&::f) f = nullptr;
    VARENTA_CUPS_FUNCTIONS(VARENTA_MEMBER)
#undef VARENTA_MEMBER
};

// The functions of libcups, or null when it is not installed (then there
// is no print service to reach, as when no scheduler runs).
const Cups* LoadCups()
{
    static const Cups* const loaded = []() -> const Cups* {
        void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static Cups cups;
        bool complete = true;
#define VARENTA_RESOLVE(f)                                                  \
    cups.f = reinterpret_cast<decltype(cups.f)>(dlsym(library, #f));       \
    complete = complete && cups.f != nullptr;
        VARENTA_CUPS_FUNCTIONS(VARENTA_RESOLVE)
#undef VARENTA_RESOLVE
        return complete ? &cups : nullptr;
    }();
    return loaded;
}

}  // namespace

struct PrintService::Connection {
    http_t* http = nullptr;
    ~Connection()
    {
        if (http)
            LoadCups()->httpClose(http);
    }
};

namespace {

using Clock = std::chrono::steady_clock;

// The work's result, or nothing when it has not finished within the limit
// (the worker is then left behind; it holds what it uses).
template <typename Result>
std::optional<Result> WithinLimit(std::chrono::milliseconds limit, std::function<Result()> work)
{
    std::packaged_task<Result()> task(std::move(work));
    std::future<Result> result = task.get_future();
    std::thread(std::move(task)).detach();
    if (result.wait_for(limit) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

enum class Reached { kConnected, kNoService, kNoAnswer };

// Connects the connection to the scheduler unless it is connected. Refused
// at once: nothing listens, there is no print service. Not connected within
// the limit: a scheduler that does not answer.
Reached Connect(PrintService::Connection& connection, std::chrono::milliseconds limit)
{
    if (connection.http)
        return Reached::kConnected;
    const Cups* cups = LoadCups();
    if (!cups)
        return Reached::kNoService;
    const auto start = Clock::now();
    connection.http = cups->httpConnect2(cups->cupsServer(), cups->ippPort(), nullptr, AF_UNSPEC,
                                         cups->cupsEncryption(), 1,
                                         static_cast<int>(limit.count()), nullptr);
    if (connection.http)
        return Reached::kConnected;
    return Clock::now() - start >= limit ? Reached::kNoAnswer : Reached::kNoService;
}

struct LookUpResult {
    PrintService::Queue queue;
    std::string name;
};

}  // namespace

PrintService::PrintService(PrintServiceLimits limits)
    : limits_(limits), connection_(std::make_shared<Connection>())
{
}

PrintService::~PrintService() = default;

PrintService::Queue PrintService::LookUp(const std::string& name)
{
    found_.clear();
    if (!connection_)
        connection_ = std::make_shared<Connection>();
    const auto connectLimit = limits_.connect;
    std::optional<LookUpResult> found = WithinLimit<LookUpResult>(
        limits_.connect + limits_.lookUp, [connection = connection_, name, connectLimit]() -> LookUpResult {
            const Queue absent = name.empty() ? Queue::kNoDefault : Queue::kMissing;
            switch (Connect(*connection, connectLimit)) {
            case Reached::kConnected:
                break;
            case Reached::kNoService:
                return {absent, {}};
            case Reached::kNoAnswer:
                return {Queue::kNoAnswer, {}};
            }
            const Cups& cups = *LoadCups();  // loaded by Connect
            cups_dest_t* dest =
                cups.cupsGetNamedDest(connection->http, name.empty() ? nullptr : name.c_str(), nullptr);
            if (!dest)
                return {absent, {}};
            LookUpResult result{Queue::kReady, dest->name};
            const char* accepting =
                cups.cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
            if (accepting && std::string_view(accepting) == "false")
                result.queue = Queue::kRefusing;
            cups.cupsFreeDests(1, dest);
            return result;
        });
    if (!found) {
        connection_.reset();  // left to the worker
        return Queue::kNoAnswer;
    }
    if (found->queue == Queue::kReady)
        found_ = found->name;
    return found->queue;
}

std::optional<PrintService::QueueList> PrintService::ListQueues()
{
    if (!connection_)
        connection_ = std::make_shared<Connection>();
    const auto connectLimit = limits_.connect;
    std::optional<std::optional<QueueList>> listed = WithinLimit<std::optional<QueueList>>(
        limits_.connect + limits_.lookUp,
        [connection = connection_, connectLimit]() -> std::optional<QueueList> {
            switch (Connect(*connection, connectLimit)) {
            case Reached::kConnected:
                break;
            case Reached::kNoService:
                return QueueList{};  // no scheduler: no queues
            case Reached::kNoAnswer:
                return std::nullopt;
            }
            const Cups& cups = *LoadCups();  // loaded by Connect
            cups_dest_t* dests = nullptr;
            const int count = cups.cupsGetDests2(connection->http, &dests);
            QueueList list;
            for (int i = 0; i < count; ++i) {
                if (dests[i].instance)
                    continue;  // an instance is a set of options, not a queue
                list.names.push_back(dests[i].name);
                if (dests[i].is_default)
                    list.defaultName = dests[i].name;
            }
            cups.cupsFreeDests(count, dests);
            return list;
        });
    if (!listed) {
        connection_.reset();
        return std::nullopt;
    }
    return *listed;
}

PrintService::Job PrintService::Send(const std::string& title, std::string_view pdf)
{
    if (!connection_ || !connection_->http || found_.empty())
        return Job::kRefused;
    std::optional<Job> sent = WithinLimit<Job>(
        limits_.job, [connection = connection_, queue = found_, title,
                      document = std::string(pdf)]() -> Job {
            const Cups& cups = *LoadCups();  // connected: loaded
            http_t* http = connection->http;
            const int job = cups.cupsCreateJob(http, queue.c_str(), title.c_str(), 0, nullptr);
            if (job == 0)
                return Job::kRefused;
            if (cups.cupsStartDocument(http, queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) !=
                HTTP_STATUS_CONTINUE)
                return Job::kRefused;
            if (cups.cupsWriteRequestData(http, document.data(), document.size()) != HTTP_STATUS_CONTINUE) {
                cups.cupsFinishDocument(http, queue.c_str());
                return Job::kRefused;
            }
            if (cups.cupsFinishDocument(http, queue.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE)
                return Job::kRefused;
            return Job::kSent;
        });
    if (!sent) {
        connection_.reset();
        return Job::kNoAnswer;
    }
    return *sent;
}

}  // namespace varenta::printing
