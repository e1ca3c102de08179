// The real varenta started the way the card reader front-end starts it:
// unattended, offscreen, in a working directory holding the hand-off file.
// Every failure must end the program by itself with exit status 1 and its
// message on standard error; a program that waits is killed by the time
// limit and fails its case.
#include "common/sjis.h"
#include "common/testing/child_process.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "varenta/core/subject_files.h"
#include "varenta/core/work_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varenta {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr int kTimeLimitS = 30;

struct Result {
    int status;
    std::string err;
};

class HandOffProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& d : {install, data, work})
            fs::create_directory(d);
        for (const char* file : {VARENTA_PROGRAM, VARENTA_ITEM_FILE})
            fs::copy_file(file, install + "/" + fs::path(file).filename().string());
        // No print job: whether the machine has a print queue is no matter
        // here (the printing cases below set their own).
        common::WriteFileAtomically(install + "/varenta.ini",
                                    "[Setup]\r\ngraphic=OFF\r\nconnect=ON\r\n[Print]\r\nprinter=OFF\r\n");
    }

    void writeSubject(const std::string& name, const std::string& age)
    {
        common::WriteFileAtomically(data + "/" + name + ".VRT",
                                    FormatAnswerFile("MALE", std::vector<int>(70, 1)));
        common::WriteFileAtomically(data + "/" + name + ".REM", FormatRemarks({"Name", age}));
    }
    void handOff(const std::string& bytes) { common::WriteFileAtomically(handOffFile, bytes); }
    void handOffTo(const std::string& name)
    {
        WriteHandOffFile(handOffFile, data + "/" + name, 1);
    }

    // Unattended unless told otherwise (as sheetrun --start starts it);
    // attended, as sheetrun's window starts it, a box would wait until the
    // time limit kills the program.
    Result run(bool unattended = true, std::vector<std::pair<std::string, std::string>> environment = {})
    {
        const bool platformNamed = std::any_of(environment.begin(), environment.end(),
                                               [](const auto& v) { return v.first == "QT_QPA_PLATFORM"; });
        if (!platformNamed)
            environment.emplace_back("QT_QPA_PLATFORM", "offscreen");
        if (unattended)
            environment.emplace_back("VARENTA_UNATTENDED", "1");
        const pid_t pid = testsupport::StartProgram({install + "/varenta"}, work, environment, tmp / "out",
                                                    tmp / "err");
        const int status = testsupport::WaitForProgram(pid, kTimeLimitS);
        return {status, common::ReadFile(tmp / "err")};
    }

    testsupport::WorkDir tmp;
    std::string install = tmp / "install";
    std::string data = tmp / "data";
    std::string work = tmp / "work";
    std::string handOffFile = work + "/CARD.$$$";
};

