/*
 * Emulates a mark reader's command protocol over a Unix seqpacket socket or a pseudo-terminal,
 * answering on a background thread. Tests set status pairs, payloads by command prefix, handlers
 * by two-character code and a queue of faults, all under mutex_. Run polls the link and a wake-up
 * pipe and turns each socket message or each complete serial frame into a command. Answer builds a
 * Response from the handler or the default reply, then applies the next queued fault. SendSocket
 * and SendSerial write it out with any delay, split, truncation or bad CRC, and a flood response
 * keeps the thread writing copies until StopFlooding.
 */
#include "reader_emulator.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

#include "marklink/crc16.h"

namespace emulator {
namespace {

constexpr char kStx = 0x02;
constexpr char kNakByte = 0x15;
constexpr char kBadFrameStatus = '4';     // NAK status for a frame whose CRC is wrong
// While part of a serial frame is buffered, poll times out after this long; ServeSerialBytes then
// runs as a stall and drops or refuses the partial frame.
constexpr int kFrameCompletionMs = 100;   // how long a partial serial frame may stall
constexpr std::size_t kMaxMessage = 65536;
// StartFlood repeats the pseudo-terminal flood until it is at least this long; a 100-byte framed
// flood, for example, becomes 41 copies, 4100 bytes.
constexpr std::size_t kFloodChunk = 4096;     // serial: the least a flood writes at once
// Caps each flood loop so the thread gets back to poll and sees the wake pipe between bursts.
constexpr int kFloodBurst = 64;               // most copies a flood sends per wake-up
// Bytes on the wake-up pipe of the emulator's thread.
constexpr char kWakeToStop = 0;
// Any byte but kWakeToStop only restarts Run's loop, so the poll events are worked out again from
// flooding_.
constexpr char kWakeToLook = 1;           // something changed: look again

// Carries the current errno; callers that close a descriptor first save errno and restore it
// before calling.
[[noreturn]] void Fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

std::uint16_t CrcOf(const std::string& bytes, std::size_t length)
{
    return marklink::Crc16(bytes.data(), length);
}

// The two bytes at crcAt must hold the CRC of frame[0, crcAt), high byte first; the caller makes
// sure both bytes exist.
bool CrcMatches(const std::string& frame, std::size_t crcAt)
{
    const std::uint16_t crc = CrcOf(frame, crcAt);
    return static_cast<std::uint8_t>(frame[crcAt]) == (crc >> 8) &&
           static_cast<std::uint8_t>(frame[crcAt + 1]) == (crc & 0xFF);
}

// Maps a termios speed constant to bits per second; an unlisted speed gives 0, which WritePaced
// treats as no pacing.
int BaudOf(speed_t speed)
{
    static constexpr struct {
        speed_t speed;
        int rate;
    } kRates[] = {
        {B50, 50}, {B75, 75}, {B110, 110}, {B134, 134}, {B150, 150}, {B200, 200}, {B300, 300},
        {B600, 600}, {B1200, 1200}, {B1800, 1800}, {B2400, 2400}, {B4800, 4800}, {B9600, 9600},
        {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
        {B460800, 460800}, {B921600, 921600},
    };
    for (const auto& entry : kRates) {
        if (entry.speed == speed)
            return entry.rate;
    }
    return 0;
}

// On EINTR or EAGAIN it waits up to 100 ms for the descriptor to take more and tries again; any
// other error drops the rest silently.
void WriteAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                pollfd entry{fd, POLLOUT, 0};
                ::poll(&entry, 1, 100);
                continue;
            }
            return;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

// The emulator answers one command at a time: a pause holds back whatever
// it would send next, commands that arrive meanwhile included.
void Pause(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// The default reply is the command's first two characters, then both status pairs, then the
// payload: command "RS01" with pairs "00" and "00" and payload "AB" gives "RS0000AB".
Response ReplyContext::Answer(const std::string& command, const std::string& replyPayload) const
{
    Response response;
    response.reply = command.substr(0, 2) + pair0 + pair1 + replyPayload;
    return response;
}

// Faults that set an acknowledgement, kSilence and kNoReply remove the reply; kWrongEcho
// overwrites the reply's start with at most as many bytes as the reply has; the others set fields
// that the send methods read.
void Fault::ApplyTo(Response& response) const
{
    switch (kind) {
    case Kind::kNak:
        response.acknowledge = std::string(1, kNakByte) + bytes;
        response.reply.reset();
        break;
    case Kind::kOneByteNak:
        response.acknowledge = std::string(1, kNakByte);
        response.reply.reset();
        break;
    case Kind::kAcknowledge:
        response.acknowledge = bytes;
        response.reply.reset();
        break;
    case Kind::kSilence:
        response.acknowledge.clear();
        response.reply.reset();
        break;
    case Kind::kNoReply:
        response.reply.reset();
        break;
    case Kind::kWrongEcho:
        if (response.reply)
            response.reply->replace(0, std::min(bytes.size(), response.reply->size()), bytes);
        break;
    case Kind::kRawReply:
        response.reply = bytes;
        break;
    // Only SendSerial looks at corruptCrc; socket replies carry no CRC.
    case Kind::kBadCrc:
        response.corruptCrc = true;
        break;
    case Kind::kLate:
        response.replyDelayMs = pauseMs;
        break;
    case Kind::kSplit:
        response.splitAt = at;
        response.splitPauseMs = pauseMs;
        break;
    case Kind::kGarbage:
        response.leading = bytes;
        break;
    case Kind::kTruncated:
        response.truncateAt = at;
        break;
    // A flood replaces everything else, so nothing but the flood goes out.
    case Kind::kFlood:
    case Kind::kFloodReply:
        response.leading.clear();
        response.acknowledge.clear();
        response.reply.reset();
        response.flood = bytes;
        response.floodFramed = kind == Kind::kFloodReply;
        break;
    }
}

// STX, lengthField high byte first, the bytes, then the CRC of everything before it, STX included:
// "AB" becomes 02 00 02 'A' 'B' and two CRC bytes, seven in all.
std::string Frame(const std::string& bytes, std::size_t lengthField)
{
    std::string frame;
    frame += kStx;
    frame += static_cast<char>((lengthField >> 8) & 0xFF);
    frame += static_cast<char>(lengthField & 0xFF);
    frame += bytes;
    const std::uint16_t crc = CrcOf(frame, frame.size());
    frame += static_cast<char>(crc >> 8);
    frame += static_cast<char>(crc & 0xFF);
    return frame;
}

// The path must fit sun_path with its terminator; a file already at the path is unlinked before
// bind. Seqpacket keeps message boundaries, so each recv in Run is one command.
std::unique_ptr<ReaderEmulator> ReaderEmulator::ServeSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        Fail("socket path");
    }
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        Fail("socket");
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        Fail("bind");
    }
    return std::unique_ptr<ReaderEmulator>(new ReaderEmulator(Link::kSocket, path, fd, -1, -1));
}

