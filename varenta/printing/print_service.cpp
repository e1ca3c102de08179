#include "print_service.h"

#include <cups/cups.h>

#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace varenta::printing {

struct PrintService::Connection {
    http_t* http = nullptr;
    ~Connection()
    {
        if (http)
            httpClose(http);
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
    const auto start = Clock::now();
    connection.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                   1, static_cast<int>(limit.count()), nullptr);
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
            cups_dest_t* dest =
                cupsGetNamedDest(connection->http, name.empty() ? nullptr : name.c_str(), nullptr);
            if (!dest)
                return {absent, {}};
            LookUpResult result{Queue::kReady, dest->name};
            const char* accepting =
                cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
            if (accepting && std::string_view(accepting) == "false")
                result.queue = Queue::kRefusing;
            cupsFreeDests(1, dest);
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
            cups_dest_t* dests = nullptr;
            const int count = cupsGetDests2(connection->http, &dests);
            QueueList list;
            for (int i = 0; i < count; ++i) {
                if (dests[i].instance)
                    continue;  // an instance is a set of options, not a queue
                list.names.push_back(dests[i].name);
                if (dests[i].is_default)
                    list.defaultName = dests[i].name;
            }
            cupsFreeDests(count, dests);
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
            http_t* http = connection->http;
            const int job = cupsCreateJob(http, queue.c_str(), title.c_str(), 0, nullptr);
            if (job == 0)
                return Job::kRefused;
            if (cupsStartDocument(http, queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) !=
                HTTP_STATUS_CONTINUE)
                return Job::kRefused;
            if (cupsWriteRequestData(http, document.data(), document.size()) != HTTP_STATUS_CONTINUE) {
                cupsFinishDocument(http, queue.c_str());
                return Job::kRefused;
            }
            if (cupsFinishDocument(http, queue.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE)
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
