// Query functions decoding real replies of the emulated reader: values,
// item echo checks, and replies too short to decode (last error 7).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cstring>

#include "reader_session.h"

namespace marklink_test {
namespace {

using emulator::Fault;

// Fixture giving each test in this file a session with the emulated reader over the USB link;
// tests register a reply payload for a command prefix and then call the library's query functions
// directly.
class DecoderTest : public testing::Test {
protected:
    // Stops a test at once when the session failed to open, so no expectation runs against a
    // reader that is not connected.
    void SetUp() override { ASSERT_TRUE(session_.Opened()); }
    // The payload the reader answers to the next commands starting with prefix.
    void Answer(const std::string& prefix, const std::string& payload) { session_.Reader().SetPayload(prefix, payload); }
    // Direct access to the emulator, for tests that need a whole raw reply or a fault instead of a
    // payload.
    emulator::ReaderEmulator& Reader() { return session_.Reader(); }
    ReaderSession session_{Link::kUsb};
};

// Number queries: value on a good reply, failure value and last error on a
// bad one.
TEST_F(DecoderTest, NumberQueries)
{
    // One row per query: the prefix the emulator answers, its payload, the call under test, the
    // value it must return and the last error it must leave.
    struct Case {
        const char* name;
        const char* prefix;
        std::string payload;
        std::function<int32_t()> call;
        int32_t expected;
        int32_t lastError;
    };
    // Rows run in order and good rows follow bad ones, so the 0 expected after a row that left 7
    // shows that each query resets the last error. Traces: "\x01\xff" reads as 0x01 * 256 + 0xFF =
    // 511, "2,\x01\x02" skips the echo and gives 0x0102 = 258, and "1F2e" reads as 0x1F2E in
    // either letter case. A barcode unit value other than 1 gives -1 with no error, while a
    // missing value is an error.
    const Case cases[] = {
        {"barcode unit on", "BC2,1", "1,1", OMR_GetBarcodeReaderUnit, 1, 0},
        {"barcode unit other", "BC2,1", "1,x", OMR_GetBarcodeReaderUnit, -1, 0},
        {"barcode unit short", "BC2,1", "1,", OMR_GetBarcodeReaderUnit, -1, 7},
        {"printer unit off", "PR2,8", "8,0", OMR_GetPrinterUnit, 0, 0},
        {"level shift -5", "SH2", "-005", OMR_GetDensityLevelShift, -5, 0},
        {"level shift +127", "SH2", "+127", OMR_GetDensityLevelShift, 127, 0},
        {"level shift short", "SH2", "+12", OMR_GetDensityLevelShift, 0x8000, 7},
        {"back sensor unit", "BR2", "1", OMR_GetBackSensorUnit, 1, 0},
        {"back sensor empty", "BR2", "", OMR_GetBackSensorUnit, -1, 7},
        {"thickness", "FT2", "3", OMR_GetSheetThickness, 3, 0},
        {"panel", "PO2", "1", OMR_GetPanelConfig, 1, 0},
        {"sensor info", "DS", "\x01\x02\x03\x04", OMR_GetSensorInfo, 0x01020304, 0},
        {"sensor info high byte sign-extends", "DS", "\x01\x80\x03\x04", OMR_GetSensorInfo, static_cast<int32_t>(0xFF800304), 0},
        {"device info", "DI", "1,2,1,3,2,0", OMR_GetDeviceInfo, 0x9810012, 0},
        {"device info unknown fields", "DI", "@,@,9,9,9,9", OMR_GetDeviceInfo, static_cast<int32_t>(0xFFFF008F), 0},
        {"device info short", "DI", "1,2,1,3,2,", OMR_GetDeviceInfo, -1, 7},
        {"feed speed", "TS", "01234", OMR_GetFeedSpeed, 1234, 0},
        {"feed speed short", "TS", "0123", OMR_GetFeedSpeed, -1, 7},
        {"checksum", "CS", "1F2e", [] { return OMR_GetCheckSum(3); }, 0x1F2E, 0},
        {"detect sensor", "AD", "\x01\xff", OMR_GetDetectSensor, 511, 0},
        {"position sensor", "AD2", "2,\x01\x02", [] { return _OMR_GetPositionSensorAd(2); }, 258, 0},
        {"position sensor short", "AD2", "2,\x01", [] { return _OMR_GetPositionSensorAd(2); }, -1, 7},
        {"double feed sensor", "SV", "123", OMR_GetDfSensorVol, 123, 0},
    };
    for (const Case& c : cases) {
        // Attaches the row's name to any failure in this pass, since every row fails at the same
        // place in the loop.
        SCOPED_TRACE(c.name);
        Answer(c.prefix, c.payload);
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(OMR_GetLastError(), c.lastError);
    }
}

// One rule for numbers: where the shared parser gives its failure value (a
// character it does not read), every query reports a malformed reply: its
// failure value, last error 7, and no output written (GetBarCodeArea
// writes the pairs before the malformed one). Payloads the parser does
// read keep their values, letters a-f included.
TEST_F(DecoderTest, UnreadableNumbersAreMalformedReplies)
{
    // Sentinel written over every output slot before each row, so any slot a failed query touched
    // shows up as changed.
    constexpr int32_t kUntouched = 0x5A5A5A5A;
    int32_t out[20];
    // a, b and c alias the first three slots of out, so the written count also covers queries that
    // take separate pointers.
    int32_t* const a = out;
    int32_t* const b = out + 1;
    int32_t* const c = out + 2;
    // Sixteen fields of "100", the last one "1?0", so the unreadable character sits only in the
    // final field and the parse must reach the end before it fails.
    const std::string thresholds = [] {
        std::string text;
        for (int i = 0; i < 16; ++i)
            text += (i == 0 ? "" : ",") + std::string(i == 15 ? "1?0" : "100");
        return text;
    }();
    // Ten pairs in all: the three given, then seven zero pairs. The blank in "0 5" spoils the
    // third pair, so the first two pairs, four values, are already written when the failure shows.
    std::string area = "2,001,002,003,004,0 5,006";  // the third pair unreadable
    for (int pair = 3; pair < 10; ++pair)
        area += ",000,000";
    struct Case {
        const char* name;
        const char* prefix;
        std::string payload;
        std::function<int32_t()> call;
        int32_t expected;
        int32_t lastError;
        // Slots below this index may change; every slot from it up to the twentieth must keep the
        // sentinel.
        int written = 0;  // outputs written (from out[0] on)
    };
    // Letters a-f count as digit values 10-15 in their decimal place: "1A" gives 1 * 10 + 10 = 20.
    // A blank, a misplaced sign, a decimal point, "0x" or any other letter fails the row with
    // error 7.
    const Case cases[] = {
        {"columns xx", "NC2", "xx", OMR_GetNumberOfColumnsToRead, 0, 7},
        {"columns 1A (letters count)", "NC2", "1A", OMR_GetNumberOfColumnsToRead, 20, 0},
        {"reading method x,y", "RM2", "x,y", [&] { return OMR_GetReadingMethod(a, b); }, 0, 7},
        {"reading method option ?", "RM2", "3,?", [&] { return OMR_GetReadingMethod(a, b); }, 0, 7},
        {"feed speed with a blank", "TS", " 1234", OMR_GetFeedSpeed, -1, 7},
        {"font size 0x2", "PR2,5", "5,0x2", [&] { return OMR_GetPrintFontSize(a); }, 0, 7},
        {"font size 01F (letters count)", "PR2,5", "5,01F", [&] { return OMR_GetPrintFontSize(a); }, 1, 0, 1},
        {"font pitch", "PR2,6", "6,1 2", [&] { return OMR_GetPrintFontPitch(a); }, 0, 7},
        {"print position", "PR2,2", "2,-+1", [&] { return OMR_GetPrintPosition(a); }, 0, 7},
        {"level shift", "SH2", "+1.2", OMR_GetDensityLevelShift, 0x8000, 7},
        {"density thresholds, last one", "DT2", thresholds, [&] { return OMR_GetDensityThreshold(out); }, 0, 7},
        {"sheet thresholds", "TF2", "100,200,300,4x0,500", [&] { return OMR_GetSheetThreshold(out); }, 0, 7},
        {"sensor correction", "AR2,1", "1,012x", [&] { return OMR_GetSensorCorrection(1, out); }, 0, 7},
        {"feed mode", "FM2", "1,x9", [&] { return OMR_GetSheetFeedMode(a, b); }, 0, 7},
        {"sheet thickness", "FT2", "x", OMR_GetSheetThickness, -1, 7},
        {"warning errors", "WE2", "1,0,1,0,1,0,1x2,03", [&] { return OMR_GetWarningError(a, b, c); }, 0, 7},
        {"panel", "PO2", "?", OMR_GetPanelConfig, -1, 7},
        {"buzzer", "BZ2", "1,x,2", [&] { return OMR_GetBuzzerConfig(a, b); }, 0, 7},
        {"sleep time", "ES2", "0,1x,20", [&] { return OMR_GetSleepTime(a, b); }, 0, 7},
        {"check digit", "BC2,4,A", "4,A,x", [&] { return OMR_GetBarCodeCheckDigit('A', a); }, 0, 7},
        {"barcode info", "BD1", "1,0x,02", [&] { return OMR_GetBarcodeInfo(a, b); }, 0, 7},
        {"barcode area, third pair", "BC2,2", area,
         [&] { return OMR_GetBarCodeArea(out); }, 0, 7, 4},
        {"device info, no hex digit", "DI", "1,Z,0,0,0,0", OMR_GetDeviceInfo, -1, 7},
        {"device info, no digit", "DI", "Z,1,0,0,0,0", OMR_GetDeviceInfo, -1, 7},
        {"skew", "SK", "00x1,0002", [&] { return OMR_GetSkew(a, b); }, 0, 7},
        {"checksum", "CS", "12G4", [] { return OMR_GetCheckSum(0); }, -1, 7},
        {"double feed sensor", "SV", "1 3", OMR_GetDfSensorVol, -1, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Refilled for each row, since the previous row's query may have written some slots.
        std::fill(std::begin(out), std::end(out), kUntouched);
        Answer(k.prefix, k.payload);
        EXPECT_EQ(k.call(), k.expected);
        EXPECT_EQ(OMR_GetLastError(), k.lastError);
        // Starts at the row's written count, so values written before the failure point are
        // allowed but nothing past them.
        for (int i = k.written; i < 20; ++i)
            EXPECT_EQ(out[i], kUntouched) << "output " << i << " written";
    }
    // Fresh buffer showing which values the barcode area row writes before it fails: the first two
    // pairs come out as 1, 2, 3, 4 although the call returns 0.
    int32_t pairs[20];
    Answer("BC2,2", area);
    EXPECT_EQ(OMR_GetBarCodeArea(pairs), 0);
    EXPECT_EQ((std::array{pairs[0], pairs[1], pairs[2], pairs[3]}), (std::array{1, 2, 3, 4}));
    int32_t size = 0;
    // The same "01F" traced to its value: 0 * 100 + 1 * 10 + 15 = 25.
    Answer("PR2,5", "5,01F");
    EXPECT_EQ(OMR_GetPrintFontSize(&size), 1);
    EXPECT_EQ(size, 25);
}

// A reply holding only the echo, with nothing after it, fails with a response error in both
// queries checked here.
TEST_F(DecoderTest, ShortReplyWithoutStatusPairs)
{
    // "DIB1": the echo matches, but there is no payload at all.
    Reader().Misbehave(Fault::RawReply("DIB1"));
    EXPECT_EQ(OMR_GetDeviceInfo(), -1);
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_RESPONSE);
    Reader().Misbehave(Fault::RawReply("PR"));
    // Preset so the check after the failure shows the output was not written.
    int32_t size = 77;
    EXPECT_EQ(OMR_GetPrintFontSize(&size), 0);
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_RESPONSE);
    EXPECT_EQ(size, 77);
}

// Each printer item query checks the item number echoed at the start of the payload before it
// writes its output.
TEST_F(DecoderTest, PrinterItemsCheckTheirItemEcho)
{
    int32_t value = -9;
    Answer("PR2,5", "5,012");
    EXPECT_EQ(OMR_GetPrintFontSize(&value), 1);
    EXPECT_EQ(value, 12);
    // Asked for item 5 but answered for item 6: the call fails and value keeps the 12 from the
    // previous call.
    Answer("PR2,5", "6,034");
    EXPECT_EQ(OMR_GetPrintFontSize(&value), 0);
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_RESPONSE);
    EXPECT_EQ(value, 12);

