#include "common/atomic_file.h"
#include "common/ini_file.h"
#include "common/program_files.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "varenta/core/run_state.h"
#include "varenta/core/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include <filesystem>
#include <string>
#include <vector>

namespace varenta {
namespace {

// Both programs find the manual in their data directory: beside the
// executable in the build tree or a portable copy, share/varenta of an
// installed system (a help folder beside an installed program is not read).
TEST(Settings, HelpFileInTheProgramsDataDirectory)
{
    const struct {
        const char* name;
        std::vector<std::string> present;  // below the temporary root
        std::string found;                 // below the temporary root
    } cases[] = {
        {"portable", {"bin/help/varenta.html"}, "bin/help/varenta.html"},
        {"installed", {"bin/help/varenta.html", "share/varenta/help/varenta.html"},
         "bin/../share/varenta/help/varenta.html"},
        {"neither", {}, "bin/help/varenta.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir root;
        std::filesystem::create_directories(root / "bin");
        for (const std::string& file : c.present) {
            std::filesystem::create_directories(std::filesystem::path(root / file).parent_path());
            common::WriteFileAtomically(root / file, "<html></html>");
        }
        const std::string data = common::ProgramDataDirectory(root / "bin");
        EXPECT_EQ(std::filesystem::path(varenta::HelpFilePath(data)).lexically_normal(),
                  std::filesystem::path(root / c.found).lexically_normal());
    }
}

TEST(Settings, StartValues)
{
    RunState state;
    EXPECT_EQ(state.Age, -1);
    EXPECT_EQ(state.CurrentItem, 0);
    EXPECT_FALSE(state.TypeFound);
    EXPECT_EQ(state.StartDate.size(), 10u);  // 2026/12/11
    EXPECT_EQ(FormatShortDate(2026, 1, 5), "2026/01/05");
    EXPECT_EQ(FormatLongTime(9, 5, 7), "9:05:07");
    EXPECT_EQ(FormatLongTime(21, 21, 39), "21:21:39");
}

TEST(Settings, DefaultsWithoutAFile)
{
    RunState state;
    ReadSettings(state, common::IniFile{});
    EXPECT_TRUE(state.settings.ai);
    EXPECT_EQ(state.settings.graphic, Switch::On);
    EXPECT_EQ(state.settings.connect, Switch::On);
    EXPECT_TRUE(state.settings.onecolumn);
    EXPECT_EQ(state.settings.number_of_letters, 80);
    EXPECT_EQ(state.form, (FormGeometry{0, 0, 540, 420}));
}

TEST(Settings, LineWidthIsBounded)
{
    struct Case {
        const char* value;
        int width;
    } cases[] = {{"100", 100}, {"0", 0}, {"abc", 80}, {"-5", 80}, {"1000", 1000},
                 {"1001", 80}, {"2147483647", 80}, {"", 80}};
    for (const auto& c : cases) {
        RunState state;
        ReadSettings(state, common::IniFile::Parse(std::string("[Setup]\nnumber_of_letters=") + c.value));
        EXPECT_EQ(state.settings.number_of_letters, c.width) << c.value;
    }
}

TEST(Settings, SwitchesAreTakenAsWritten)
{
    RunState state;
    ReadSettings(state, common::IniFile::Parse("[setup]\nCONNECT=off\nai=OFF\ndirectory=/data\n"));
    EXPECT_EQ(state.settings.connect, Switch::Neither);  // the form then keeps its own choice
    EXPECT_FALSE(state.settings.ai);
    EXPECT_EQ(state.settings.directory, "/data");
    EXPECT_EQ(state.DataDirectory, "/data");  // a bare typed name is made there
}

// Values are matched as written: only the shipped file's upper-case words
// count, and each switch reads any other value in its own way.
TEST(Settings, EachSwitchReadsItsValueAsWritten)
{
    struct Case {
        const char* value;
        bool ai;
        Switch graphic;
        Switch connect;
        bool onecolumn;
    } cases[] = {
        {"ON", true, Switch::On, Switch::On, false},
        {"OFF", false, Switch::Off, Switch::Off, false},
        {"TRUE", true, Switch::Neither, Switch::Neither, true},
        {"on", true, Switch::Neither, Switch::Neither, false},
        {"off", true, Switch::Neither, Switch::Neither, false},
        {"true", true, Switch::Neither, Switch::Neither, false},
        {"", true, Switch::Neither, Switch::Neither, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        RunState state;
        const std::string v = c.value;
        ReadSettings(state, common::IniFile::Parse("[Setup]\nai=" + v + "\ngraphic=" + v +
                                                   "\nconnect=" + v + "\nonecolumn=" + v + "\n"));
        EXPECT_EQ(state.settings.ai, c.ai);
        EXPECT_EQ(state.settings.graphic, c.graphic);
        EXPECT_EQ(state.settings.connect, c.connect);
        EXPECT_EQ(state.settings.onecolumn, c.onecolumn);
    }
}

TEST(Settings, PrintSectionNamesTheQueueAndThePdf)
{
    struct Case {
        const char* ini;
        std::optional<std::string> printer;  // nullopt: no print job
        bool pdf;
    } cases[] = {
        {"", "", true},  // the default queue, and the PDF
        {"[Print]\nprinter=Office-2F\npdf=OFF\n", "Office-2F", false},
        {"[print]\nPRINTER=OFF\n", std::nullopt, true},
        {"[Print]\nprinter=off\npdf=off\n", "off", true},  // values as written
    };
    for (const auto& c : cases) {
        RunState state;
        ReadSettings(state, common::IniFile::Parse(c.ini));
        EXPECT_EQ(state.settings.printer, c.printer) << c.ini;
        EXPECT_EQ(state.settings.pdf, c.pdf) << c.ini;
    }
}

TEST(Settings, FormGeometryIsWrittenBackKeepingTheRest)
{
    testsupport::WorkDir dir;
    const std::string path = dir / "varenta.ini";
    WriteFormGeometry(path, {1, 2, 3, 4});  // no file yet: only [Form]
    EXPECT_EQ(common::ReadFile(path), "[Form]\r\nLeft=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\n");

    common::WriteFileAtomically(path, "[Setup]\r\nai=OFF\r\n[Reader]\r\ndelaytime=5\r\n");
    WriteFormGeometry(path, {10, 20, 540, 420});
    auto ini = common::IniFile::Load(path);
    EXPECT_EQ(ini.ReadString("Setup", "ai", ""), "OFF");
    EXPECT_EQ(ini.ReadInteger("Reader", "delaytime", 0), 5);
    EXPECT_EQ(ReadFormGeometry(ini), (FormGeometry{10, 20, 540, 420}));
}

// A window where it was leaves the file alone: same bytes (LF endings and
// all), same inode, same modification time. A moved or resized one, or a
// file without [Form], has it written.
TEST(Settings, FormGeometryIsWrittenOnlyWhenAValueChanged)
{
    testsupport::WorkDir dir;
    const std::string path = dir / "varenta.ini";
    const std::string stored = "[Setup]\nai=OFF\n[Form]\nLeft=10\nTop=20\nWidth=540\nHeight=420\n";
    const struct {
        const char* name;
        std::string before;
        FormGeometry written;
        bool rewritten;
    } cases[] = {
        {"unchanged", stored, {10, 20, 540, 420}, false},
        {"moved", stored, {11, 20, 540, 420}, true},
        {"resized", stored, {10, 20, 540, 421}, true},
        {"no [Form] yet", "[Setup]\nai=OFF\n", {10, 20, 540, 420}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        common::WriteFileAtomically(path, c.before);
        const auto old = std::filesystem::last_write_time(path);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        // Coarse file system clocks: a rewrite must show in the time too.
        std::filesystem::last_write_time(path, old - std::chrono::seconds(10));
        const auto backdated = std::filesystem::last_write_time(path);

        WriteFormGeometry(path, c.written);

        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten);
        EXPECT_EQ(std::filesystem::last_write_time(path) != backdated, c.rewritten);
        EXPECT_EQ(common::ReadFile(path) != c.before, c.rewritten);
        EXPECT_EQ(ReadFormGeometry(common::IniFile::Load(path)), c.written);
    }
}

TEST(Settings, FormGeometryIsBroughtBackOntoTheScreens)
{
    // A 1920x1040 primary screen and a second one to its right.
    const std::vector<ScreenArea> screens = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* name;
        FormGeometry read;
        FormGeometry fitted;
    } cases[] = {
        {"on the primary screen", {10, 20, 540, 420}, {10, 20, 540, 420}},
        {"on the second screen", {2000, 100, 540, 420}, {2000, 100, 540, 420}},
        {"absurdly large", {0, 0, 100000, 90000}, {0, 0, 1920, 1040}},
        {"zero and negative sides", {10, 20, 0, -5}, {10, 20, 540, 420}},
        {"too small to find", {10, 20, 3, 420}, {10, 20, 540, 420}},
        {"far off every screen", {-32000, -32000, 540, 420}, {690, 310, 540, 420}},
        {"title bar above the screens", {100, -300, 540, 420}, {690, 310, 540, 420}},
        {"only an edge on screen", {3150, 100, 540, 420}, {690, 310, 540, 420}},
        {"extreme values", {2147483647, -2147483647 - 1, 2147483647, 2147483647},
         {0, 0, 1920, 1040}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitOnScreens(c.read, screens), c.fitted) << c.name;
    // Nothing known about the screens: as read.
    EXPECT_EQ(FitOnScreens({-5, -5, 0, 0}, {}), (FormGeometry{-5, -5, 0, 0}));
}

}  // namespace
}  // namespace varenta
