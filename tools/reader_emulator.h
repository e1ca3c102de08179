#pragma once
// An emulated KR-7700 mark reader for tests and for trying Marklink without
// hardware.
//
// It serves one reader either on a Unix SOCK_SEQPACKET socket at a given
// path (standing in for the reader's USB device node: one message per
// command, acknowledge and reply) or on a pseudo-terminal (standing in for a
// serial port: framed commands in, bare ACK / NAK bytes and framed replies
// out). It runs on a thread of its own; every method may be called from the
// test's thread while the library talks to it.
//
// For every command it records the command text (code and text, or code and
// data block for a data command), answers ACK and then one reply: the
// two-letter code, the two status pairs (default "@@" "@@") and a payload.
// The payload comes from a handler registered for the command code, else
// from the payload set for the longest matching command prefix (default
// empty). Faults queued with Misbehave() spoil the answers of the next
// commands, one fault per command.
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <termios.h>

namespace emulator {

// What the reader sends back for one command.
struct Response {
    std::string acknowledge = "\x06";   // sent first; empty: nothing at all
    std::optional<std::string> reply;   // echo, status pairs and payload; none: no reply
    bool corruptCrc = false;            // serial only: the reply frame's CRC is wrong
    std::string leading;                // sent before the acknowledge (USB: as a message of its own)
    int replyDelayMs = 0;               // pause between the acknowledge and the reply
    // The reply (serial: its frame) goes out in two pieces, the first
    // splitAt bytes, then after splitPauseMs the rest (USB: two messages).
    std::size_t splitAt = 0;
    int splitPauseMs = 0;
    // Only the first truncateAt bytes of the reply (serial: of its frame)
    // are sent; 0: all of it.
    std::size_t truncateAt = 0;
    // From now on the reader sends these bytes again and again, as fast as
    // the link takes them, and answers no command (USB: each copy one
    // message; serial: one copy after another, framed like a reply when
    // floodFramed).
    std::optional<std::string> flood;
    bool floodFramed = false;
};

// What a handler is given besides the command text.
struct ReplyContext {
    std::string pair0;
    std::string pair1;
    std::string payload;  // the payload configured for this command, if any

    // The ordinary answer: ACK, then code + pairs + payload.
    Response Answer(const std::string& command, const std::string& replyPayload) const;
};

using Handler = std::function<Response(const std::string& command, const ReplyContext& context)>;

// One misbehaviour, applied to the answer of one command.
struct Fault {
    enum class Kind {
        kNak,             // 0x15 and a status byte, no reply
        kOneByteNak,      // 0x15 alone, no reply
        kAcknowledge,     // these acknowledge bytes instead of ACK, no reply
        kSilence,         // no acknowledge and no reply
        kNoReply,         // ACK, then no reply
        kWrongEcho,       // the reply echoes another code
        kRawReply,        // these bytes as the whole reply
        kBadCrc,          // the reply frame's CRC is wrong (serial)
        kLate,            // ACK, then the reply after `pauseMs`
        kSplit,           // the reply in two pieces, cut at `at`, `pauseMs` apart
        kGarbage,         // these bytes ahead of the acknowledge
        kTruncated,       // only the first `at` bytes of the reply (serial: frame)
        kFlood,           // no answer; these bytes over and over from now on
        kFloodReply,      // no answer; this reply (serial: its frame) over and over
    };
    Kind kind;
    std::string bytes;
    std::size_t at = 0;
    int pauseMs = 0;

