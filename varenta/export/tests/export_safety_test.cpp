// varenta-export never destroys what it reads or what it replaces: the real
// program on subject files in temporary directories.
#include "varenta/export/tests/csv_reader.h"
#include "varenta/export/tests/export_program.h"

#include "common/testing/child_process.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varenta::table {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ParseCsv;
using testing::Record;

using testing::CopySubject;
using testing::Export;
using testing::kFixtures;
using testing::Result;
using testing::Write;

// Every entry under root (links as links) with its bytes and mode: what a
// run must leave exactly as it was.
std::map<std::string, std::string> Snapshot(const std::string& root)
{
    // Keys are paths relative to root, so copies of one tree in different temporary directories
    // compare equal. Each value is the mode number, a colon, then a link's target or a regular
    // file's bytes, so a changed mode, target or content, an added staged file or a removed file
    // each makes two snapshots differ.
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string rel = fs::relative(it->path(), root).string();
        // lstat describes a link itself, so a link that a run replaced with a regular file changes
        // the mode part.
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        std::string what = std::to_string(st.st_mode) + ":";
        if (S_ISLNK(st.st_mode))
            what += fs::read_symlink(it->path()).string();
        else if (S_ISREG(st.st_mode))
            what += common::ReadFile(it->path().string());
        files[rel] = what;
    }
    return files;
}

// A working directory with subjects 101 and 102 in data/ and a table of
// an earlier run, old.csv.
class ExportSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The subject files are copies in a fresh temporary directory, so a test may rewrite or
        // add subjects in data/ without touching the fixtures.
        fs::create_directory(dir / "data");
        CopySubject("101", dir / "data", "101");
        CopySubject("102", dir / "data", "102");
        Write(dir / "old.csv", "old table\r\n");
    }
    testsupport::TempDir dir;
};

TEST_F(ExportSafety, RefusedRunsChangeNoFile)
{
    // One refused invocation: an optional setup of the copied directory, the arguments, the exit
    // status expected (2 where the output names are refused, 1 where something fails while
    // running) and a text its standard error must hold.
    struct Case {
        const char* name;
        std::function<void(const testsupport::TempDir&)> prepare;
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"table over an answer file", {}, {"-o", "data/101.VRT", "data"}, 2, "被験者"},
        {"statistics over a remarks file", {}, {"-o", "old.csv", "--stats", "data/102.REM", "data"}, 2, "被験者"},
        {"items over a subject's score file", {}, {"-o", "old.csv", "--items", "data/101.RAW", "data"}, 2, "被験者"},
        {"answer file named by its path", {}, {"-o", "data/../data/101.VRT", "data/101.VRT"}, 2, "被験者"},
        {"answer file through a link",
         [](const testsupport::TempDir& d) { fs::create_symlink("data/101.REM", d / "t.csv"); },
         {"-o", "t.csv", "data"}, 2, "被験者"},
        {"answer file under a second name",
         [](const testsupport::TempDir& d) { fs::create_hard_link(d / "data/102.VRT", d / "h.csv"); },
         {"-o", "h.csv", "data"}, 2, "被験者"},
        {"a new answer file's name", {}, {"-o", "new.VRT", "data"}, 2, "解答ファイルか備考ファイル"},
        {"table and statistics one file", {}, {"-o", "old.csv", "--stats", "old.csv", "data"}, 2, "同じファイル"},
        {"one file in two spellings", {}, {"-o", "old.csv", "--items", "./data/../old.csv", "data"}, 2, "同じファイル"},
        {"one file through a link",
         [](const testsupport::TempDir& d) { fs::create_symlink("old.csv", d / "l.csv"); },
         {"-o", "l.csv", "--stats", "old.csv", "data"}, 2, "同じファイル"},
        {"a missing input", {}, {"-o", "old.csv", "data", "dtaa"}, 1, "dtaa"},
        {"an input directory without subjects",
         [](const testsupport::TempDir& d) { fs::create_directory(d / "empty"); },
         {"-o", "old.csv", "data", "empty/"}, 1, "被験者がいません"},
        {"a read-only old table",
         [](const testsupport::TempDir& d) { fs::permissions(d / "old.csv", fs::perms::owner_read); },
         {"-o", "old.csv", "data"}, 1, "old.csv"},
        {"statistics into a missing directory", {}, {"-o", "old.csv", "--stats", "no/s.csv", "data"}, 1, "no/s.csv"},
    };
    // Each case runs in its own copy of dir, so the links, hard links and permission changes made
    // by one case never reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir work;
        fs::copy(dir.path(), work.path(), fs::copy_options::recursive);
        if (c.prepare)
            c.prepare(work);
        // Taken after prepare, so the link or hard link a case adds is part of what must stay
        // unchanged.
        const auto before = Snapshot(work.path());
        const Result r = Export(work.path(), c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        // Beside its own message, every refusal must also carry this same closing phrase.
        EXPECT_THAT(r.err, HasSubstr("元のまま"));
        EXPECT_EQ(Snapshot(work.path()), before);
    }
}