    Answer("PR2,6", "6,100");
    EXPECT_EQ(OMR_GetPrintFontPitch(&value), 1);
    EXPECT_EQ(value, 100);
    Answer("PR2,2", "2,123");
    EXPECT_EQ(OMR_GetPrintPosition(&value), 1);
    EXPECT_EQ(value, 123);

    Answer("PR2,7", "7,2");
    EXPECT_EQ(OMR_GetPrintMode(&value), 1);
    EXPECT_EQ(value, 2);
    // A mode of 3 is refused as a response error, while 2 is accepted.
    Answer("PR2,7", "7,3");
    EXPECT_EQ(OMR_GetPrintMode(&value), 0);
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_RESPONSE);
    Answer("PR2,4", "4,1");
    EXPECT_EQ(OMR_GetPrintAngle(&value), 1);
    EXPECT_EQ(value, 1);

    int32_t first = -1, second = -1, third = -1;
    Answer("PR2,3", "3,1,0,2");
    EXPECT_EQ(OMR_GetPrintOrder(&first, &second, &third), 1);
    EXPECT_EQ((std::array{first, second, third}), (std::array{1, 0, 2}));
    // The first value, 3, is written before the reply is refused, so only second and third keep
    // their -1.
    Answer("PR2,3", "3,3,4,0");
    first = second = third = -1;
    EXPECT_EQ(OMR_GetPrintOrder(&first, &second, &third), 0);
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_RESPONSE);
    EXPECT_EQ((std::array{first, second, third}), (std::array{3, -1, -1}));

    char line[64];
    std::memset(line, '#', sizeof line);
    Answer("PR2,1,2", "1,2," + std::string(40, 'p') + "qr");
    EXPECT_EQ(OMR_GetPrintString(2, line), 1);
    EXPECT_EQ(std::string(line, 43), std::string(40, 'p') + "qr#");  // 42, no terminator
    Answer("PR2,1,2", "1,3," + std::string(42, 'p'));
    EXPECT_EQ(OMR_GetPrintString(2, line), 0);
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_RESPONSE);
}

