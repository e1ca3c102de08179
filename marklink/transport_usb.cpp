// USB transport: one write per command, one read per device message, both
// bounded by poll() time limits.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "marklink.h"
#include "poll_wait.h"
#include "state.h"
#include "transport.h"

namespace marklink {

// Only the first "%d" is replaced, so "/dev/usbrdomr%d" with 3 gives "/dev/usbrdomr3". A pattern
// without "%d" comes back unchanged for every n.
std::string UsbNodePath(const std::string& pattern, int n)
{
    std::string path = pattern;
    const auto at = path.find("%d");
    if (at != std::string::npos)
        path.replace(at, 2, std::to_string(n));
    return path;
}

// stat follows symbolic links, so a link to a device or a socket is accepted by its target's type.
int OpenUsbNode(const char* path)
{
    struct stat info{};
    if (::stat(path, &info) != 0)
        return -1;
    if (S_ISCHR(info.st_mode))
        return ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (!S_ISSOCK(info.st_mode))
        return -1;

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminator, so a path that exactly fills it is refused rather
    // than cut short.
    if (std::strlen(path) >= sizeof address.sun_path)
        return -1;
    std::strcpy(address.sun_path, path);
    // Non-blocking from the start: a socket whose owner accepts no more
    // connections refuses at once instead of holding the open.
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // Any connect failure closes the new socket before returning -1, so no descriptor is left
    // open.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::int32_t ReceiveUsb(void* buffer, std::int32_t* count, const Deadline& deadline, MessageShape* shape)
{
    if (buffer == nullptr || count == nullptr || *count <= 0)
        return OMR_ERR_PARAMETER;
    LibraryState& state = State();

    std::int32_t result = OMR_ERR_UNSUCCESSFUL;
    ssize_t received = 0;
    // The read is tried before any wait, so a message already queued is taken without polling.
    // After EAGAIN or EINTR the loop waits on the deadline and reads again.
    for (;;) {
        // One read is one device message; a longer message is cut at the
        // buffer's end, never written past it.
        received = ::read(state.fd, buffer, static_cast<std::size_t>(*count));
        if (received > 0) {
            result = OMR_NORMAL;
            break;
        }
        if (received == 0)
            break;  // the device went away
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            break;
        const WaitResult wait = WaitFor(state.fd, POLLIN, deadline);
        if (wait == WaitResult::kTimedOut) {
            result = OMR_ERR_TIMEOUT;
            break;
        }
        if (wait == WaitResult::kFailed)
            break;
    }
    *count = received > 0 ? static_cast<std::int32_t>(received) : 0;
    // After a timeout or failure the count is 0, and an empty received line is still logged.
    shape->length = static_cast<std::size_t>(*count);
    // Only the bytes actually kept are logged, at most the caller's capacity.
    if (state.Logging())
        state.log.Write(LogKind::kReceived, buffer, static_cast<std::size_t>(*count));
    return result;
}

}  // namespace marklink

using namespace marklink;

extern "C" {

int32_t _OMR_SendDataUSB(const void* buffer, int32_t* count, int32_t timeoutMs)
{
    if (buffer == nullptr || count == nullptr || *count <= 0)
        return OMR_ERR_PARAMETER;
    LibraryState& state = State();
    // The command is logged before the write is tried, so one that later times out still shows in
    // the log.
    if (state.Logging())
        state.log.Write(LogKind::kSent, buffer, static_cast<std::size_t>(*count));

    // timeoutMs only limits the waits for POLLOUT between attempts.
    const Deadline deadline(timeoutMs);
    int32_t result = OMR_ERR_UNSUCCESSFUL;
    ssize_t written = 0;
    for (;;) {
        written = ::write(state.fd, buffer, static_cast<std::size_t>(*count));
        // One write carries the whole command; the count actually written goes back through *count
        // and is not retried.
        if (written >= 0) {
            result = OMR_NORMAL;
            break;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            break;
        const WaitResult wait = WaitFor(state.fd, POLLOUT, deadline);
        if (wait == WaitResult::kTimedOut) {
            result = OMR_ERR_TIMEOUT;
            break;
        }
        if (wait == WaitResult::kFailed)
            break;
    }
    *count = written > 0 ? static_cast<int32_t>(written) : 0;
    return result;
}

int32_t _OMR_ReceiveDataUSB(void* buffer, int32_t* count, int32_t timeoutMs)
{
    MessageShape shape;
    // The shape is thrown away; exported callers get only the result and the count.
    return ReceiveUsb(buffer, count, Deadline(timeoutMs), &shape);
}

}  // extern "C"
