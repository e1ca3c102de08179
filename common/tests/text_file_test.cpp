/*
 * Checks the text-file helpers: line splitting, atomic replacement, the OutputFile stream, the
 * modes given to existing work files, path parts, and the refusal of FIFOs and symbolic links. The
 * fixture gives each test a fresh temporary directory, held as a string. Failure cases expect
 * IoError, and where a file already existed they check that its content or mode survives.
 */
#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/testing/full_disk.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class TextFile : public ::testing::Test {
protected:
    testsupport::TempDir tempDir;
    std::string dir = tempDir.path();
};

TEST_F(TextFile, SplitLinesHandlesCrLfBareLfBareCrAndAMissingLastBreak)
{
    using V = std::vector<std::string>;
    // CR LF, a bare LF and a bare CR each end one line. A final break adds no empty line, so
    // "\r\n\r\n" gives two empty lines, not three.
    EXPECT_EQ(common::SplitLines(""), V{});
    EXPECT_EQ(common::SplitLines("a\r\nb\r\n"), (V{"a", "b"}));
    EXPECT_EQ(common::SplitLines("a\nb"), (V{"a", "b"}));
    EXPECT_EQ(common::SplitLines("a\rb\r"), (V{"a", "b"}));
    EXPECT_EQ(common::SplitLines("\r\n\r\n"), (V{"", ""}));
    EXPECT_EQ(common::SplitLines("a\r\rb\n\nc"), (V{"a", "", "b", "", "c"}));
    // FirstLine stops at the first CR, so "MALE\r   1" gives "MALE".
    EXPECT_EQ(common::FirstLine("MALE\r   1"), "MALE");
    EXPECT_EQ(common::FirstLine(""), "");
}

