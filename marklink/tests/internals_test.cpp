// Pieces of the library below its C interface: the frame CRC and the
// traffic log's rendering and daily files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/program_files.h"
#include "crc16.h"
#include "reader_session.h"
#include "traffic_log.h"

namespace marklink_test {
namespace {

TEST(Crc16Test, MatchesTheX25CheckValueAndTheStatusQueryFrame)
{
    // Nine ASCII digits give 0x906E; the second check fixes the CRC over the status query's frame
    // header bytes.
    EXPECT_EQ(marklink::Crc16("123456789", 9), 0x906E);
    const unsigned char header[] = {0x02, 0x00, 0x02, 'S', 'T'};
    EXPECT_EQ(marklink::Crc16(header, sizeof header), 0x8179);
}

TEST(LogRenderTest, EveryByteHasItsEntry)
{
    struct Case {
        unsigned byte;
        const char* entry;
    };
    // Control bytes render as bracketed names, '[' and ']' as "[<]" and "[>]", 0x7F and unlisted
    // high bytes as two lowercase hex digits; 0xA1, 0xB1 and 0xDF pass through, but 0xA5 does not.
    const Case cases[] = {
        {0x00, "[NUL]"}, {0x02, "[STX]"}, {0x06, "[ACK]"}, {0x09, "[HT]"}, {0x0D, "[CR]"},
        {0x15, "[NAK]"}, {0x1B, "[ESC]"}, {0x1F, "[US]"}, {0x20, " "}, {'A', "A"},
        {0x5B, "[<]"}, {0x5D, "[>]"}, {0x7E, "~"}, {0x7F, "[7f]"}, {0x85, "[85]"},
        {0xA0, "[a0]"}, {0xA1, "\xA1"}, {0xA5, "[a5]"}, {0xB1, "\xB1"}, {0xDF, "\xDF"},
        {0xE0, "[e0]"}, {0xFF, "[ff]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marklink::LogEntry(static_cast<std::uint8_t>(c.byte)), c.entry) << c.byte;
    // The longest entry, such as "[ESC]", is five characters; each of the 256 bytes must render to
    // between one and five.
    for (unsigned byte = 0; byte < 256; ++byte) {
        const auto entry = marklink::LogEntry(static_cast<std::uint8_t>(byte));
        EXPECT_TRUE(entry.size() >= 1 && entry.size() <= 5) << byte;
    }
}

TEST(LogRenderTest, PrefixesAreSixteenCharactersAndTheElapsedTimeIsCapped)
{
    using marklink::LogKind;
    using marklink::RenderLogLine;
    // The prefix is "[+", the milliseconds right-aligned in ten places, "ms]" and one kind mark
    // ('>' received, '<' sent, '*' event, ';' note): 2 + 10 + 3 + 1 = 16 characters.
    EXPECT_EQ(RenderLogLine(LogKind::kReceived, 12, "x", 1), "[+        12ms]>x");
    EXPECT_EQ(RenderLogLine(LogKind::kSent, 0, "x", 1), "[+         0ms]<x");
    EXPECT_EQ(RenderLogLine(LogKind::kEvent, 999999, "", 0), "[+    999999ms]*");
    // 1000000 shows as the cap, 999999, so the prefix width never grows.
    EXPECT_EQ(RenderLogLine(LogKind::kNote, 1000000, "", 0), "[+    999999ms];");
    // Untimed lines blank the whole time field and ignore the elapsed value 77.
    EXPECT_EQ(RenderLogLine(LogKind::kUntimed, 77, "x", 1), "[             ];x");
}

std::tm LocalAt(int year, int month, int day, int hour, int minute)
{
    // Value-initialized, so seconds and every unset field stay zero.
    std::tm moment{};
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    return moment;
}

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(TrafficLogFileTest, NewFileAfterMidnightAndUntimedLinesKeepTheReference)
{
    TempDir dir;
    marklink::TrafficLog log([&] { return std::optional<std::string>(dir.path()); });
    using marklink::LogKind;
    // Elapsed times run from the previous timed line: 5000 at first, then 250 from 5000 to 5250,
    // because the untimed line at 5100 does not move the reference, then 60000 from 5250 to 65250.
    // The line at 00:00 goes to the next day's file, named by two-digit year, month and day, and
    // "[ACK]" comes out as "[<]ACK[>]" because each byte is rendered on its own.
    log.WriteAt(LogKind::kEvent, "Open", 4, 5000, LocalAt(2008, 3, 3, 23, 59));
    log.WriteAt(LogKind::kUntimed, "path", 4, 5100, LocalAt(2008, 3, 3, 23, 59));
    log.WriteAt(LogKind::kSent, "ST", 2, 5250, LocalAt(2008, 3, 3, 23, 59));
    log.WriteAt(LogKind::kReceived, "[ACK]", 5, 65250, LocalAt(2008, 3, 4, 0, 0));

    EXPECT_EQ(Lines(dir / "marklink_080303.log"),
              (std::vector<std::string>{"[+      5000ms]*Open", "[             ];path", "[+       250ms]<ST"}));
    EXPECT_EQ(Lines(dir / "marklink_080304.log"), std::vector<std::string>{"[+     60000ms]>[<]ACK[>]"});
}

TEST(TrafficLogFileTest, UnwritableDirectoryIsSilentAndUnknownDirectoryUsesTheFallbackName)
{
    marklink::TrafficLog log([] { return std::optional<std::string>("/nonexistent/dir"); });
    log.WriteAt(marklink::LogKind::kEvent, "Open", 4, 1, LocalAt(2008, 3, 3, 12, 0));
    // Writing to a missing folder fails silently, yet FilePath still names the file it would use.
    EXPECT_EQ(log.FilePath(), "/nonexistent/dir/marklink_080303.log");
    // With no folder at all, the name becomes "Log_" plus the date.
    EXPECT_EQ(marklink::LogFileName(std::nullopt, LocalAt(2008, 3, 3, 12, 0)), "Log_080303.log");
}

// The log's folder: the executable's while the program may write there, the
// user's state folder for an installed program (XDG_STATE_HOME when it is
// absolute, else ~/.local/state), the executable's as a last resort.
TEST(TrafficLogPlace, ExecutableFolderWhenWritableElseTheUsersStateFolder)
{
    const struct {
        const char* name;
        std::optional<std::string> executable;
        bool writable;
        const char* stateHome;
        const char* home;
        std::optional<std::string> chosen;
    } cases[] = {
        {"portable", "/opt/v/bin", true, "/s", "/h", "/opt/v/bin"},
        {"installed", "/usr/bin", false, "", "/home/e", "/home/e/.local/state/varenta"},
        {"installed, XDG_STATE_HOME", "/usr/bin", false, "/x/state", "/home/e", "/x/state/varenta"},
        {"relative XDG_STATE_HOME", "/usr/bin", false, "state", "/home/e", "/home/e/.local/state/varenta"},
        {"no home at all", "/usr/bin", false, "", "", "/usr/bin"},
        {"no executable", std::nullopt, false, "", "/home/e", "/home/e/.local/state/varenta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // UserDirectory takes the XDG value and home, with ".local/state" as the part under home;
        // the expected paths add the program's folder name to the result and fall back to the
        // executable's folder when neither variable gives a folder.
        EXPECT_EQ(marklink::ChooseLogDirectory(c.executable, c.writable,
                                               common::UserDirectory(c.stateHome, c.home, ".local/state")),
                  c.chosen);
    }
}

}  // namespace
}  // namespace marklink_test
