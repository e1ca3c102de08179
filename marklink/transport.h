#pragma once
// Opening the two kinds of connection, and the byte transfers under the
// exported _OMR_SendData... and _OMR_ReceiveData... functions.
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

// One device message within the deadline (the exported receive functions
// with a deadline instead of a timeout). Over serial *damaged tells a reply
// frame refused for its CRC apart from a failed read.
std::int32_t ReceiveUsb(void* buffer, std::int32_t* count, const Deadline& deadline);
std::int32_t ReceiveSerial(void* buffer, std::int32_t* count, const Deadline& deadline, bool* damaged);

// Dispatch by connection kind; 2 when nothing is open.
std::int32_t ReceiveUntil(void* buffer, std::int32_t* count, const Deadline& deadline, bool* damaged);

// Reads and throws away whatever the link holds. With quietMs > 0 it goes
// on until the link has been silent for quietMs, but never longer than the
// receive timeout in all. Discarded bytes go to the traffic log as timed
// note lines when logging is on. Returns the number of bytes discarded.
std::size_t DiscardPending(int quietMs);

}  // namespace marklink
