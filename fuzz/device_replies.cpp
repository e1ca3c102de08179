// The device library's receiving side on any reply: the serial de-framing
// (STX, length, bytes, CRC) or a USB message, the acknowledge, the reply's
// echo and status pairs, and every query's decoding of the payload.
//
// The library talks to a socket pair as it would to the reader: a
// responder thread reads the command, answers ACK and then the fuzzed
// reply, and closes its side, so any wait ends at once.
//
// Input: byte 0 chooses the query, byte 1 the link and the reply's form
// (bit 0 serial, bit 1 frame with a correct CRC, bit 2 start the reply with
// the command's echo), the rest is the reply.
#include "crc16.h"
#include "marklink.h"
#include "state.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Caller buffers of the sizes the interface gives, on the heap so that a
// write past them is caught; text buffers take the longest reply.
template <typename T>
std::vector<T> Buffer(std::size_t n)
{
    return std::vector<T>(n);
}
constexpr std::size_t kText = marklink::kReceiveBufferSize + 8;

using Query = std::function<void()>;

const std::vector<Query>& Queries()
{
    static const std::vector<Query> queries = {
        [] { OMR_GetStatus(); },
        [] { OMR_FeedSheet(); },
        [] { OMR_ReadSheetAndGetData(); },
        [] { OMR_GetMarks(0, nullptr, nullptr); },
        [] {
            OmrMarkInfo info{16, 25, 12};
            auto b = Buffer<std::uint8_t>(300);
            OMR_GetMarks(1, &info, b.data());
        },
        [] { std::int32_t a, b; OMR_GetReadingMethod(&a, &b); },
        [] { OMR_GetNumberOfColumnsToRead(); },
        [] { auto b = Buffer<char>(kText); OMR_GetDensityLevel(0, b.data()); },
        [] { OMR_GetBarcodeReaderUnit(); },
        [] { auto b = Buffer<std::int32_t>(kText); OMR_GetBarCodeArea(b.data()); },
        [] { std::int32_t a; OMR_GetBarCodeReadType(&a); },
        [] { std::int32_t a; OMR_GetBarCodeCheckDigit('A', &a); },
        [] { std::int32_t a; OMR_GetBarCodeOption('A', &a); },
        [] { std::int32_t a, b; OMR_GetBarcodeInfo(&a, &b); },
        [] {
            char kind = 0;
            std::int32_t length = 64;
            auto b = Buffer<char>(64);
            OMR_GetBarcodeData(1, &kind, &length, b.data());
        },
        [] {
            std::int32_t length = 4;
            auto b = Buffer<char>(kText);
            OMR_ControlBarcode("ABCD", b.data(), &length);
        },
        [] { OMR_GetPrinterUnit(); },
        [] { std::int32_t a; OMR_GetPrintMode(&a); },
        [] { auto b = Buffer<char>(42); OMR_GetPrintString(1, b.data()); },
        [] { std::int32_t a; OMR_GetPrintPosition(&a); },
        [] { std::int32_t a, b, c; OMR_GetPrintOrder(&a, &b, &c); },
        [] { std::int32_t a; OMR_GetPrintAngle(&a); },
        [] { std::int32_t a; OMR_GetPrintFontSize(&a); },
        [] { std::int32_t a; OMR_GetPrintFontPitch(&a); },
        [] { auto b = Buffer<std::int32_t>(16); OMR_GetDensityThreshold(b.data()); },
        [] { OMR_GetDensityLevelShift(); },
        [] { auto b = Buffer<std::int32_t>(5); OMR_GetSheetThreshold(b.data()); },
        [] { auto b = Buffer<std::int32_t>(kText); OMR_GetSensorCorrection(1, b.data()); },
        [] { auto b = Buffer<char>(kText); OMR_GetSensorLevel(1, b.data()); },
        [] { OMR_GetBackSensorUnit(); },
        [] { std::int32_t a, b; OMR_GetSheetFeedMode(&a, &b); },
        [] { OMR_GetSheetThickness(); },
        [] { std::int32_t a, b, c; OMR_GetWarningError(&a, &b, &c); },
        [] { OMR_GetPanelConfig(); },
        [] { std::int32_t a, b; OMR_GetBuzzerConfig(&a, &b); },
        [] { auto b = Buffer<char>(20); OMR_GetID(b.data()); },
        [] { std::int32_t a, b; OMR_GetSleepTime(&a, &b); },
        [] { auto b = Buffer<char>(kText); OMR_GetIndividualData(1, b.data()); },
        [] { OMR_GetSensorInfo(); },
        [] { OMR_GetDeviceInfo(); },
        [] { auto b = Buffer<char>(kText); OMR_GetMachineName(b.data()); },
        [] { auto b = Buffer<char>(kText); OMR_GetVersion(1, b.data()); },
        [] { std::int32_t a, b; OMR_GetSkew(&a, &b); },
        [] { OMR_GetFeedSpeed(); },
        [] { OMR_GetCheckSum(1); },
        [] { auto b = Buffer<char>(kText); OMR_GetMaintenanceInfo(b.data()); },
        [] { auto b = Buffer<char>(kText); OMR_GetMemory(1, 0, 16, b.data()); },
        [] { auto b = Buffer<char>(kText); OMR_GetReadSensorAD(0, 1, 0, b.data()); },
        [] { auto b = Buffer<char>(kText); OMR_GetMarkAD(0, 1, 1, b.data()); },
        [] { OMR_GetDetectSensor(); },
        [] { _OMR_GetPositionSensorAd(1); },
        [] { OMR_GetDfSensorVol(); },
        [] { OMR_Reset(); },
        [] { OMR_CancelError(); },
    };
    return queries;
}

constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kAck = 0x06;

void WriteAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

void Respond(int fd, bool serial, bool framed, bool echo, const std::uint8_t* reply, std::size_t size)
{
    std::uint8_t command[marklink::kSendBufferSize + 16];
    const ssize_t got = ::read(fd, command, sizeof command);
    if (got <= 0)
        return;
    const std::size_t codeAt = serial ? 3 : 0;
    std::vector<std::uint8_t> body;
    if (echo && static_cast<std::size_t>(got) >= codeAt + 2)
        body.assign(command + codeAt, command + codeAt + 2);
    body.insert(body.end(), reply, reply + size);

    if (serial) {
        std::vector<std::uint8_t> out{kAck};
        if (framed) {
            const std::size_t length = std::min<std::size_t>(body.size(), 0xFFFF);
            out.push_back(kStx);
            out.push_back(static_cast<std::uint8_t>(length >> 8));
            out.push_back(static_cast<std::uint8_t>(length));
            out.insert(out.end(), body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
            const std::uint16_t crc = marklink::Crc16(out.data() + 1, out.size() - 1);
            out.push_back(static_cast<std::uint8_t>(crc >> 8));
            out.push_back(static_cast<std::uint8_t>(crc));
        } else {
            out.insert(out.end(), body.begin(), body.end());
        }
        WriteAll(fd, out);
    } else {
        WriteAll(fd, {kAck});
        if (!body.empty())
            WriteAll(fd, body);  // one message
    }
    ::shutdown(fd, SHUT_WR);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::signal(SIGPIPE, SIG_IGN);
    OMR_SetSendTimeOut(1000);
    OMR_SetRecvTimeOut(1000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > marklink::kReceiveBufferSize + 64)
        return 0;
    const Query& query = Queries()[data[0] % Queries().size()];
    const bool serial = (data[1] & 1) != 0;
    const bool framed = (data[1] & 2) != 0;
    const bool echo = (data[1] & 4) != 0;

    int fds[2];
    if (::socketpair(AF_UNIX, serial ? SOCK_STREAM : SOCK_SEQPACKET, 0, fds) != 0)
        std::abort();
    // The library's side is non-blocking, as the device nodes it opens.
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    marklink::LibraryState& state = marklink::State();
    state.Reset();
    state.fd = fds[0];
    state.connection = serial ? marklink::Connection::kSerial : marklink::Connection::kUsb;
    state.serialGapMs = serial ? 5 : 0;
    state.resync = false;
    state.SetPositions();

    std::thread responder(Respond, fds[1], serial, framed, echo, data + 2, size - 2);
    query();
    ::shutdown(fds[0], SHUT_RDWR);  // a responder still waiting for a command ends
    responder.join();

    // The library's own view of the reply must stay within its buffers.
    const char* pair0 = OMR_GetST(0);
    const char* pair1 = OMR_GetST(1);
    if (std::strlen(pair0) > 2 || std::strlen(pair1) > 2 || std::strlen(OMR_GetNakST()) > 1)
        std::abort();
    (void)OMR_FormatMessage(OMR_GetLastError(), 2);

    state.connection = marklink::Connection::kNone;
    state.fd = -1;
    ::close(fds[0]);
    ::close(fds[1]);
    return 0;
}