TEST_F(DecoderTest, BarcodeQueries)
{
    // Each pair is eight characters, ",00d,0nn" with d = i % 10 and nn = 10 + i, so i = 1 gives
    // ",001,011" and i = 10 gives ",000,020"; the whole reply is 1 + 80 = 81 characters.
    std::string area = "2";
    for (int i = 1; i <= 10; ++i)
        area += "," + std::string(2, '0') + std::to_string(i % 10) + ",0" + std::to_string(10 + i);
    int32_t pairs[20] = {};
    Answer("BC2,2", area);
    EXPECT_EQ(OMR_GetBarCodeArea(pairs), 1);
    EXPECT_EQ(pairs[0], 1);
    EXPECT_EQ(pairs[1], 11);
    EXPECT_EQ(pairs[19], 20);
    // Dropping the last character leaves a reply too short for ten pairs; that case returns -1,
    // unlike the malformed reply below, which returns 0.
    Answer("BC2,2", area.substr(0, 80));
    EXPECT_EQ(OMR_GetBarCodeArea(pairs), -1);
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_RESPONSE);
    std::string broken = area;
    // The fourth pair spans indexes 25 to 32 as ",004,014", so index 1 + 24 + 4 = 29 is its second
    // comma.
    broken[1 + 8 * 3 + 4] = ';';  // the fourth pair's middle comma
    std::fill(std::begin(pairs), std::end(pairs), -1);
    Answer("BC2,2", broken);
    EXPECT_EQ(OMR_GetBarCodeArea(pairs), 0);
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_RESPONSE);
    // Three whole pairs, six values, are written first; pairs[5] holds the third pair's 13.
    EXPECT_EQ(pairs[5], 13);  // pairs before it are written
    EXPECT_EQ(pairs[6], -1);
    // An item echo of 3 in place of 2 fails the call with 0.
    Answer("BC2,2", "3" + area.substr(1));
    EXPECT_EQ(OMR_GetBarCodeArea(pairs), 0);

    int32_t bits = -1;
    Answer("BC2,3", "3,1,0,0,0,0,0,0,1");
    EXPECT_EQ(OMR_GetBarCodeReadType(&bits), 1);
    // Eight flags after the echo with the first and last set give 0x81.
    EXPECT_EQ(bits, 0x81);
    Answer("BC2,3", "4,1,0,0,0,0,0,0,1");
    EXPECT_EQ(OMR_GetBarCodeReadType(&bits), 0);
    // After a wrong echo, bits is set to 0 rather than left at its earlier value.
    EXPECT_EQ(bits, 0);

    int32_t setting = -1;
    Answer("BC2,4", "4,A,1");
    EXPECT_EQ(OMR_GetBarCodeCheckDigit('A', &setting), 1);
    EXPECT_EQ(setting, 1);
    // The registered reply still echoes kind A, so a request for kind B fails.
    EXPECT_EQ(OMR_GetBarCodeCheckDigit('B', &setting), 0);  // another kind echoed
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_RESPONSE);

    int32_t option = 0;
    Answer("BC2,5", "5,A,2,1");
    EXPECT_EQ(OMR_GetBarCodeOption('A', &option), 1);
    EXPECT_EQ(option, 0x23);
    Answer("BC2,5", "5,A,x,1");
    // With 'x' in the second field the call still returns 1, giving 0x2F in place of 0x23.
    EXPECT_EQ(OMR_GetBarCodeOption('A', &option), 1);
    EXPECT_EQ(option, 0x2F);

    int32_t first = 0, second = 0;
    Answer("BD1", "1,12,34");
    EXPECT_EQ(OMR_GetBarcodeInfo(&first, &second), 1);
    EXPECT_EQ(first, 12);
    EXPECT_EQ(second, 34);

    char kind = '?';
    char data[16];
    std::memset(data, '#', sizeof data);
    // length goes in as the buffer's room and comes back as a character count: with 3, only "HEL"
    // is copied and data[3] keeps '#'.
    int32_t length = 3;
    Answer("BD2", "2,07,Q,HELLO");
    EXPECT_EQ(OMR_GetBarcodeData(7, &kind, &length, data), 1);
    EXPECT_EQ(kind, 'Q');
    EXPECT_EQ(length, 3);
    EXPECT_EQ(std::string(data, 4), "HEL#");
    length = 100;
    // With room for 100, the full length 5 of "HELLO" is reported.
    EXPECT_EQ(OMR_GetBarcodeData(7, &kind, &length, data), 1);
    EXPECT_EQ(length, 5);
    // A reply holding only the echo succeeds with kind 0 and length 0.
    Answer("BD2", "2,07");
    EXPECT_EQ(OMR_GetBarcodeData(7, &kind, &length, data), 1);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(length, 0);

    char reply[32];
    std::memset(reply, '#', sizeof reply);
    // Goes in as 2 yet comes back as 9: the three payload bytes, then six zero bytes, with
    // reply[9] left as '#'.
    int32_t replyLength = 2;
    Answer("MM", "xyz");
    EXPECT_EQ(OMR_ControlBarcode("ab", reply, &replyLength), 1);
    EXPECT_EQ(replyLength, 9);
    EXPECT_EQ(std::string(reply, 10), std::string("xyz\0\0\0\0\0\0#", 10));
}