TEST_F(TextFile, AtomicWriteReplacesAndLeavesNoTemporaryFile)
{
    const std::string path = dir + "/f.txt";
    common::WriteFileAtomically(path, "old\r\n");
    common::WriteFileAtomically(path, "new\r\n");
    EXPECT_EQ(common::ReadFile(path), "new\r\n");
    // Only f.txt may remain, which shows neither write left a temporary entry beside it.
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(TextFile, FailedAtomicWriteKeepsTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores directory permissions";
    const std::string path = dir + "/f.txt";
    common::WriteFileAtomically(path, "kept\r\n");
    // Mode 0555 lets no entry be created or renamed in the directory. The replacement must then
    // throw, and the old content must still read back.
    chmod(dir.c_str(), 0555);
    EXPECT_THROW(common::WriteFileAtomically(path, "lost"), common::IoError);
    EXPECT_EQ(common::ReadFile(path), "kept\r\n");
}

TEST_F(TextFile, WriteToAFullDiskIsReported)
{
    // Running out of space may only show once buffered data is written, so Write and Close share
    // one block and an IoError from either one passes.
    testsupport::FullDisk full(4096);
    common::OutputFile out;
    out.Open(dir + "/full.txt");
    EXPECT_THROW(
        {
            out.Write(std::string(100000, 'x'));
            out.Close();
        },
        common::IoError);
}

TEST_F(TextFile, OutputFileWritesCrLfLinesAndReportsAMissingDirectory)
{
    common::OutputFile out;
    out.Open(dir + "/r.txt");
    out.Write("a");
    // WriteLine with no argument only ends the line, so "a" becomes "a\r\n", followed by "b\r\n".
    out.WriteLine();
    out.WriteLine("b");
    out.Close();
    EXPECT_EQ(common::ReadFile(dir + "/r.txt"), "a\r\nb\r\n");
    // After the failed Open, the object holds no open stream, so Write throws IoError as well.
    EXPECT_THROW(out.Open(dir + "/missing/r.txt"), common::IoError);
    EXPECT_THROW(out.Write("x"), common::IoError);  // closed stream
}

// A work file of a subject's data that existed readable by all (the
// report work file in a shared directory) is not left so; a settings-like
// file and a device keep their mode.
TEST_F(TextFile, AnExistingFileOpenedForASubjectsDataLosesTheOthersBits)
{
    // kOwnerOnly clears only the bits for others: 0644 becomes 0640 and 0666 becomes 0660, with
    // group bits kept, and 0600 stays as it is. kShared leaves 0644 untouched.
    struct Case {
        const char* name;
        bool outputFile;  // OutputFile::Open, else CreateEmptyFile
        common::NewFileAccess access;
        mode_t before, after;
    } cases[] = {
        {"report work file", true, common::NewFileAccess::kOwnerOnly, 0644, 0640},
        {"empty answer file", false, common::NewFileAccess::kOwnerOnly, 0666, 0660},
        {"private already", true, common::NewFileAccess::kOwnerOnly, 0600, 0600},
        {"shared file", true, common::NewFileAccess::kShared, 0644, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/$$$";
        // The file is written first, and chmod then sets the exact starting mode for the case.
        common::WriteFileAtomically(path, "old\r\n", common::NewFileAccess::kShared);
        ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        if (c.outputFile) {
            common::OutputFile out;
            out.Open(path, c.access);
            out.WriteLine("new");
            out.Close();
        } else {
            common::CreateEmptyFile(path, c.access);
        }
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The 07777 mask also keeps the setuid, setgid and sticky bits, so any change to them is
        // caught.
        EXPECT_EQ(st.st_mode & 07777, c.after);
    }
    // A device is no file to write a subject's data to: refused, its mode
    // untouched.
    struct stat device {};
    ASSERT_EQ(::stat("/dev/null", &device), 0);
    // A character device must be refused, and its whole st_mode, type bits included, must match
    // the mode read before the call.
    EXPECT_THROW(common::CreateEmptyFile("/dev/null"), common::IoError);
    struct stat after {};
    ASSERT_EQ(::stat("/dev/null", &after), 0);
    EXPECT_EQ(after.st_mode, device.st_mode);
}

TEST_F(TextFile, PathParts)
{
    // DirectoryOf keeps "/" for a file directly under the root, and returns an empty string for a
    // name with no slash.
    EXPECT_EQ(common::DirectoryOf("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(common::DirectoryOf("/c.txt"), "/");
    EXPECT_EQ(common::DirectoryOf("c.txt"), "");
    EXPECT_EQ(common::FileNameOf("/a/b/c.txt"), "c.txt");

    // JoinPath adds a slash only when the directory is non-empty and does not already end in one,
    // so "/" gives "/101".
    struct Case {
        const char* name;
        const char* directory;
        const char* expected;
    } cases[] = {
        {"no directory", "", "101"},
        {"plain directory", "/data/subjects", "/data/subjects/101"},
        {"directory ending in a slash", "/data/subjects/", "/data/subjects/101"},
        {"root", "/", "/101"},
        {"relative", "subjects", "subjects/101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(common::JoinPath(c.directory, "101"), c.expected);
    }
}

}  // namespace

namespace {

// A name that someone else placed in the working directory: a FIFO is
// refused at once (no wait for a reader), a link is neither followed nor
// its target emptied, and a hand-off-like file is not replaced through a
// link.
TEST_F(TextFile, WorkFilesRefuseFifosAndLinksWithoutWaiting)
{
    const std::string target = dir + "/target";
    common::WriteFileAtomically(target, "kept\r\n");
    const std::string link = dir + "/link";
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string path;
        int error;
    };
    // Each case must throw IoError carrying the path it was given and the errno. After each one,
    // the target's content and the link itself are checked, so a refusal must touch neither of
    // them.
    const Case cases[] = {
        {"empty a fifo", [&] { common::CreateEmptyFile(fifo); }, fifo, EINVAL},
        {"empty a link", [&] { common::CreateEmptyFile(link); }, link, ELOOP},
        {"open a fifo", [&] { common::OutputFile out; out.Open(fifo); }, fifo, EINVAL},
        {"open a link", [&] { common::OutputFile out; out.Open(link); }, link, ELOOP},
        {"read a fifo", [&] { common::ReadFile(fifo); }, fifo, EINVAL},
        {"replace a link that is refused",
         [&] {
             // kRefuse makes the atomic replacement refuse the link, even though the default
             // arguments follow it, as shown below.
             common::WriteFileAtomically(link, "new\r\n", common::NewFileAccess::kOwnerOnly,
                                         common::LinkRule::kRefuse);
         },
         link, ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.act();
            ADD_FAILURE() << "not refused";
        } catch (const common::IoError& failure) {
            EXPECT_EQ(failure.path(), c.path);
            EXPECT_EQ(failure.error(), c.error);
        }
        EXPECT_EQ(common::ReadFile(target), "kept\r\n");
        EXPECT_TRUE(fs::is_symlink(link));
    }
    // A link that a replacement follows (a subject's file) still works.
    common::WriteFileAtomically(link, "new\r\n");
    EXPECT_EQ(common::ReadFile(target), "new\r\n");
}

}  // namespace
