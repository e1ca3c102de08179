// The traffic log as a host program sees it: the daily file beside the
// executable, one line per USB transfer or event.
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "reader_session.h"

namespace marklink_test {
namespace {

std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Today's log file of this test program: beside its executable.
std::string TodaysLog()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::strftime(name, sizeof name, "marklink_%y%m%d.log", &local);
    char executable[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    std::string directory(executable, length > 0 ? static_cast<std::size_t>(length) : 0);
    return directory.substr(0, directory.rfind('/') + 1) + name;
}

class TrafficLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        path_ = TodaysLog();
        std::remove(path_.c_str());
    }
    void TearDown() override
    {
        OMR_SetLogMode(0);
        std::remove(path_.c_str());
    }
    std::string path_;
};

// "[+", the elapsed milliseconds right-aligned in 10 places, "ms]", a mark.
const std::regex kTimed(R"(\[\+ *[0-9]+ms\][<>*;].*)");

TEST_F(TrafficLogTest, UsbExchangeIsLoggedLineByLine)
{
    OMR_SetLogMode(1);
    {
        ReaderSession session(Link::kUsb);
        ASSERT_TRUE(session.Opened());
        EXPECT_EQ(OMR_OpenDeviceUSB(), 1);
        session.Reader().SetPayload("ST", "[x]\r");
        EXPECT_EQ(OMR_GetStatus(), 0);
    }
    const auto lines = ReadLines(path_);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].substr(15), "*Open");
    EXPECT_EQ(lines[1].substr(0, 16), "[             ];");
    EXPECT_NE(lines[1].find("/omr0"), std::string::npos);
    EXPECT_EQ(lines[2].substr(15), "*Open");
    EXPECT_EQ(lines[3], "[             ];Open:Fail");
    EXPECT_EQ(lines[4].substr(15), "<ST");
    EXPECT_EQ(lines[5].substr(15), ">[ACK]");
    EXPECT_EQ(lines[6].substr(15), ">ST@@@@[<]x[>][CR]");
    for (int timed : {0, 2, 4, 5, 6}) {
        EXPECT_TRUE(std::regex_match(lines[timed], kTimed)) << lines[timed];
        EXPECT_EQ(lines[timed].substr(12, 3), "ms]") << lines[timed];
    }
}

TEST_F(TrafficLogTest, LongTransferIsCutAfterTheEntryReaching1002Characters)
{
    OMR_SetLogMode(1);
    ReaderSession session(Link::kUsb);
    ASSERT_TRUE(session.Opened());
    // "SP", "A" and 0x85 as "[85]" give 7 characters, then every NUL five:
    // the 199th NUL brings the rendered part to 1002, and the line stops.
    std::string data = "A\x85" + std::string(1998, '\0');
    ASSERT_EQ(_OMR_SendCommandBinaryAndGetResponse("SP", data.data(), static_cast<int32_t>(data.size())), 0);
    const auto lines = ReadLines(path_);
    ASSERT_GE(lines.size(), 3u);
    const std::string& sent = lines[2];
    ASSERT_EQ(sent.substr(15, 13), "<SPA[85][NUL]");
    EXPECT_EQ(sent.size(), 16u + 1002u);
    EXPECT_EQ(sent.substr(sent.size() - 5), "[NUL]");
}

// Bytes thrown away because they belong to an earlier exchange are logged
// as timed note lines, on both links (otherwise serial traffic is not
// logged).
TEST_F(TrafficLogTest, DiscardedLeftoversAreLoggedAsNotes)
{
    for (Link link : {Link::kUsb, Link::kSerial}) {
        OMR_SetLogMode(1);  // each session switches it off as it ends
        ReaderSession session(link);
        ASSERT_TRUE(session.Opened());
        session.Reader().SetPayload("TS", "01234");
        // The garbage spoils the acknowledge; the real ACK and reply after
        // it are left over for the next query to throw away.
        session.Reader().Misbehave(emulator::Fault::Garbage("zz"));
        EXPECT_EQ(OMR_GetFeedSpeed(), -1);
        EXPECT_EQ(OMR_GetFeedSpeed(), 1234);
    }
    std::string notes;
    for (const std::string& line : ReadLines(path_)) {
        if (line.size() > 16 && line[15] == ';' && line[1] == '+')
            notes += line.substr(16) + "|";
    }
    // USB: one note per discarded message; serial: the remaining garbage
    // byte, ACK and reply frame in as many notes as reads took them.
    EXPECT_NE(notes.find("[ACK]|TS@@@@01234|"), std::string::npos) << notes;
    std::string joined = notes;
    std::erase(joined, '|');
    EXPECT_NE(joined.find("[ACK][STX][NUL][VT]TS@@@@01234"), std::string::npos) << notes;
}

// The log holds every mark of every card (number, age, sex, answers): a
// new file is its owner's only, and what else stands at its name (a link,
// a pipe) is never written nor waited on.
TEST_F(TrafficLogTest, NewLogIsPrivateAndOnlyARegularFileIsWritten)
{
    const mode_t previousMask = ::umask(0);  // the library's own mode, undiminished
    OMR_SetLogMode(1);
    {
        ReaderSession session(Link::kUsb);
        ASSERT_TRUE(session.Opened());
        EXPECT_EQ(OMR_GetStatus(), 0);
    }
    ::umask(previousMask);
    struct stat info{};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    TempDir dir;
    const std::string target = dir / "target";
    { std::ofstream(target) << ""; }
    struct Case {
        const char* name;
        std::function<void()> place;
    };
    const Case cases[] = {
        {"symbolic link", [&] { ASSERT_EQ(::symlink(target.c_str(), path_.c_str()), 0); }},
        {"pipe without a reader", [&] { ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path_.c_str());
        c.place();
        {
            const Watchdog guard(c.name);
            OMR_SetLogMode(1);
            ReaderSession session(Link::kUsb);
            ASSERT_TRUE(session.Opened());
            EXPECT_EQ(OMR_GetStatus(), 0);
        }
        ASSERT_EQ(::lstat(path_.c_str(), &info), 0);
        EXPECT_FALSE(S_ISREG(info.st_mode));  // left as it was
        EXPECT_EQ(std::filesystem::file_size(target), 0u);
    }
}

TEST_F(TrafficLogTest, NothingIsLoggedWhenOffOrOverSerial)
{
    {
        ReaderSession usb(Link::kUsb);
        ASSERT_TRUE(usb.Opened());
        EXPECT_EQ(OMR_GetStatus(), 0);
    }
    OMR_SetLogMode(1);
    {
        ReaderSession serial(Link::kSerial);
        ASSERT_TRUE(serial.Opened());
        EXPECT_EQ(OMR_GetStatus(), 0);
    }
    EXPECT_TRUE(ReadLines(path_).empty());
    EXPECT_EQ(OMR_GetLogMode(), 0);  // the session switched it off again
}

}  // namespace
}  // namespace marklink_test