TEST_F(DecoderTest, MarkDetectionQueries)
{
    int32_t thresholds[17];
    std::fill(std::begin(thresholds), std::end(thresholds), -1);
    std::string payload;
    for (int i = 1; i <= 16; ++i)
        payload += (i > 1 ? "," : "") + std::string(i < 10 ? "00" : "0") + std::to_string(i);
    Answer("DT2", payload);
    EXPECT_EQ(OMR_GetDensityThreshold(thresholds), 1);
    EXPECT_EQ(thresholds[0], 1);
    EXPECT_EQ(thresholds[15], 16);
    // Only sixteen values are written; the seventeenth slot keeps -1.
    EXPECT_EQ(thresholds[16], -1);
    // Cutting to 62 characters leaves the last field as "01", and the call fails.
    Answer("DT2", payload.substr(0, 62));
    EXPECT_EQ(OMR_GetDensityThreshold(thresholds), 0);
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_RESPONSE);

    int32_t levels[5];
    Answer("TF2", "001,002,003,004,005");
    EXPECT_EQ(OMR_GetSheetThreshold(levels), 1);
    EXPECT_EQ(levels[4], 5);

    // One value per payload character from the third; the list ends with
    // the payload.
    int32_t corrections[8];
    std::fill(std::begin(corrections), std::end(corrections), -1);
    Answer("AR2", "1,0123");
    EXPECT_EQ(OMR_GetSensorCorrection(1, corrections), 1);
    EXPECT_EQ((std::array{corrections[0], corrections[1], corrections[2], corrections[3], corrections[4]}),
              (std::array{0, 1, 2, 3, -1}));

    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    // Copying starts at the seventh character, after "0,1,xx", so only "XYZ" arrives, with no
    // terminator added.
    Answer("WB2,0,1", "0,1,xxXYZ");
    EXPECT_EQ(OMR_GetSensorLevel(2, buffer), 1);
    EXPECT_EQ(std::string(buffer, 4), "XYZ#");
    Answer("WB2,0,1", "0,1,x");  // 5 characters: nothing from the 7th on
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(OMR_GetSensorLevel(2, buffer), 1);
    // Nothing is copied, yet the call still returns 1.
    EXPECT_EQ(buffer[0], '#');
}

