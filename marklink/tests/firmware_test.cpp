// The firmware update: a file sent line by line, progress reported, and
// files that cannot be sent whole refused before anything goes out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "reader_session.h"

namespace marklink_test {
namespace {

using Progress = std::vector<std::pair<int32_t, int32_t>>;

// The callback has no context argument, so the calls land here.
Progress& ProgressCalls()
{
    // One list for the whole test program; the fixture's SetUp clears it so each test sees only
    // its own calls.
    static Progress calls;
    return calls;
}

void RecordProgress(int32_t fileSize, int32_t bytesDone)
{
    // Appends in call order, so tests can compare the whole sequence at once.
    ProgressCalls().emplace_back(fileSize, bytesDone);
}

// Parameterized on the link, so each test runs once over USB and once over serial, each time with
// a fresh temporary folder.
class FirmwareTest : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ProgressCalls().clear();
    }
    std::string WriteFile(const std::string& contents)
    {
        // Every call writes to the same path, so a later WriteFile replaces the earlier contents.
        const std::string path = dir_ / "firmware.mot";
        // Binary mode keeps "\r\n" and zero bytes exactly as given.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    TempDir dir_;
};

TEST_P(FirmwareTest, SendsEveryLineAndReportsProgress)
{
    const std::string path = WriteFile("S00123456A\nS10123456B\r\nS9012345C\n");
    EXPECT_EQ(OMR_UpdateFirmware(path.c_str(), RecordProgress), 1);
    // Each line goes out as "FD" plus the line without its line feed; a carriage return stays.
    EXPECT_EQ(Reader().Commands(), (std::vector<std::string>{"FDS00123456A", "FDS10123456B\r", "FDS9012345C"}));
    // The file is 11 + 12 + 10 = 33 bytes, and progress counts bytes done after each line, line
    // feeds included: 11, 23, 33.
    EXPECT_EQ(ProgressCalls(), (Progress{{33, 11}, {33, 23}, {33, 33}}));
}

TEST_P(FirmwareTest, ThreeLinesOfTenCharacters)
{
    const std::string path = WriteFile("0123456789\nabcdefghij\nABCDEFGHIJ\n");
    EXPECT_EQ(OMR_UpdateFirmware(path.c_str(), RecordProgress), 1);
    EXPECT_EQ(Reader().Commands().size(), 3u);
    EXPECT_EQ(ProgressCalls(), (Progress{{33, 11}, {33, 22}, {33, 33}}));
    // Without a callback the same three lines are sent again, bringing the command count to six.
    EXPECT_EQ(OMR_UpdateFirmware(path.c_str(), nullptr), 1);  // no callback
    EXPECT_EQ(Reader().Commands().size(), 6u);
}

// An empty first line once ended the update after that line, reporting
// success for a firmware that was never sent.
TEST_P(FirmwareTest, EmptyFirstLineDoesNotEndTheUpdate)
{
    // The 7-byte file sends a bare "FD" for the empty line, then the other two, and ends at 7 of
    // 7.
    const std::string path = WriteFile("\nS1\nS9\n");
    EXPECT_EQ(OMR_UpdateFirmware(path.c_str(), RecordProgress), 1);
    EXPECT_EQ(Reader().Commands(), (std::vector<std::string>{"FD", "FDS1", "FDS9"}));
    EXPECT_EQ(ProgressCalls().back(), (std::pair<int32_t, int32_t>{7, 7}));
}

TEST_P(FirmwareTest, FilesThatCannotBeSentWholeAreRefusedBeforeSending)
{
    // The longest line each link carries, as the last check of this test confirms; one character
    // more is refused.
    const std::string longest(GetLink() == Link::kUsb ? 4093 : 4089, 'x');
    struct Case {
        const char* name;
        std::string contents;
    };
    const Case cases[] = {
        {"line too long after a good one", "S0\n" + std::string(4094, 'x') + "\nS9\n"},
        {"line one longer than the connection carries", "S0\n" + longest + "x\nS9\n"},
        {"text after the last line feed", "S0\nS9"},
        {"zero byte in a line", std::string("S0\nS1\0x\nS9\n", 11)},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Confirms the connection is still up before each case, so a refusal cannot come from a
        // dropped link.
        ASSERT_EQ(OMR_GetStatus(), 0);
        Reader().ClearCommands();
        EXPECT_EQ(OMR_UpdateFirmware(WriteFile(c.contents).c_str(), RecordProgress), 0);
        EXPECT_EQ(OMR_GetLastError(), OMR_ERR_PARAMETER);
        // The file is checked before sending: nothing reaches the reader, not even the good first
        // line.
        EXPECT_TRUE(Reader().Commands().empty());
    }
    EXPECT_TRUE(ProgressCalls().empty());

    // The longest line the connection carries goes through.
    Reader().ClearCommands();
    EXPECT_EQ(OMR_UpdateFirmware(WriteFile(longest + "\n").c_str(), nullptr), 1);
    ASSERT_EQ(Reader().Commands().size(), 1u);
    EXPECT_EQ(Reader().Commands()[0], "FD" + longest);
}

TEST_P(FirmwareTest, RefusedLineStopsTheUpdate)
{
    Reader().Misbehave(emulator::Fault::NoReply());  // first line: no reply
    const std::string path = WriteFile("S0\nS1\nS9\n");
    EXPECT_EQ(OMR_UpdateFirmware(path.c_str(), RecordProgress), 0);
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_TIMEOUT);
    // The update stops after the unanswered first line, and no progress is reported for it.
    EXPECT_EQ(Reader().Commands().size(), 1u);
    EXPECT_TRUE(ProgressCalls().empty());
}

