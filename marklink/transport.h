#pragma once
// Opening the two kinds of connection, and the byte transfers under the
// exported _OMR_SendData... and _OMR_ReceiveData... functions.
#include <cstddef>
#include <cstdint>
#include <string>

namespace marklink {

class Deadline;

constexpr int kUsbNodeCount = 127;
constexpr const char* kUsbPathPattern = "/dev/usbrdomr%d";
constexpr const char* kUsbPathVariable = "MARKLINK_USB_PATH";

// How long a USB link must stay silent before a resynchronising exchange
// takes it for empty (the device sends each message at once, so pieces of
// one answer follow each other well within this).
constexpr int kUsbQuietMs = 50;

// Serial inter-byte gap: 50 ms plus the time of 10 characters at the line's
// rate. Once a message has begun, a longer silence ends it: a NAK byte not
// followed by its status byte within the gap is a bare NAK, and a reply
// frame that stalls for longer is incomplete.
constexpr int kSerialGapBaseMs = 50;
int SerialGapMs(std::int32_t baudRate);

// The node path for number n: the first "%d" of the pattern replaced by n.
std::string UsbNodePath(const std::string& pattern, int n);

// Opens a USB node (a character device or a Unix seqpacket socket) for
// non-blocking reading and writing; -1 when it cannot be opened.
int OpenUsbNode(const char* path);

// Opens and sets up a serial port; -1 when it cannot be opened or set up.
int OpenSerialPort(const char* port, std::int32_t baudRate);

// Gives up the exclusive hold on a serial port before it is closed.
void ReleaseSerialPort(int fd);

// What a receive learnt about the message besides the bytes it kept.
struct MessageShape {
    // Its whole length on the link: USB the bytes one read took (cut at the
    // capacity), serial 1 or 2 for a bare ACK, NAK or stray byte and the
    // whole frame (header and CRC included) for a reply frame.
    std::size_t length = 0;
    // Serial: a reply frame refused for its CRC (the result is then 1).
    bool damaged = false;
    // Serial: a byte that opens no message (neither ACK, NAK nor STX), such
    // as the rest of a frame that stalled: no acknowledge of any form.
    bool stray = false;
};

// One device message within the deadline (the exported receive functions
// with a deadline instead of a timeout). Every loop stops at the deadline
// whatever keeps arriving.
std::int32_t ReceiveUsb(void* buffer, std::int32_t* count, const Deadline& deadline, MessageShape* shape);
std::int32_t ReceiveSerial(void* buffer, std::int32_t* count, const Deadline& deadline, MessageShape* shape);

// Dispatch by connection kind; 2 when nothing is open.
std::int32_t ReceiveUntil(void* buffer, std::int32_t* count, const Deadline& deadline, MessageShape* shape);

// The most bytes one exchange throws away, before its command goes out and
// again while it passes over stale messages awaiting its acknowledge: far
// more than a link holds of earlier exchanges (a few replies, the longest
// serial frame 65540 bytes), far less than a link that never stops sending
// delivers in a moment.
constexpr std::size_t kDiscardBudget = 256 * 1024;

// Reads and throws away whatever the link holds. With quietMs > 0 it goes
// on until the link has been silent for quietMs. False when the link did
// not fall silent: bytes kept coming until the deadline (the default
// minute when it is unlimited) or past the discard budget; the command is
// then not sent. A link that hung up or failed counts as silent (the
// exchange itself will tell). Discarded bytes go to the traffic log as
// timed note lines when logging is on.
bool DiscardPending(int quietMs, const Deadline& deadline);

}  // namespace marklink