TEST_F(ExportSafety, ADirectoryInAnySpellingIsReadOnce)
{
    // One directory and files in it, spelled seven ways: relative, with a trailing slash, with a
    // dot prefix, absolute, with a doubled slash, a file with its extension and one without.
    const Result r = Export(dir.path(), {"-o", "-", "--encoding", "utf-8", "data", "data/",
                                         "./data", dir / "data", "data//", "data/101.VRT",
                                         "./data/102"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<Record> table = ParseCsv(r.out);
    // Header plus one row per subject: 3 means neither subject appeared twice.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1][0], "101");
    EXPECT_EQ(table[2][0], "102");
}

TEST_F(ExportSafety, AnEmptyOrHeadlessAnswerFileIsAMalformedSubject)
{
    // zero has an empty answer file and nosex one whose first line is blank; both remarks files
    // are valid, so only the answer files are at fault.
    Write(dir / "data/zero.VRT", "");
    Write(dir / "data/zero.REM", "Zero\r\n30\r\n");
    Write(dir / "data/nosex.VRT", "\r\n   1   1\r\n");
    Write(dir / "data/nosex.REM", "No Sex\r\n30\r\n");
    const Result r = Export(dir.path(), {"-o", "t.csv", "--encoding", "utf-8", "data"});
    // Status 1 with both subjects named, yet the table is still written with the good ones.
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("data/zero"));
    EXPECT_THAT(r.err, HasSubstr("data/nosex"));
    EXPECT_THAT(r.err, HasSubstr("性別がありません"));
    const std::vector<Record> table = ParseCsv(common::ReadFile(dir / "t.csv"));
    ASSERT_EQ(table.size(), 3u);  // 101 and 102 only
}

// A text a spreadsheet would run as a formula is written as text; numbers
// (negative answers among them) stay numbers.
TEST_F(ExportSafety, CsvTextsThatLookLikeFormulasAreGuarded)
{
    // 101's first remarks line, its name, becomes a formula; 102's answer file now starts with a
    // sex line beginning with @, followed by a line of 70 × 4 blanks.
    Write(dir / "data/101.REM", "=HYPERLINK(\"http://x\",\"y\")\r\n30\r\n");
    Write(dir / "data/102.VRT", "@SUM(1)\r\n" + std::string(70 * 4, ' ') + "\r\n");
    // File names starting with + and -, so the file column is guarded too; these copies come from
    // the fixtures and keep 102's original answers.
    CopySubject("102", dir / "data", "+1");
    CopySubject("102", dir / "data", "-2");
    const Result r = Export(dir.path(), {"-o", "t.csv", "--encoding", "utf-8", "data"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<Record> table = ParseCsv(common::ReadFile(dir / "t.csv"));
    ASSERT_EQ(table.size(), 5u);
    // Keyed by the file field as written, so the guarded names are looked up with their
    // apostrophe.
    std::map<std::string, Record> byFile;
    for (std::size_t i = 1; i < table.size(); ++i)
        byFile[table[i][0]] = table[i];
    ASSERT_EQ(byFile.count("'+1"), 1u);
    ASSERT_EQ(byFile.count("'-2"), 1u);
    EXPECT_EQ(byFile["101"][1], "'=HYPERLINK(\"http://x\",\"y\")");
    EXPECT_EQ(byFile["102"][2], "'@SUM(1)");
    // Column 23 is i1: a negative answer starts with - yet gets no apostrophe, because numbers
    // bypass the guard.
    EXPECT_EQ(byFile["'-2"][23], "-1");  // item 1 of subject 102 is "no"

    // The workbook holds the texts as strings, unchanged.
    const Result x = Export(dir.path(), {"-o", "t.xlsx", "data"});
    EXPECT_EQ(x.status, 0) << x.err;
    // The workbook marks each cell's type itself, so the text keeps its leading = with no
    // apostrophe.
    const std::string sheet =
        testsupport::CommandOutput("unzip -p '" + (dir / "t.xlsx") + "' xl/worksheets/sheet1.xml");
    EXPECT_THAT(sheet, HasSubstr("<t>=HYPERLINK(\"http://x\",\"y\")</t>"));
}

TEST_F(ExportSafety, ALinkedOutputStaysALinkAndKeepsItsMode)
{
    fs::create_directory(dir / "tables");
    // A mode other than the 0600 of a fresh output, so keeping it is visible.
    Write(dir / "tables/real.csv", "old\r\n");
    ::chmod((dir / "tables/real.csv").c_str(), 0640);
    fs::create_symlink("tables/real.csv", dir / "t.csv");
    for (const char* output : {"t.csv", "t.xlsx"}) {
        SCOPED_TRACE(output);
        // The workbook's link is made only on the second pass, so the first pass sees no t.xlsx at
        // all.
        if (std::string(output) == "t.xlsx") {
            Write(dir / "tables/real.xlsx", "old\r\n");
            ::chmod((dir / "tables/real.xlsx").c_str(), 0640);
            fs::create_symlink("tables/real.xlsx", dir / "t.xlsx");
        }
        const Result r = Export(dir.path(), {"-o", output, "data"});
        EXPECT_EQ(r.status, 0) << r.err;
        // The output name must still be a link, the file it points to must hold the new table, and
        // that file must keep mode 0640.
        EXPECT_TRUE(fs::is_symlink(dir / output));
        const std::string real = dir / ("tables/real" + fs::path(output).extension().string());
        EXPECT_NE(common::ReadFile(real), "old\r\n");
        struct stat st {};
        ::stat(real.c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
    // An output that did not exist before is created with owner read and write only.
    const Result fresh = Export(dir.path(), {"-o", "fresh.csv", "data"});
    struct stat st {};
    ::stat((dir / "fresh.csv").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // names of subjects: the owner's alone
}

// A second export waits while another holds the output directory.
TEST_F(ExportSafety, TwoExportsToOneDirectoryTakeTurns)
{
    // The test holds the exclusive flock on the working directory itself, which the export is
    // expected to wait for.
    const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    testsupport::TempDir logs;
    const pid_t pid = testsupport::StartProgram(
        {VARENTA_EXPORT_PROGRAM, "-o", "old.csv", "data"}, dir.path(), {}, logs / "out", logs / "err");
    auto told = [&] { return fs::exists(logs / "err") ? common::ReadFile(logs / "err") : ""; };
    // Polls standard error every 10 ms for at most 5 s, until the export has written anything.
    for (int i = 0; i < 500 && told().empty(); ++i)
        ::usleep(10000);
    EXPECT_THAT(told(), HasSubstr("待ちます"));
    // While the lock is held, the old table must still be there byte for byte.
    EXPECT_EQ(common::ReadFile(dir / "old.csv"), "old table\r\n");
    ::close(held);
    // Releasing the lock lets the waiting export finish with 0 and replace the table.
    EXPECT_EQ(testsupport::WaitForProgram(pid, 60), 0);
    EXPECT_NE(common::ReadFile(dir / "old.csv"), "old table\r\n");
}

// Many subjects, so that a signal finds the export at work.
void MakeSubjects(const std::string& dir, int count)
{
    // Each subject is a copy of fixture 101 named by a six-digit number from 100000, so the
    // subjects sort in the order they are made.
    fs::create_directory(dir);
    const std::string answers = common::ReadFile(kFixtures + "/101.VRT");
    const std::string remarks = common::ReadFile(kFixtures + "/101.REM");
    for (int i = 0; i < count; ++i) {
        const std::string base = dir + "/" + std::to_string(100000 + i);
        Write(base + ".VRT", answers);
        Write(base + ".REM", remarks);
    }
}

TEST_F(ExportSafety, AnEndingSignalLeavesTheOldOutputsAndNoStagedFile)
{
    MakeSubjects(dir / "many", 6000);
    // Sorted first and left out with a message: once the message is there,
    // the outputs are staged and the rest of the subjects are being read.
    Write(dir / "many/000000.VRT", "");
    // Both files are valid remarks and an empty answer file, so 000000 is reported as malformed
    // and not exported.
    Write(dir / "many/000000.REM", "Nobody\r\n30\r\n");
    // Both signals against both formats; old.xlsx is rewritten and the snapshot taken right before
    // each start, so the state at start is what the signal must leave.
    for (int signal : {SIGTERM, SIGINT}) {
        for (const char* output : {"old.csv", "old.xlsx"}) {
            SCOPED_TRACE(std::string(output) + " " + std::to_string(signal));
            Write(dir / "old.xlsx", "old workbook");
            const auto before = Snapshot(dir.path());
            testsupport::TempDir logs;
            const pid_t pid = testsupport::StartProgram(
                {VARENTA_EXPORT_PROGRAM, "-o", output, "--stats", "s.csv", "many"}, dir.path(), {},
                logs / "out", logs / "err");
            auto told = [&] {
                return fs::exists(logs / "err") ? common::ReadFile(logs / "err") : "";
            };
            // Waits 1 ms at a time, for at most 5 s, until standard error names 000000, then sends
            // the signal.
            for (int i = 0; i < 5000 && told().find("000000") == std::string::npos; ++i)
                ::usleep(1000);
            ::kill(pid, signal);
            // 128 plus the signal number: 143 for SIGTERM (15), 130 for SIGINT (2).
            EXPECT_EQ(testsupport::WaitForProgram(pid, 60), 128 + signal);
            EXPECT_THAT(common::ReadFile(logs / "err"), HasSubstr("中断"));
            // Equal snapshots mean the old outputs are unchanged and no staged file and no s.csv
            // were left.
            EXPECT_EQ(Snapshot(dir.path()), before);
        }
    }
}

constexpr int kSkipped = 77;

// The export inside a private mount namespace whose out/ is a tmpfs of
// `size`, so that the disk fills while the table is written. Returns the
// export's status, or kSkipped where no tmpfs can be mounted.
int ExportOnSmallDisk(const std::string& cwd, const char* size, std::vector<std::string> args,
                      const std::string& errPath, const std::function<void()>& prepare,
                      const std::function<bool()>& check)
{
    const pid_t pid = ::fork();
    // In the child: a new mount namespace, / made recursively private so the tmpfs mount does not
    // propagate back to the test's namespace, then a tmpfs of the given size over cwd/out; if any
    // step fails the child exits with kSkipped.
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", (cwd + "/out").c_str(), "tmpfs", 0, size) != 0)
            ::_exit(kSkipped);
        // prepare runs after the mount, so the old outputs it writes live on the tmpfs and take
        // part of its space.
        prepare();
        args.insert(args.begin(), VARENTA_EXPORT_PROGRAM);
        const int status = testsupport::WaitForProgram(
            testsupport::StartProgram(args, cwd, {}, "/dev/null", errPath), 60);
        // check runs before umount, since the tmpfs and all on it vanish with the unmount; _exit
        // then ends the forked copy without the test process's static destructors or stdio
        // flushing, and a failed check adds 100, e.g. status 1 becomes 101.
        const bool ok = check();
        ::umount((cwd + "/out").c_str());
        ::_exit(ok ? status : 100 + status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ExportSafety, AFullDiskStopsTheExportWithOneMessageAndNothingChanged)
{
    // Enough subjects that the table outgrows the 64k tmpfs while it is written.
    MakeSubjects(dir / "many", 800);
    fs::create_directory(dir / "out");
    testsupport::TempDir logs;
    // Standard error goes to logs, outside out/, so the messages take no space on the small disk
    // and survive the unmount.
    const std::string err = logs / "err";
    for (const char* output : {"out/t.csv", "out/t.xlsx"}) {
        SCOPED_TRACE(output);
        const int status = ExportOnSmallDisk(
            dir.path(), "size=64k", {"-o", output, "--stats", "out/s.csv", "many"}, err,
            [&] {
                Write(dir / "out/t.csv", "old table\r\n");
                Write(dir / "out/t.xlsx", "old workbook");
                Write(dir / "out/s.csv", "old statistics\r\n");
            },
            [&] {
                // out/ must hold exactly the three old files with their old bytes: no staged file
                // beside them and no output replaced.
                std::vector<std::string> names;
                for (const auto& e : fs::directory_iterator(dir / "out"))
                    names.push_back(e.path().filename().string());
                std::sort(names.begin(), names.end());
                return names == std::vector<std::string>{"s.csv", "t.csv", "t.xlsx"} &&
                       common::ReadFile(dir / "out/t.csv") == "old table\r\n" &&
                       common::ReadFile(dir / "out/t.xlsx") == "old workbook" &&
                       common::ReadFile(dir / "out/s.csv") == "old statistics\r\n";
            });
        if (status == kSkipped)
            GTEST_SKIP() << "no private tmpfs can be mounted here";
        // 1 is the export's own failure; 101 would mean the export gave 1 but check failed.
        EXPECT_EQ(status, 1) << "(100 + status: an output changed or a staged file left)";
        const std::string messages = common::ReadFile(err);
        EXPECT_THAT(messages, HasSubstr("書き出しを中止しました。出力ファイルは元のままです。"));
        EXPECT_THAT(messages, Not(HasSubstr("被験者")));  // no subject is blamed
        // At most three newline-ended lines, so a full disk is reported as a short message and not
        // repeated.
        EXPECT_LE(std::count(messages.begin(), messages.end(), '\n'), 3) << messages;
    }
}

}  // namespace
}  // namespace varenta::table
