/*
 * Checks DeleteAllFiles against real files in a temporary work directory. The six work files named
 * from a base path are emptied and then removed, and other files with the same base survive. Names
 * that did not exist leave nothing behind, and a file that cannot be emptied makes the call throw
 * with the files after it untouched. ReadOnlyFile makes such a file, using mode bits or, for the
 * superuser, the immutable flag.
 */
#include "varenta/report/forms/work_files.h"

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace varenta {
namespace {

using testsupport::WorkDir;

class DeleteAllFilesTest : public ::testing::Test {
protected:
    // The subject's files go in a subdirectory, so those named from the base path stay apart from
    // the two fixed names in the current directory.
    void SetUp() override { std::filesystem::create_directory(dir / "data"); }

    WorkDir dir;  // also the current directory: "$$$" and "VR.$$$" live here
    std::string base = dir / "data/TARO";
};

// .VRT and .REM share the base but are not work files, so they must come through unchanged.
TEST_F(DeleteAllFilesTest, RemovesAllSixAndNothingElse)
{
    for (const char* ending : {".RAW", ".ZSC", ".AIM", "_basic.bmp", ".VRT", ".REM"})
        common::WriteFileAtomically(base + ending, "content");
    common::WriteFileAtomically(dir / "$$$", "report");
    common::WriteFileAtomically(dir / "VR.$$$", "report");

    DeleteAllFiles(base);

    for (const char* ending : {".RAW", ".ZSC", ".AIM", "_basic.bmp"})
        EXPECT_FALSE(common::FileExists(base + ending)) << ending;
    EXPECT_FALSE(common::FileExists(dir / "$$$"));
    EXPECT_FALSE(common::FileExists(dir / "VR.$$$"));
    EXPECT_EQ(common::ReadFile(base + ".VRT"), "content");
    EXPECT_EQ(common::ReadFile(base + ".REM"), "content");
}

TEST_F(DeleteAllFilesTest, MissingFilesLeaveNothingBehind)
{
    // Whatever emptying does with names that did not exist, nothing may remain afterwards in
    // either directory.
    DeleteAllFiles(base);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "data"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"data"});
}

TEST_F(DeleteAllFilesTest, EmptyBasePathClearsTheCurrentDirectory)
{
    common::WriteFileAtomically(dir / "$$$", "earlier run");
    common::WriteFileAtomically(dir / "VR.$$$", "earlier run");
    // With an empty base the suffixes alone become names in the current directory, such as a file
    // called ".RAW".
    DeleteAllFiles("");
    for (const char* name : {"$$$", "VR.$$$", ".RAW", ".ZSC", ".AIM", "_basic.bmp"})
        EXPECT_FALSE(common::FileExists(dir / name)) << name;
}

// "$$$" (the fifth file) cannot be emptied: the four before it are emptied,
// "VR.$$$" after it is left as it was, and nothing is deleted.
TEST_F(DeleteAllFilesTest, FileThatCannotBeEmptiedStopsBeforeTheRest)
{
    for (const char* ending : {".RAW", ".ZSC", ".AIM", "_basic.bmp"})
        common::WriteFileAtomically(base + ending, "content");
    std::filesystem::create_directory(dir / "$$$");
    common::WriteFileAtomically(dir / "VR.$$$", "the report");

    EXPECT_THROW(DeleteAllFiles(base), common::IoError);

    // The throw leaves the first pass, so the delete pass never runs: the four files still exist,
    // only emptied.
    for (const char* ending : {".RAW", ".ZSC", ".AIM", "_basic.bmp"}) {
        EXPECT_TRUE(common::FileExists(base + ending)) << ending;
        EXPECT_EQ(common::ReadFile(base + ending), "") << ending;
    }
    EXPECT_EQ(common::ReadFile(dir / "VR.$$$"), "the report");
}

// Makes a file read-only for the test's lifetime. The superuser ignores
// permissions, so there the file is also marked immutable where the file
// system allows it; Holds() tells whether writing is really refused.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::string path) : path_(std::move(path))
    {
        // Only owner read remains, so writes are refused to anyone but the superuser.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_read);
        if (::geteuid() != 0) {
            holds_ = true;
            return;
        }
        int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        // Setting FS_IMMUTABLE_FL fails where the file system lacks the flag or the process lacks
        // the capability; holds_ then stays false and the test skips.
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            immutable_ = holds_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    ~ReadOnlyFile()
    {
        // The flag is cleared before the mode is restored, because an immutable file refuses both
        // mode changes and deletion.
        if (immutable_) {
            int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
        std::error_code ignored;
        // The error-code overload keeps the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    }
    bool Holds() const { return holds_; }

private:
    std::string path_;
    bool holds_ = false;
    bool immutable_ = false;
};

TEST_F(DeleteAllFilesTest, ReadOnlyFileStopsBeforeTheRest)
{
    common::WriteFileAtomically(base + ".RAW", "raw");
    common::WriteFileAtomically(base + ".ZSC", "zsc");
    // Applied only after writing, since the content has to be there before writes are refused.
    ReadOnlyFile readOnly(base + ".ZSC");
    if (!readOnly.Holds())
        GTEST_SKIP() << "cannot make a file read-only for this user here";

    EXPECT_THROW(DeleteAllFiles(base), common::IoError);

    // .RAW comes before .ZSC, so it was emptied; .AIM comes after it, so it was never reached and
    // does not exist.
    EXPECT_EQ(common::ReadFile(base + ".RAW"), "");
    EXPECT_EQ(common::ReadFile(base + ".ZSC"), "zsc");
    EXPECT_FALSE(common::FileExists(base + ".AIM"));
}

}  // namespace
}  // namespace varenta