TEST_F(HandOffProcess, EveryFailureEndsByItselfWithStatusOneAndItsMessage)
{
    WorkDirectoryLock held;  // a reading run's, in this process
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* message;  // part of standard error (UTF-8)
        bool handOffStays = false;
        bool needsNonRoot = false;
    } cases[] = {
        {"remarks file missing",
         [&] {
             writeSubject("s", "30");
             common::RemoveFile(data + "/s.REM");
             handOffTo("s");
         },
         "s.REM"},
        {"remarks file unreadable (a directory)",
         [&] {
             writeSubject("s", "30");
             common::RemoveFile(data + "/s.REM");
             fs::create_directory(data + "/s.REM");
             handOffTo("s");
         },
         "s.REM"},
        {"remarks file unreadable (no permission)",
         [&] {
             writeSubject("s", "30");
             fs::permissions(data + "/s.REM", fs::perms::none);
             handOffTo("s");
         },
         "s.REM", false, true},
        {"remarks age line not a number",
         [&] {
             writeSubject("s", "12a");
             handOffTo("s");
         },
         "ディスク、パス名を確認してください。"},
        {"hand-off file empty", [&] { handOff(""); }, "引き継ぎファイルの1行目：被験者のファイル名がありません"},
        {"hand-off file not Shift-JIS",
         [&] { handOff(std::string("\x82\xff\x80garbage\r\n1\r\n")); }, "シフトJISとして読めない"},
        {"hand-off file with a control character",
         [&] { handOff(std::string("/tmp/a\x01b\r\n1\r\n")); }, "制御文字があります"},
        {"hand-off file is a directory", [&] { fs::create_directory(handOffFile); }, "CARD.$$$",
         true},
        {"hand-off file is a pipe",
         [&] { ASSERT_EQ(::mkfifo(handOffFile.c_str(), 0600), 0); }, "CARD.$$$"},
        {"hand-off file unreadable",
         [&] {
             writeSubject("s", "30");
             handOffTo("s");
             fs::permissions(handOffFile, fs::perms::none);
         },
         "CARD.$$$", false, true},
        {"hand-off names a subject without files", [&] { handOffTo("nobody"); }, "nobody.REM"},
        {"hand-off names a directory that does not exist",
         [&] { WriteHandOffFile(handOffFile, tmp / "nowhere/s", 1); }, "s.REM"},
        {"answer file missing: nobody to ask the sex",
         [&] {
             writeSubject("s", "30");
             common::RemoveFile(data + "/s.VRT");
             handOffTo("s");
         },
         "解答ファイルがありません"},
        {"no hand-off file at all", [] {}, "引き継ぎファイル CARD.$$$ が見つかりません"},
        // Another reading run's card: neither read nor removed.
        {"working directory held by a reading run",
         [&] {
             writeSubject("s", "30");
             handOffTo("s");
             ASSERT_EQ(held.Take(work), WorkDirectoryLock::Outcome::kHeld);
         },
         "は、別のカード読み取り（sheetrun）が使用中です。", true},
        {"hand-off file cannot be deleted",
         [&] {
             writeSubject("s", "30");
             handOffTo("s");
             fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec);
         },
         "ファイルが削除できません", true, true},
    };
    const bool root = ::geteuid() == 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && root)
            continue;  // permissions do not bind root; the driver tests cover these paths
        fs::remove_all(data);
        fs::permissions(work, fs::perms::owner_all);
        fs::remove_all(work);
        fs::create_directory(data);
        fs::create_directory(work);
        c.arrange();
        const Result r = run();
        held.Release();
        fs::permissions(work, fs::perms::owner_all);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        std::error_code ignored;
        EXPECT_EQ(fs::exists(fs::symlink_status(handOffFile, ignored)), c.handOffStays);
        EXPECT_FALSE(fs::exists(work + "/$$$"));
    }
}

TEST_F(HandOffProcess, AGoodHandOffEndsWithStatusZeroAndItsReport)
{
    writeSubject("s", "30");
    handOffTo("s");
    const Result r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(handOffFile));
    EXPECT_FALSE(common::ReadFile(work + "/$$$").empty());
    EXPECT_TRUE(common::FileExists(data + "/s.ZSC"));
}

