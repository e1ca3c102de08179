// Faulty answers on both links through the C interface: each gives its
// result without waiting longer than it must, and the call after it gets
// its own reply, never the leftovers of the faulted one. A link that never
// stops sending ends every call within its time limit.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <optional>

#include "reader_session.h"

namespace marklink_test {
namespace {

using emulator::Fault;

// The reader answers every feed speed query with the number of feed speed
// queries it has received so far, so a stale reply shows as a wrong number.
class CountingReader {
public:
    explicit CountingReader(emulator::ReaderEmulator& reader)
    {
        reader.SetHandler("TS", [this](const std::string& command, const emulator::ReplyContext& context) {
            char speed[8];
            std::snprintf(speed, sizeof speed, "%05d", ++answered_);
            return context.Answer(command, speed);
        });
    }
    int Answered() const { return answered_; }

private:
    std::atomic<int> answered_{0};
};

// What a faulted query gives: its own answer (number of the query), or the
// failure value -1 with a last error.
struct Outcome {
    bool ownAnswer;
    int32_t lastError;
};
constexpr Outcome kOwn{true, OMR_NORMAL};
constexpr Outcome Failure(int32_t lastError) { return {false, lastError}; }

class LinkFaultTest : public ReaderTest {};

TEST_P(LinkFaultTest, EveryFaultGivesItsResultAndTheNextCallItsOwnReply)
{
    const bool usb = GetLink() == Link::kUsb;
    // Longer than the receive timeout (1 s), and than the serial inter-byte
    // gap (about 50 ms at 115200 baud) where a pause splits a message.
    constexpr int kLateMs = kTestReceiveTimeoutMs + 300;
    constexpr int kStallMs = 300;
    const std::string oversized = "TS@@@@77777" + std::string(9000, 'x');
    struct Case {
        const char* name;
        Fault fault;
        Outcome usb;
        Outcome serial;
        std::optional<int32_t> fixedAnswer = std::nullopt;
        // The reader never stops sending: a second call while it floods
        // fails the same way, and the reader is then stopped.
        bool floods = false;
    };
    const Case cases[] = {
        {"late reply", Fault::Late(kLateMs), Failure(OMR_ERR_TIMEOUT), Failure(OMR_ERR_TIMEOUT)},
        // Two writes back to back. USB: two messages, the first too short
        // to decode. Serial: the frame is read whole across the writes.
        {"split reply, pieces back to back", Fault::Split(4, 0), Failure(OMR_ERR_RESPONSE), kOwn},
        {"split reply, second piece stalled", Fault::Split(4, kStallMs), Failure(OMR_ERR_RESPONSE), Failure(OMR_ERR_TIMEOUT)},
        // The acknowledge and reply that follow the garbage are the
        // harshest leftover: the next query has the same code.
        {"garbage ahead of the acknowledge", Fault::Garbage("\xff\x00zz" + std::string("!")), Failure(OMR_ERR_UNSUCCESSFUL), Failure(OMR_ERR_UNSUCCESSFUL)},
        {"truncated reply", Fault::Truncated(5), Failure(OMR_ERR_RESPONSE), Failure(OMR_ERR_TIMEOUT)},
        {"oversized reply", Fault::RawReply(oversized), kOwn, kOwn, 77777},
        {"silent reader", Fault::Silence(), Failure(OMR_ERR_TIMEOUT), Failure(OMR_ERR_TIMEOUT)},
        {"no reply after the acknowledge", Fault::NoReply(), Failure(OMR_ERR_TIMEOUT), Failure(OMR_ERR_TIMEOUT)},
        {"wrong echo", Fault::WrongEcho("XX"), Failure(OMR_ERR_UNSUCCESSFUL), Failure(OMR_ERR_UNSUCCESSFUL)},
        {"reply frame with a wrong CRC", Fault::BadCrc(), kOwn, Failure(OMR_ERR_UNSUCCESSFUL)},
        {"bare NAK", Fault::OneByteNak(), Failure(OMR_ERR_UNSUCCESSFUL), Failure(OMR_ERR_UNSUCCESSFUL)},
        {"NAK with its status", Fault::Nak('3'), Failure(OMR_ERR_NAK), Failure(OMR_ERR_NAK)},
        // The first message after the command is not an acknowledge (1);
        // from then on the link never falls silent, so the next command is
        // never sent (1), however much arrives and however fast.
        {"reader sending one reply over and over", Fault::FloodReply("TS@@@@00001"), Failure(OMR_ERR_UNSUCCESSFUL), Failure(OMR_ERR_UNSUCCESSFUL), std::nullopt, true},
        {"line full of noise", Fault::Flood(std::string(64, '\0')), Failure(OMR_ERR_UNSUCCESSFUL), Failure(OMR_ERR_UNSUCCESSFUL), std::nullopt, true},
    };
    CountingReader reader(Reader());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Watchdog guard(c.name);
        const Outcome expected = usb ? c.usb : c.serial;
        Reader().Misbehave(c.fault);
        const int32_t faulted = OMR_GetFeedSpeed();
        EXPECT_EQ(OMR_GetLastError(), expected.lastError);
        if (!expected.ownAnswer)
            EXPECT_EQ(faulted, -1);
        else
            EXPECT_EQ(faulted, c.fixedAnswer.value_or(reader.Answered()));
        if (c.floods) {
            EXPECT_EQ(OMR_GetFeedSpeed(), -1);
            EXPECT_EQ(OMR_GetLastError(), OMR_ERR_UNSUCCESSFUL);
            Reader().StopFlooding();
        }

        const int32_t next = OMR_GetFeedSpeed();
        EXPECT_EQ(OMR_GetLastError(), OMR_NORMAL);
        EXPECT_EQ(next, reader.Answered()) << "the call after the fault got a reply not its own";
    }
    // Twice more, as a run of feeds would: the link stays in step.
    for (int i = 0; i < 2; ++i) {
        const int32_t speed = OMR_GetFeedSpeed();
        EXPECT_EQ(speed, reader.Answered());
    }
}

// A leftover that is already on the link when the next command starts is
// discarded before anything is sent, also without any earlier fault seen
// by the library (a reply the caller never read).
TEST_P(LinkFaultTest, ReplyLeftUnreadIsNotTakenForTheNextOne)
{
    CountingReader reader(Reader());
    ASSERT_EQ(_OMR_SendCommand("TS"), OMR_NORMAL);  // its reply is never read
    EXPECT_EQ(OMR_GetFeedSpeed(), 2);
    EXPECT_EQ(OMR_GetLastError(), OMR_NORMAL);
}

// A device node that delivers bytes without end (or a USB path pointed at
// such a device by mistake) gets no command: every call gives 1 within its
// time limit, also when waits are unlimited, where the amount thrown away
// ends the call.
TEST(FloodingNodeTest, CallsGiveOneInsteadOfReadingForEver)
{
    struct Case {
        const char* name;
        const char* path;
        int32_t receiveTimeoutMs;
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero", kTestReceiveTimeoutMs},
        {"/dev/zero, waits unlimited", "/dev/zero", -1},
        {"/dev/urandom", "/dev/urandom", kTestReceiveTimeoutMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("MARKLINK_USB_PATH", c.path, 1);
        ASSERT_EQ(OMR_OpenDeviceUSB(), 0);
        OMR_SetRecvTimeOut(c.receiveTimeoutMs);
        {
            const Watchdog guard(c.name);
            // The first exchange on a fresh link and the next one after it
            // failed take different ways through the library.
            for (int call = 0; call < 2; ++call) {
                EXPECT_EQ(OMR_GetFeedSpeed(), -1);
                EXPECT_EQ(OMR_GetLastError(), OMR_ERR_UNSUCCESSFUL);
            }
            EXPECT_EQ(OMR_SetReadingMethod(3, 0), 0);
            EXPECT_EQ(OMR_GetLastError(), OMR_ERR_UNSUCCESSFUL);
        }
        EXPECT_EQ(OMR_CloseDevice(), 0);
    }
}

// Over serial a NAK is delimited by the inter-byte gap: without its status
// byte it is answered at once with 1 rather than by waiting out the receive
// timeout (which would give 5).
TEST(SerialNakTest, BareNakGivesOneInsteadOfWaitingOutTheTimeout)
{
    ReaderSession session(Link::kSerial);
    ASSERT_TRUE(session.Opened());
    OMR_SetRecvTimeOut(1000);
    session.Reader().SetPayload("ST", "");
    session.Reader().Misbehave(Fault::OneByteNak());
    EXPECT_EQ(_OMR_SendCommandAndGetResponse("ST"), OMR_ERR_UNSUCCESSFUL);
    EXPECT_EQ(_OMR_SendCommandAndGetResponse("ST"), OMR_NORMAL);
    // A NAK whose status byte follows at once is still one message.
    session.Reader().Misbehave(Fault::Nak('7'));
    EXPECT_EQ(_OMR_SendCommandAndGetResponse("ST"), OMR_ERR_NAK);
    EXPECT_STREQ(OMR_GetNakST(), "7");
}

INSTANTIATE_TEST_SUITE_P(BothLinks, LinkFaultTest, testing::Values(Link::kUsb, Link::kSerial), LinkName);

}  // namespace
}  // namespace marklink_test