TEST_F(DecoderTest, FeedingAndOperationQueries)
{
    int32_t a = -1, b = -1, c = -1;
    Answer("FM2", "1,05");
    EXPECT_EQ(OMR_GetSheetFeedMode(&a, &b), 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 5);

    // The six flags land in bits 16 to 21 of a, the first flag lowest: 1,0,0,1,0,1 gives binary
    // 101001 = 0x29, so a is 0x00290000.
    Answer("WE2", "1,0,0,1,0,1,155,16");
    EXPECT_EQ(OMR_GetWarningError(&a, &b, &c), 1);
    EXPECT_EQ(a, 0x00290000);
    EXPECT_EQ(b, 155);
    EXPECT_EQ(c, 16);

    // A first field of 0 sets both outputs to 0 whatever the other fields hold; with 1 they carry
    // 5 and 3.
    Answer("BZ2", "0,5,3");
    EXPECT_EQ(OMR_GetBuzzerConfig(&a, &b), 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    Answer("BZ2", "1,5,3");
    EXPECT_EQ(OMR_GetBuzzerConfig(&a, &b), 1);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 3);

    Answer("ES2", "1,05,30");
    EXPECT_EQ(OMR_GetSleepTime(&a, &b), 1);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 30);

    char id[21];
    std::memset(id, '#', sizeof id);
    // Twenty bytes with a zero byte at index 2, so a copy that stopped at a terminator would fail
    // the check.
    const std::string identity("KR\0" "7700-0123456789ab", 20);
    Answer("ID2", identity + "tail");
    EXPECT_EQ(OMR_GetID(id), 1);
    // Characters past the twentieth are dropped, and id[20] keeps '#'.
    EXPECT_EQ(std::string(id, 21), identity + "#");
    Answer("ID2", identity.substr(0, 19));
    EXPECT_EQ(OMR_GetID(id), 0);
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_RESPONSE);
    // Nineteen bytes fail, and the twenty output bytes are cleared to zero rather than left as
    // they were.
    EXPECT_EQ(std::string(id, 20), std::string(20, '\0'));

    // Individual data: from the payload's third character to its end.
    char data[32];
    std::memset(data, '#', sizeof data);
    Answer("IE2", "2,abcdefghijklmnopqr");
    EXPECT_EQ(OMR_GetIndividualData(2, data), 1);
    EXPECT_EQ(std::string(data, 19), "abcdefghijklmnopqr#");
    // Eighteen characters after "2," are accepted and copied without a terminator; seventeen fail.
    Answer("IE2", "2,abcdefghijklmnopq");
    EXPECT_EQ(OMR_GetIndividualData(2, data), 0);
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_RESPONSE);
}