// A run that prints to no queue (printer "OFF", the PDF on) loads no
// print-service client library, and a run whose main form stayed where it
// was leaves varenta.ini alone: the second run finds [Form] as the first
// wrote it, and the file keeps its bytes, inode and time.
TEST_F(HandOffProcess, ARunLeavesTheSettingsAloneAndLoadsNoPrintService)
{
    writeSubject("s", "30");
    handOffTo("s");
    ASSERT_EQ(run().status, 0);
    const std::string ini = install + "/varenta.ini";
    const std::string written = common::ReadFile(ini);
    ASSERT_NE(written.find("[Form]"), std::string::npos);
    fs::last_write_time(ini, fs::last_write_time(ini) - std::chrono::seconds(10));
    const auto backdated = fs::last_write_time(ini);
    struct stat before {};
    ASSERT_EQ(::stat(ini.c_str(), &before), 0);

    handOffTo("s");
    const std::string loaderLog = tmp / "ld";
    const Result r = run(true, {{"LD_DEBUG", "libs"}, {"LD_DEBUG_OUTPUT", loaderLog}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(common::FileExists(data + "/s.pdf"));

    struct stat after {};
    ASSERT_EQ(::stat(ini.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(fs::last_write_time(ini), backdated);
    EXPECT_EQ(common::ReadFile(ini), written);

    std::string loaded;
    for (const auto& entry : fs::directory_iterator(tmp.path()))
        if (entry.path().filename().string().rfind("ld.", 0) == 0)
            loaded += common::ReadFile(entry.path().string());
    ASSERT_NE(loaded.find("libQt6Core"), std::string::npos);  // the log is there
    EXPECT_EQ(loaded.find("libcups"), std::string::npos);
}

// fontconfig's configuration (read as Qt's font database is destroyed, if
// nothing loaded it before) is read only by a run that draws text: the
// run with the PDF reads it, the run without reads none of it.
TEST_F(HandOffProcess, OnlyARunThatDrawsTextReadsTheFontConfiguration)
{
    writeSubject("s", "30");
    for (const bool pdf : {true, false}) {
        SCOPED_TRACE(pdf ? "PDF" : "no PDF");
        common::WriteFileAtomically(install + "/varenta.ini",
                                    std::string("[Setup]\r\ngraphic=OFF\r\n[Print]\r\nprinter=OFF\r\npdf=") +
                                        (pdf ? "ON" : "OFF") + "\r\n");
        handOffTo("s");
        const Result r = run(true, {{"FC_DEBUG", "1024"}, {"XDG_CACHE_HOME", tmp / "cache"}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(common::ReadFile(tmp / "out").find("Loading config file") != std::string::npos, pdf);
    }
}

// An unattended run that shows no window (no profile window: graphic
// "OFF") needs no display: with no platform named and a display that is not
// there it still scores, writes its PDF and ends with status 0.
TEST_F(HandOffProcess, AnUnattendedRunWithoutWindowsNeedsNoDisplay)
{
    writeSubject("s", "30");
    common::WriteFileAtomically(install + "/varenta.ini",
                                "[Setup]\r\ngraphic=OFF\r\n[Print]\r\nprinter=OFF\r\npdf=ON\r\n");
    handOffTo("s");
    const Result r = run(true, {{"QT_QPA_PLATFORM", ""},
                                {"DISPLAY", ":64999"},
                                {"WAYLAND_DISPLAY", ""},
                                {"XDG_CACHE_HOME", tmp / "cache"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(common::FileExists(data + "/s.ZSC"));
    EXPECT_TRUE(common::FileExists(data + "/s.pdf"));
}

TEST_F(HandOffProcess, AReportThatCannotBeWrittenEndsWithStatusOne)
{
    writeSubject("s", "30");
    fs::create_directory(data + "/s.RAW");  // the raw score file cannot be written
    handOffTo("s");
    const Result r = run();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_THAT(r.err, HasSubstr("s.RAW"));
    EXPECT_EQ(common::ReadFile(data + "/s.VRT"), FormatAnswerFile("MALE", std::vector<int>(70, 1)));
}

// Names that someone else placed in the working or the data directory:
// FIFOs, links and a huge sparse file. The run ends within the limit (no
// open waits on a FIFO, nothing is read whole), says which file and why,
// and writes nothing through a link; a link among the work files is
// removed and its target left alone.
TEST_F(HandOffProcess, PlacedFifosLinksAndHugeFilesNeitherHangNorAreFollowed)
{
    const std::string outside = tmp / "outside.txt";
    const auto sparse = [](const std::string& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 2LL << 30), 0);
        ::close(fd);
    };
    const auto fifo = [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
    const auto link = [&](const std::string& path) {
        ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0);
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int status;
        const char* message;  // part of standard error (UTF-8); "" for none
    } cases[] = {
        {"FIFO $$$", [&] { fifo(work + "/$$$"); }, 1, "$$$"},
        {"FIFO VR.$$$", [&] { fifo(work + "/VR.$$$"); }, 1, "VR.$$$"},
        {"link $$$ (removed, its target kept)", [&] { link(work + "/$$$"); }, 0, ""},
        {"link VR.$$$ (removed, its target kept)", [&] { link(work + "/VR.$$$"); }, 0, ""},
        {"link to a device as VR.$$$",
         [&] { ASSERT_EQ(::symlink("/dev/zero", (work + "/VR.$$$").c_str()), 0); }, 0, ""},
        {"link with a score file's name", [&] { link(work + "/.ZSC"); }, 0, ""},
        {"huge VR.$$$", [&] { sparse(work + "/VR.$$$"); }, 1, "ファイルが大きすぎます"},
        {"FIFO answer file", [&] { fifo(data + "/s.VRT"); }, 1, "s.VRT"},
        {"FIFO remarks file", [&] { fifo(data + "/s.REM"); }, 1, "s.REM"},
        {"hand-off file is a link",
         [&] {
             common::RemoveFile(handOffFile);
             WriteHandOffFile(outside, data + "/s", 1);
             ASSERT_EQ(::symlink(outside.c_str(), handOffFile.c_str()), 0);
         },
         1, "CARD.$$$"},
        {"huge sparse answer file", [&] { sparse(data + "/s.VRT"); }, 1, "ファイルが大きすぎます"},
        {"huge sparse remarks file", [&] { sparse(data + "/s.REM"); }, 1, "ディスク、パス名を確認してください。"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::remove_all(work);
        fs::create_directory(data);
        fs::create_directory(work);
        common::WriteFileAtomically(outside, "not the program's\r\n");
        writeSubject("s", "30");
        handOffTo("s");
        // The cases that place a subject's file put it in place of the real one.
        if (std::string(c.name).find("answer") != std::string::npos)
            common::RemoveFile(data + "/s.VRT");
        if (std::string(c.name).find("remarks") != std::string::npos)
            common::RemoveFile(data + "/s.REM");
        c.arrange();
        const std::string outsideBefore = common::ReadFile(outside);
        const Result r = run();
        EXPECT_EQ(r.status, c.status) << r.err;
        if (*c.message)
            EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(common::ReadFile(outside), outsideBefore);
        std::error_code ignored;
        const auto reportFile = fs::symlink_status(work + "/$$$", ignored);
        EXPECT_FALSE(fs::is_symlink(reportFile));
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(work + "/VR.$$$", ignored)));
    }
}

// Only "1" makes a run unattended: without a hand-off file it then ends at
// once; with any other value the main form waits for the examiner. Either
// way the process keeps subjects' records out of core files.
TEST_F(HandOffProcess, OnlyTheValueOneMeansUnattended)
{
    const struct {
        const char* value;
        bool unattended;
    } cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("VARENTA_UNATTENDED=") + c.value);
        const pid_t pid = testsupport::StartProgram(
            {install + "/varenta"}, work,
            {{"VARENTA_UNATTENDED", c.value}, {"QT_QPA_PLATFORM", "offscreen"}}, tmp / "out",
            tmp / "err");
        if (!c.unattended) {
            // Read until the program has set its limit (or the wait is over).
            const std::regex noCore("Max core file size +0 +0 .*\n");
            std::string limits;
            for (int i = 0; i < 100 && !std::regex_match(limits, noCore); ++i) {
                ::usleep(20000);
                limits = testsupport::CommandOutput("grep 'Max core file size' /proc/" +
                                                    std::to_string(pid) + "/limits 2>/dev/null");
            }
            EXPECT_TRUE(std::regex_match(limits, noCore)) << limits;
        }
        // Unattended it ends with 1 by itself; attended it is still waiting
        // when the guard ends it.
        EXPECT_EQ(testsupport::WaitForProgram(pid, c.unattended ? kTimeLimitS : 2),
                  c.unattended ? 1 : -1);
    }
}

}  // namespace
}  // namespace varenta

namespace varenta {
namespace {

// Printing problems of a hand-off run that still left the PDF stop no card
// batch: no box (an attended run would wait for it), the reason on
// standard error, status 4 (PDF only). A copy that was not made at all is a
// failure (1). The print service is one that is not there: nothing listens
// on the socket CUPS_SERVER names.
TEST_F(HandOffProcess, PrintingProblemsThatKeptThePdfEndWithStatusFourAndNoBox)
{
    const struct {
        const char* name;
        const char* print;  // [Print] section
        bool unattended;
        int status;
        const char* message;  // on standard error (UTF-8); "" none
        bool pdf;
    } cases[] = {
        {"attended, no default printer", "printer=\r\n", false, 4, "既定のプリンタがないため", true},
        {"attended, the named printer missing", "printer=nosuch\r\n", false, 4, "プリンタ「nosuch」がないため", true},
        {"unattended, no default printer", "printer=\r\n", true, 4, "既定のプリンタがないため", true},
        {"no print job asked for: the PDF is the copy", "printer=OFF\r\n", false, 0, "", true},
        {"no printer and no PDF: no copy at all", "printer=\r\npdf=OFF\r\n", true, 1, "既定のプリンタがないため",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        common::WriteFileAtomically(install + "/varenta.ini",
                                    std::string("[Setup]\r\ngraphic=OFF\r\nconnect=ON\r\n[Print]\r\n") + c.print);
        fs::remove_all(data);
        fs::create_directory(data);
        writeSubject("s", "30");
        handOffTo("s");
        const Result r = run(c.unattended, {{"CUPS_SERVER", tmp / "nobody-listens.sock"}});
        EXPECT_EQ(r.status, c.status) << r.err;
        if (*c.message)
            EXPECT_THAT(r.err, HasSubstr(c.message));
        else
            EXPECT_THAT(r.err, ::testing::Not(HasSubstr("印刷")));
        EXPECT_EQ(fs::exists(data + "/s.pdf"), c.pdf);
        EXPECT_TRUE(common::FileExists(data + "/s.ZSC"));
    }
}

}  // namespace
}  // namespace varenta