// The master is made nonblocking so serial reads and flood writes return at once. The slave stays
// open so the line exists and LineSettings can read its termios; path_ is the slave's name.
std::unique_ptr<ReaderEmulator> ReaderEmulator::ServePseudoTerminal()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        Fail("posix_openpt");
    char name[128];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        Fail("pseudo-terminal");
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        ::close(master);
        Fail("open pseudo-terminal");
    }
    return std::unique_ptr<ReaderEmulator>(new ReaderEmulator(Link::kPseudoTerminal, name, -1, master, slave));
}

// The thread starts here and serves at once, so setters called later race with the first commands;
// mutex_ orders them.
ReaderEmulator::ReaderEmulator(Link link, std::string path, int listenFd, int masterFd, int slaveFd)
    : link_(link), path_(std::move(path)), listenFd_(listenFd), masterFd_(masterFd), slaveFd_(slaveFd)
{
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0)
        Fail("pipe");
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    thread_ = std::thread([this] { Run(); });
}

// Stops and joins the thread before closing the descriptors it polls; the socket file is removed
// only for a socket link.
ReaderEmulator::~ReaderEmulator()
{
    const char stop = kWakeToStop;
    [[maybe_unused]] ssize_t written = ::write(wakeWrite_, &stop, 1);
    thread_.join();
    ::close(wakeRead_);
    ::close(wakeWrite_);
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(path_.c_str());
    }
    if (masterFd_ >= 0)
        ::close(masterFd_);
    if (slaveFd_ >= 0)
        ::close(slaveFd_);
}