TEST_F(DecoderTest, TextAndRawQueries)
{
    char text[32];
    std::memset(text, '#', sizeof text);
    Answer("MN", "KR-7700");
    EXPECT_EQ(OMR_GetMachineName(text), 1);
    // The payload padded with zero bytes to the reply length (13).
    EXPECT_EQ(std::string(text, 14), std::string("KR-7700\0\0\0\0\0\0#", 14));

    std::memset(text, '#', sizeof text);
    Answer("FV", "V1.23");
    EXPECT_EQ(OMR_GetVersion(0, text), 1);
    // EXPECT_STREQ needs the version to be terminated, unlike most text outputs in this file.
    EXPECT_STREQ(text, "V1.23");
    Answer("FV", "");
    EXPECT_EQ(OMR_GetVersion(0, text), 0);
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_RESPONSE);

    std::memset(text, '#', sizeof text);
    Answer("MI", "");
    // An empty maintenance reply still succeeds and writes six zero bytes.
    EXPECT_EQ(OMR_GetMaintenanceInfo(text), 1);
    EXPECT_EQ(std::string(text, 7), std::string(6, '\0') + "#");

    int32_t a = 0, b = 0;
    Answer("SK", "-012,+034");
    EXPECT_EQ(OMR_GetSkew(&a, &b), 1);
    // Signs are read: "-012" gives -12 and "+034" gives 34.
    EXPECT_EQ(a, -12);
    EXPECT_EQ(b, 34);

    std::memset(text, '#', sizeof text);
    Answer("AE", std::string("1,2,AB\0D", 8));
    EXPECT_EQ(OMR_GetReadSensorAD(1, 2, 0, text), 1);
    // The bytes after "1,2," are copied raw, zero byte included, with no terminator.
    EXPECT_EQ(std::string(text, 5), std::string("AB\0D#", 5));

    std::memset(text, '#', sizeof text);
    Answer("AS", std::string("1,\x10\x00\x20", 5));
    EXPECT_EQ(OMR_GetMarkAD(1, 7, 12, text), 1);
    EXPECT_EQ(std::string(text, 4), std::string("\x10\x00\x20#", 4));
}

}  // namespace
}  // namespace marklink_test