    static Fault Nak(char status) { return {Kind::kNak, std::string(1, status)}; }
    static Fault OneByteNak() { return {Kind::kOneByteNak, {}}; }
    static Fault Acknowledge(std::string bytes) { return {Kind::kAcknowledge, std::move(bytes)}; }
    static Fault Silence() { return {Kind::kSilence, {}}; }
    static Fault NoReply() { return {Kind::kNoReply, {}}; }
    static Fault WrongEcho(std::string echo) { return {Kind::kWrongEcho, std::move(echo)}; }
    static Fault RawReply(std::string bytes) { return {Kind::kRawReply, std::move(bytes)}; }
    static Fault BadCrc() { return {Kind::kBadCrc, {}}; }
    static Fault Late(int pauseMs) { return {Kind::kLate, {}, 0, pauseMs}; }
    static Fault Split(std::size_t at, int pauseMs) { return {Kind::kSplit, {}, at, pauseMs}; }
    static Fault Garbage(std::string bytes) { return {Kind::kGarbage, std::move(bytes)}; }
    static Fault Truncated(std::size_t at) { return {Kind::kTruncated, {}, at}; }
    // A reader that never stops sending (a device in a loop, a line full of
    // noise): it answers this command with nothing but `bytes`, over and
    // over, and every later command too, until StopFlooding().
    static Fault Flood(std::string bytes) { return {Kind::kFlood, std::move(bytes)}; }
    static Fault FloodReply(std::string reply) { return {Kind::kFloodReply, std::move(reply)}; }

    void ApplyTo(Response& response) const;
};

class ReaderEmulator {
public:
    // Listens on a seqpacket socket at `path` (replacing a stale socket
    // file). Throws std::system_error when it cannot.
    static std::unique_ptr<ReaderEmulator> ServeSocket(const std::string& path);
    // Opens a pseudo-terminal; Path() is its serial side.
    static std::unique_ptr<ReaderEmulator> ServePseudoTerminal();

    ~ReaderEmulator();
    ReaderEmulator(const ReaderEmulator&) = delete;
    ReaderEmulator& operator=(const ReaderEmulator&) = delete;

    // The socket path, or the pseudo-terminal's serial side.
    const std::string& Path() const { return path_; }

    void SetStatus(std::string pair0, std::string pair1);
    // Payload for every command starting with `commandPrefix` ("ST", "PR2,5").
    void SetPayload(std::string commandPrefix, std::string payload);
    // A handler for every command with this two-letter code.
    void SetHandler(std::string code, Handler handler);
    void Misbehave(Fault fault);
    // Ends a flood: the reader falls silent and answers the next command.
    void StopFlooding();

    // Serial: deliver reply bytes no faster than the line's baud rate allows
    // (10 bit times per byte at the rate the library set on the port).
    void SetLinePacing(bool paced);

    // Called on the emulator's thread with each command as it arrives.
    void OnCommand(std::function<void(const std::string&)> observer);

    std::vector<std::string> Commands() const;
    void ClearCommands();

    // Serial: the line settings as the library left them on the port.
    std::optional<termios> LineSettings() const;

private:
    enum class Link { kSocket, kPseudoTerminal };

    ReaderEmulator(Link link, std::string path, int listenFd, int masterFd, int slaveFd);

    void Run();
    void ServeSocketClient(int client);
    void ServeSerialBytes();
    Response Answer(const std::string& command);
    void SendSocket(int client, const Response& response);
    void SendSerial(const Response& response);
    void WritePaced(const std::string& bytes);
    void StartFlood(const Response& response);
    void FloodSocket(int client);
    void FloodSerial();

    const Link link_;
    const std::string path_;
    const int listenFd_;
    const int masterFd_;
    const int slaveFd_;  // kept open so the terminal never hangs up
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::string serialInput_;  // bytes of a serial frame received so far
    // The flood: set by the emulator's thread, cleared by StopFlooding().
    // What it sends (USB: one message; serial: copies back to back) and,
    // over serial, how much of it went out so far; the emulator's thread only.
    std::atomic<bool> flooding_{false};
    std::string floodBytes_;
    std::size_t floodSent_ = 0;

    mutable std::mutex mutex_;
    std::string pair0_ = "@@";
    std::string pair1_ = "@@";
    std::map<std::string, std::string> payloads_;
    std::map<std::string, Handler> handlers_;
    std::deque<Fault> faults_;
    std::vector<std::string> commands_;
    bool paced_ = false;
    std::function<void(const std::string&)> observer_;

    std::thread thread_;
};

// The serial frame of a reply or command: STX, length (2 bytes, high
// first), the bytes, CRC-16/X-25 (high byte first).
std::string Frame(const std::string& bytes, std::size_t lengthField);

}  // namespace emulator