void ReaderEmulator::SetStatus(std::string pair0, std::string pair1)
{
    std::lock_guard lock(mutex_);
    pair0_ = std::move(pair0);
    pair1_ = std::move(pair1);
}

void ReaderEmulator::SetPayload(std::string commandPrefix, std::string payload)
{
    std::lock_guard lock(mutex_);
    payloads_[std::move(commandPrefix)] = std::move(payload);
}

void ReaderEmulator::SetHandler(std::string code, Handler handler)
{
    std::lock_guard lock(mutex_);
    handlers_[std::move(code)] = std::move(handler);
}

void ReaderEmulator::Misbehave(Fault fault)
{
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

// Clearing the flag and waking the thread makes the next poll stop asking for POLLOUT.
void ReaderEmulator::StopFlooding()
{
    flooding_ = false;
    const char look = kWakeToLook;
    [[maybe_unused]] ssize_t written = ::write(wakeWrite_, &look, 1);
}

void ReaderEmulator::SetLinePacing(bool paced)
{
    std::lock_guard lock(mutex_);
    paced_ = paced;
}

void ReaderEmulator::OnCommand(std::function<void(const std::string&)> observer)
{
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

std::vector<std::string> ReaderEmulator::Commands() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

void ReaderEmulator::ClearCommands()
{
    std::lock_guard lock(mutex_);
    commands_.clear();
}

std::optional<termios> ReaderEmulator::LineSettings() const
{
    if (slaveFd_ < 0)
        return std::nullopt;
    termios settings{};
    if (::tcgetattr(slaveFd_, &settings) != 0)
        return std::nullopt;
    return settings;
}

// Settings are copied and the command recorded under the lock. A fault is taken only when not
// flooding, so faults queued during a flood wait for later commands.
Response ReaderEmulator::Answer(const std::string& command)
{
    ReplyContext context;
    Handler handler;
    std::optional<Fault> fault;
    std::function<void(const std::string&)> observer;
    bool flooding = false;
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(command);
        observer = observer_;
        flooding = flooding_;
        context.pair0 = pair0_;
        context.pair1 = pair1_;
        std::size_t longest = 0;
        for (const auto& [prefix, payload] : payloads_) {
            // The longest matching prefix wins, and an equal length later in the map replaces an
            // earlier one; an empty prefix matches every command and acts as a default.
            if (prefix.size() >= longest && command.compare(0, prefix.size(), prefix) == 0) {
                longest = prefix.size();
                context.payload = payload;
            }
        }
        // Handlers are found by the command's first two characters only.
        if (auto found = handlers_.find(command.substr(0, 2)); found != handlers_.end())
            handler = found->second;
        if (!flooding && !faults_.empty()) {
            fault = faults_.front();
            faults_.pop_front();
        }
    }
    if (observer)
        observer(command);
    if (flooding) {
        // A flooding reader takes commands but answers none.
        Response silence;
        silence.acknowledge.clear();
        return silence;
    }
    // The handler runs without the lock, so it may call back into the emulator.
    Response response = handler ? handler(command, context) : context.Answer(command, context.payload);
    if (fault)
        fault->ApplyTo(response);
    return response;
}

void ReaderEmulator::Run()
{
    int client = -1;
    for (;;) {
        const bool flooding = flooding_;
        // Slot 0 is the wake pipe; slot 1 is the listening socket until a client connects, then
        // the client, or the pseudo-terminal master.
        pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {-1, POLLIN, 0}};
        int timeoutMs = -1;
        if (link_ == Link::kSocket) {
            fds[1].fd = client >= 0 ? client : listenFd_;
            if (flooding && client >= 0)
                fds[1].events |= POLLOUT;
        } else {
            fds[1].fd = masterFd_;
            if (flooding)
                fds[1].events |= POLLOUT;
            // Without buffered serial input poll waits with no time limit, so a stall is only
            // noticed while a frame is pending.
            if (!serialInput_.empty())
                timeoutMs = kFrameCompletionMs;
        }
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno != EINTR)
            break;
        // The wake pipe comes first; after a look byte the link is not served in this round.
        if ((fds[0].revents & POLLIN) != 0) {
            char wake = kWakeToStop;
            if (::read(wakeRead_, &wake, 1) != 1 || wake == kWakeToStop)
                break;
            continue;
        }
        const bool readable = (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        const bool writable = (fds[1].revents & POLLOUT) != 0;
        if (link_ == Link::kPseudoTerminal) {
            // ready == 0 is the timeout, handled as a stalled frame.
            if (readable || ready == 0)
                ServeSerialBytes();  // bytes of a command, or a frame that stalled
            if (flooding && writable)
                FloodSerial();
            continue;
        }
        if (fds[1].revents == 0)
            continue;
        // One client at a time: while one is connected the listening socket is not polled, so
        // another connection waits in the backlog.
        if (client < 0) {
            client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            continue;
        }
        if (flooding && writable)
            FloodSocket(client);
        if (!readable)
            continue;
        // A seqpacket message longer than 64 KiB is cut to this size.
        char message[kMaxMessage];
        const ssize_t received = ::recv(client, message, sizeof message, MSG_DONTWAIT);
        if (received < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // Zero bytes means the peer closed; an error also drops the client.
        if (received <= 0) {
            ::close(client);  // the library closed the device
            client = -1;
            continue;
        }
        SendSocket(client, Answer(std::string(message, static_cast<std::size_t>(received))));
    }
    if (client >= 0)
        ::close(client);
}

// An empty flood is ignored. A framed serial flood is framed once and then repeated whole, so the
// buffer holds only complete frames.
void ReaderEmulator::StartFlood(const Response& response)
{
    if (!response.flood || response.flood->empty())
        return;
    floodBytes_ = *response.flood;
    if (link_ == Link::kPseudoTerminal) {
        if (response.floodFramed)
            floodBytes_ = Frame(floodBytes_, floodBytes_.size());
        // Copies back to back, so that one write fills much of the line.
        const std::string copy = floodBytes_;
        while (floodBytes_.size() < kFloodChunk)
            floodBytes_ += copy;
    }
    floodSent_ = 0;
    flooding_ = true;
}

// Each send is one whole message; the burst stops at the first failure, such as a full socket
// buffer.
void ReaderEmulator::FloodSocket(int client)
{
    for (int i = 0; i < kFloodBurst; ++i) {
        if (::send(client, floodBytes_.data(), floodBytes_.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0)
            return;
    }
}

void ReaderEmulator::FloodSerial()
{
    // The stream goes on where the last write stopped, so frames stay whole.
    for (int i = 0; i < kFloodBurst; ++i) {
        const ssize_t written = ::write(masterFd_, floodBytes_.data() + floodSent_, floodBytes_.size() - floodSent_);
        if (written <= 0)
            return;
        // Wrapping to the buffer's start continues the stream, and as the buffer is whole copies
        // the line sees an unbroken run of whole frames.
        floodSent_ = (floodSent_ + static_cast<std::size_t>(written)) % floodBytes_.size();
    }
}

// Leading bytes, acknowledgement and reply each go as a separate message; the reply is truncated
// first, then delayed, then split into two messages.
void ReaderEmulator::SendSocket(int client, const Response& response)
{
    StartFlood(response);
    const auto message = [client](const std::string& bytes) { ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL); };
    if (!response.leading.empty())
        message(response.leading);
    if (!response.acknowledge.empty())
        message(response.acknowledge);
    if (!response.reply)
        return;
    std::string reply = *response.reply;
    if (response.truncateAt > 0 && response.truncateAt < reply.size())
        reply.resize(response.truncateAt);
    Pause(response.replyDelayMs);
    if (response.splitAt > 0 && response.splitAt < reply.size()) {
        message(reply.substr(0, response.splitAt));
        Pause(response.splitPauseMs);
        message(reply.substr(response.splitAt));
        return;
    }
    message(reply);
}

void ReaderEmulator::ServeSerialBytes()
{
    char chunk[4096];
    const ssize_t received = ::read(masterFd_, chunk, sizeof chunk);
    // With nonblocking reads a timeout or empty read gives received <= 0, which counts as a stall.
    const bool stalled = received <= 0;
    if (received > 0)
        serialInput_.append(chunk, static_cast<std::size_t>(received));

    // A text frame announces its text length, a data frame the length of its
    // data block without the two code characters; the CRC tells them apart.
    for (;;) {
        // Bytes before STX are thrown away; with no STX the whole buffer goes.
        const auto start = serialInput_.find(kStx);
        if (start == std::string::npos) {
            serialInput_.clear();
            return;
        }
        serialInput_.erase(0, start);
        if (serialInput_.size() < 3)
            return;
        const std::size_t length = (static_cast<std::uint8_t>(serialInput_[1]) << 8) | static_cast<std::uint8_t>(serialInput_[2]);
        const std::size_t textFrame = 3 + length + 2;
        const std::size_t dataFrame = 3 + 2 + length + 2;
        std::size_t consumed = 0;
        std::string command;
        // For one length the text form is shorter and is tried first: length 4 gives a 9-byte text
        // frame and an 11-byte data frame.
        if (serialInput_.size() >= textFrame && CrcMatches(serialInput_, textFrame - 2)) {
            consumed = textFrame;
            command = serialInput_.substr(3, length);
        } else if (serialInput_.size() >= dataFrame && CrcMatches(serialInput_, dataFrame - 2)) {
            consumed = dataFrame;
            command = serialInput_.substr(3, length + 2);
        } else if (serialInput_.size() >= dataFrame || (stalled && serialInput_.size() >= textFrame)) {
            serialInput_.clear();  // a damaged frame: refuse it
            Response refusal;
            refusal.acknowledge = std::string{kNakByte, kBadFrameStatus};
            SendSerial(refusal);
            return;
        } else {
            // A stall before even the text form is complete drops the bytes without an answer.
            if (stalled)
                serialInput_.clear();  // a frame that never completed
            return;
        }
        serialInput_.erase(0, consumed);
        SendSerial(Answer(command));
    }
}

void ReaderEmulator::SendSerial(const Response& response)
{
    StartFlood(response);
    // Leading bytes and acknowledgement go in one unpaced write ahead of the framed reply.
    const std::string ahead = response.leading + response.acknowledge;
    if (!ahead.empty())
        WriteAll(masterFd_, ahead.data(), ahead.size());
    if (!response.reply)
        return;
    std::string frame = Frame(*response.reply, response.reply->size());
    // Flipping bits of the last CRC byte makes the reply fail its check; truncation counts framed
    // bytes.
    if (response.corruptCrc)
        frame.back() = static_cast<char>(frame.back() ^ 0x5A);
    if (response.truncateAt > 0 && response.truncateAt < frame.size())
        frame.resize(response.truncateAt);
    Pause(response.replyDelayMs);
    if (response.splitAt > 0 && response.splitAt < frame.size()) {
        WritePaced(frame.substr(0, response.splitAt));
        Pause(response.splitPauseMs);
        WritePaced(frame.substr(response.splitAt));
        return;
    }
    WritePaced(frame);
}

void ReaderEmulator::WritePaced(const std::string& bytes)
{
    bool paced = false;
    {
        std::lock_guard lock(mutex_);
        paced = paced_;
    }
    termios line{};
    // Pacing follows the output speed set on the master; an unreadable or unlisted speed writes
    // everything at once.
    const int baud = paced && ::tcgetattr(masterFd_, &line) == 0 ? BaudOf(::cfgetospeed(&line)) : 0;
    if (baud == 0) {
        WriteAll(masterFd_, bytes.data(), bytes.size());
        return;
    }
    // 10 bit times per byte: start bit, 8 data bits, stop bit.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    constexpr std::size_t kChunk = 8;
    for (std::size_t sent = 0; sent < bytes.size(); sent += kChunk) {
        const std::size_t n = std::min(kChunk, bytes.size() - sent);
        // Deadlines are counted from one start so time spent writing does not add up: at 9600 baud
        // the first 8 bytes are due 8*10*1000000/9600 = 8333 µs after the start.
        const auto due = start + std::chrono::microseconds((sent + n) * 10 * 1000000 / static_cast<std::size_t>(baud));
        std::this_thread::sleep_until(due);
        WriteAll(masterFd_, bytes.data() + sent, n);
    }
}

}  // namespace emulator