// Paths that hold no firmware file fail as file errors: 0, the last error
// as it was, nothing sent, and nothing read without end or waited on.
TEST_P(FirmwareTest, FilesThatCannotBeReadLeaveTheLastErrorAlone)
{
    const std::string pipe = dir_ / "pipe.mot";
    // A named pipe that no process writes to.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string large = dir_ / "large.mot";
    // Extended to one byte over 64 MiB without filling it, then renamed so later WriteFile calls
    // cannot replace it.
    std::filesystem::resize_file(WriteFile("S0\n"), 64 * 1024 * 1024 + 1);  // sparse
    std::filesystem::rename(dir_ / "firmware.mot", large);
    struct Case {
        const char* name;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"missing file", dir_ / "absent.mot"},
        {"no path", std::nullopt},
        {"directory", dir_.path()},
        {"endless device", "/dev/zero"},
        {"pipe without a writer", pipe},
        {"file over 64 MiB", large},
    };
    Reader().Misbehave(emulator::Fault::Nak('5'));
    // The refused prepare leaves the NAK error as the last error, the value each case must find
    // unchanged.
    EXPECT_EQ(OMR_PrepareForDownload(1), 0);
    // Drops the prepare command so the final check sees only what the cases sent.
    Reader().ClearCommands();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Watchdog guard(c.name);
        EXPECT_EQ(OMR_UpdateFirmware(c.path ? c.path->c_str() : nullptr, RecordProgress), 0);
        EXPECT_EQ(OMR_GetLastError(), OMR_ERR_NAK);
    }
    EXPECT_TRUE(Reader().Commands().empty());
    EXPECT_TRUE(ProgressCalls().empty());
}

TEST_P(FirmwareTest, WritingToFlashClosesAUsbConnection)
{
    EXPECT_EQ(OMR_WriteDownloadDataToFlashROM(), 1);
    EXPECT_EQ(Reader().Commands(), std::vector<std::string>{"DD"});
    EXPECT_EQ(OMR_GetLastError(), 0);
    const bool usb = GetLink() == Link::kUsb;
    // After "DD" succeeds, a USB connection reports not connected, while serial stays at status 0.
    EXPECT_EQ(OMR_GetStatus(), usb ? OMR_ERR_NOT_CONNECTED : 0);
}

TEST_P(FirmwareTest, RefusedFlashWriteKeepsTheConnection)
{
    Reader().Misbehave(emulator::Fault::Nak('7'));
    EXPECT_EQ(OMR_WriteDownloadDataToFlashROM(), 0);
    EXPECT_EQ(OMR_GetLastError(), OMR_ERR_NAK);
    // After the refused write the connection is still open on both links.
    EXPECT_EQ(OMR_GetStatus(), 0);
}

// LinkName names each instance after its link.
INSTANTIATE_TEST_SUITE_P(BothLinks, FirmwareTest, testing::Values(Link::kUsb, Link::kSerial), LinkName);

}  // namespace
}  // namespace marklink_test
