/*
 * Tests WriteFileAtomically, WriteFilesAtomically and StagedFile under both staging methods. They
 * cover the mode a new or replaced file gets, errors that name the given path, writes through
 * symbolic links and long names. They also check that killed writers or a full file system leave
 * every old file whole with no hidden file behind. Cases that need another user or a private mount
 * run in a forked child, which reports through its exit status and returns kSkipped when the
 * system refuses the setup.
 */
#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// This is the exit status a child returns when its setup is not allowed here; the parent turns it
// into GTEST_SKIP.
constexpr int kSkipped = 77;
// The user and group id the child switches to, so that it writes as an ordinary user.
constexpr uid_t kNobody = 65534;

// Runs body in a forked child and returns its exit status (or 128 + signal).
// A failure inside the child is printed there and shows as a non-zero status.
int RunInChild(const std::function<int()>& body)
{
    // Stdio is flushed first so that text still buffered is not written a second time by the
    // child.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        // The status stays 3 when body throws, so an exception shows as a failure.
        int status = 3;
        try {
            status = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
        }
        // _exit skips destructors and atexit handlers, so the child's own output is flushed here
        // by hand.
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives 128 plus the signal, for example 137 for SIGKILL.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // The names are sorted so that listings compare equal whatever the directory order.
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Only the permission bits are kept, setuid, setgid and sticky included; a path that cannot be
    // stat'ed gives 0.
    return st.st_mode & 07777;
}

// Every case runs with the unnamed hidden file and with the named one that
// file systems without O_TMPFILE get.
class AtomicFile : public ::testing::TestWithParam<common::StagingMethod> {
protected:
    // Each case selects its method before running, and TearDown puts back kUnnamed so that other
    // suites see the usual method.
    void SetUp() override { common::SetStagingMethod(GetParam()); }
    void TearDown() override { common::SetStagingMethod(common::StagingMethod::kUnnamed); }
    testsupport::TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(Staging, AtomicFile,
                         ::testing::Values(common::StagingMethod::kUnnamed,
                                           common::StagingMethod::kNamed),
                         [](const auto& info) {
                             // Suffixes the test names with Unnamed or Named.
                             return info.param == common::StagingMethod::kUnnamed ? "Unnamed"
                                                                                  : "Named";
                         });

TEST_P(AtomicFile, NewFileIsPrivateOrSharedAndAReplacedFileKeepsItsMode)
{
    const std::string subject = dir / "s.VRT";
    // With the default access, a new subject file is owner-only, 0600.
    common::WriteFileAtomically(subject, "a\r\n");
    EXPECT_EQ(ModeOf(subject), 0600u);

    // A fixed umask of 022 makes kShared's result predictable as 0644; the old mask is restored
    // right after.
    const mode_t mask = ::umask(022);
    const std::string ini = dir / "v.ini";
    common::WriteFileAtomically(ini, "a\r\n", common::NewFileAccess::kShared);
    ::umask(mask);
    EXPECT_EQ(ModeOf(ini), 0644u);

    ::chmod(subject.c_str(), 0640);
    // Only root can give the file group 4321, which the replacement must keep just as it keeps
    // mode 0640.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(subject.c_str(), static_cast<uid_t>(-1), 4321), 0);
    }
    common::WriteFileAtomically(subject, "b\r\n");
    EXPECT_EQ(common::ReadFile(subject), "b\r\n");
    EXPECT_EQ(ModeOf(subject), 0640u);
    if (::geteuid() == 0) {
        struct stat st {};
        ::stat(subject.c_str(), &st);
        EXPECT_EQ(st.st_gid, 4321u);
    }
    // No hidden staging file is left beside the two targets.
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"s.VRT", "v.ini"}));
}

// A shared data directory: whatever an old file or a link's target allowed,
// a file written with a subject's data is not left readable by others; the
// owner's and the group's bits stay. Settings keep their mode.
TEST_P(AtomicFile, ASubjectFileLosesTheOthersBitsOfTheFileItReplaces)
{
    // Each row gives the mode before, whether the write goes through a link, the access asked for,
    // and the mode expected on the real file. For example, 0666 with kOwnerOnly loses the others'
    // bits and ends as 0660.
    struct Case {
        const char* name;
        mode_t before;
        bool throughLink;
        common::NewFileAccess access;
        mode_t after;
    } cases[] = {
        {"readable by all", 0644, false, common::NewFileAccess::kOwnerOnly, 0640},
        {"writable by all", 0666, false, common::NewFileAccess::kOwnerOnly, 0660},
        {"a link to a file readable by all", 0604, true, common::NewFileAccess::kOwnerOnly, 0600},
        {"already private", 0600, false, common::NewFileAccess::kOwnerOnly, 0600},
        {"a settings file", 0644, false, common::NewFileAccess::kShared, 0644},
    };
    // Numbers each case's files so that the cases do not share a target.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string real = dir / ("real" + std::to_string(++n));
        common::WriteFileAtomically(real, "old\r\n");
        ASSERT_EQ(::chmod(real.c_str(), c.before), 0);
        std::string path = real;
        if (c.throughLink) {
            path = dir / ("link" + std::to_string(n) + ".REM");
            fs::create_symlink(real, path);
        }
        common::WriteFileAtomically(path, "new\r\n", c.access);
        EXPECT_EQ(common::ReadFile(real), "new\r\n");
        EXPECT_EQ(ModeOf(real), c.after);
        // The link itself is never replaced by a regular file.
        EXPECT_EQ(fs::is_symlink(path), c.throughLink);
    }
}

TEST_P(AtomicFile, RefusesWhatItMustNotReplaceAndNamesTheGivenPath)
{
    const std::string readOnly = dir / "ro.REM";
    common::WriteFileAtomically(readOnly, "kept\r\n");
    ::chmod(readOnly.c_str(), 0444);
    fs::create_directory(dir / "sub.VRT");
    ASSERT_EQ(::mkfifo((dir / "pipe.VRT").c_str(), 0600), 0);
    struct Case {
        std::string path;
        int error;
    };
    // Each path must fail with the given errno and with an IoError naming the path as given. The
    // read-only file, the folder and the pipe must stay as they were.
    const Case cases[] = {
        {readOnly, EACCES},  // read-only, even for root
        {dir / "sub.VRT", EISDIR},
        {dir / "pipe.VRT", EINVAL},  // opened without waiting for a writer, and left a pipe
        {dir / "missing/x.VRT", ENOENT},
        {dir / std::string(256, 'n'), ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        try {
            common::WriteFileAtomically(c.path, "new\r\n");
            ADD_FAILURE() << c.path << " was written";
        } catch (const common::IoError& e) {
            EXPECT_EQ(e.path(), c.path);
            EXPECT_EQ(e.error(), c.error) << c.path;
        }
    }
    EXPECT_EQ(common::ReadFile(readOnly), "kept\r\n");
    EXPECT_EQ(ModeOf(readOnly), 0444u);
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.VRT"));
    // No hidden file was left by any of the refused writes.
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"pipe.VRT", "ro.REM", "sub.VRT"}));
}

TEST_P(AtomicFile, RefusesAFileTheUserMayNotWrite)
{
    // Another user's file, writable only by its owner, in a directory open
    // to all: rename could replace it, but it is not the user's to replace.
    const std::string path = dir / "other.VRT";
    // The file is made 0644 and the folder 0777, so only the file's own permission can stop the
    // write.
    common::WriteFileAtomically(path, "theirs\r\n");
    ::chmod(path.c_str(), 0644);
    ::chmod(dir.path().c_str(), 0777);
    if (::geteuid() == 0) {
        // Root owns the file; the writer is an ordinary user.
        int status = RunInChild([&] {
            // Groups, gid and uid are dropped in that order; any failure means the drop is not
            // possible here and the test is skipped.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                return kSkipped;
            try {
                common::WriteFileAtomically(path, "mine\r\n");
            } catch (const common::IoError& e) {
                // 0 means refused with EACCES, 1 means refused with another error, and 2 means
                // written.
                return e.error() == EACCES ? 0 : 1;
            }
            return 2;
        });
        if (status == kSkipped)
            GTEST_SKIP() << "cannot become an ordinary user";
        EXPECT_EQ(status, 0);
    } else {
        // An ordinary user cannot give a file away; the owner bits stand in.
        ::chmod(path.c_str(), 0544);
        // Mode 0544 takes away the owner's write bit, which must refuse the write just as another
        // owner's file would.
        EXPECT_THROW(common::WriteFileAtomically(path, "mine\r\n"), common::IoError);
    }
    EXPECT_EQ(common::ReadFile(path), "theirs\r\n");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"other.VRT"});
}

TEST_P(AtomicFile, ReplacesTheTargetOfASymbolicLink)
{
    fs::create_directory(dir / "real");
    const std::string real = dir / "real/varenta.ini";
    common::WriteFileAtomically(real, "old\r\n", common::NewFileAccess::kShared);
    ::chmod(real.c_str(), 0664);
    fs::create_symlink("real/varenta.ini", dir / "varenta.ini");  // relative
    fs::create_symlink(dir / "varenta.ini", dir / "chain.ini");    // link to a link
    fs::create_symlink("real/absent.ini", dir / "dangling.ini");

    // The chain of two links must reach real/varenta.ini and keep its mode 0664, while both links
    // stay links.
    common::WriteFileAtomically(dir / "chain.ini", "new\r\n", common::NewFileAccess::kShared);
    // A dangling link is written through, so its missing target real/absent.ini gets created.
    common::WriteFileAtomically(dir / "dangling.ini", "made\r\n");

    EXPECT_TRUE(fs::is_symlink(dir / "varenta.ini"));
    EXPECT_TRUE(fs::is_symlink(dir / "chain.ini"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.ini"));
    EXPECT_EQ(common::ReadFile(real), "new\r\n");
    EXPECT_EQ(ModeOf(real), 0664u);
    EXPECT_EQ(common::ReadFile(dir / "real/absent.ini"), "made\r\n");
    EXPECT_EQ(Entries(dir / "real"), (std::vector<std::string>{"absent.ini", "varenta.ini"}));
}

TEST_P(AtomicFile, WritesTheLongestNameTheFileSystemHolds)
{
    // A 250-byte subject name plus ".VRT", and the 255-byte limit itself.
    for (std::size_t length : {250u, 251u}) {
        // Each name is written once to create the file and once to replace it.
        const std::string path = dir / (std::string(length, 's') + ".VRT");
        common::WriteFileAtomically(path, "MALE\r\n\r\n");
        common::WriteFileAtomically(path, "FEMALE\r\n\r\n");
        EXPECT_EQ(common::ReadFile(path), "FEMALE\r\n\r\n");
    }
    EXPECT_EQ(Entries(dir.path()).size(), 2u);
}

TEST_P(AtomicFile, StagedFilesReplaceNothingUntilAllAreWritten)
{
    const std::string raw = dir / "s.RAW";
    const std::string zsc = dir / "s.ZSC";
    common::WriteFileAtomically(raw, "old raw\r\n");
    common::WriteFileAtomically(zsc, "old zsc\r\n");
    ::chmod(zsc.c_str(), 0400);
    // Mode 0400 makes the second file refuse, so the first file must not be replaced either.
    EXPECT_THROW(common::WriteFilesAtomically({{raw, "new raw\r\n"}, {zsc, "new zsc\r\n"}}),
                 common::IoError);
    EXPECT_EQ(common::ReadFile(raw), "old raw\r\n");
    EXPECT_EQ(common::ReadFile(zsc), "old zsc\r\n");

    ::chmod(zsc.c_str(), 0600);
    // With the block removed, the pair goes through and both files change together.
    common::WriteFilesAtomically({{raw, "new raw\r\n"}, {zsc, "new zsc\r\n"}});
    EXPECT_EQ(common::ReadFile(raw), "new raw\r\n");
    EXPECT_EQ(common::ReadFile(zsc), "new zsc\r\n");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"s.RAW", "s.ZSC"}));
}

TEST_P(AtomicFile, AKilledWriterLeavesTheOldFileAndNoHiddenFileAfterTheNextWrite)
{
    const std::string path = dir / "s.AIM";
    common::WriteFileAtomically(path, "complete old\r\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    // The child stages 100000 bytes without committing them, reports through the pipe, then waits
    // to be killed.
    if (pid == 0) {
        common::StagedFile file(path);
        file.Write(std::string(100000, 'x'));
        (void)::write(ready[1], "w", 1);
        for (;;)
            ::pause();  // killed here, halfway through its content
    }
    char byte = 0;
    // Waits for the child's byte so that the kill comes after its content was written.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    EXPECT_EQ(common::ReadFile(path), "complete old\r\n");
    const auto afterKill = Entries(dir.path());
    // An unnamed staging file vanishes with its process; a named one stays until a later write
    // removes it.
    if (GetParam() == common::StagingMethod::kUnnamed)
        EXPECT_EQ(afterKill, std::vector<std::string>{"s.AIM"});
    else
        EXPECT_EQ(afterKill.size(), 2u);  // the dead writer's hidden file

    // A hidden file of a process still running is left alone.
    const std::string live =
        dir / (common::HiddenPrefix(path) + std::to_string(::getppid()) + "-1");
    // This is a hidden name for this test's parent process, which is alive, so the cleanup done by
    // the next write must keep it.
    common::WriteFileAtomically(live, "");
    // This write removes the dead child's hidden file but not the live one.
    common::WriteFileAtomically(path, "complete new\r\n");
    EXPECT_EQ(common::ReadFile(path), "complete new\r\n");
    auto expected = std::vector<std::string>{common::FileNameOf(live), "s.AIM"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(dir.path()), expected);
}

TEST_P(AtomicFile, AWriterKilledAtAnyMomentLeavesAWholeFile)
{
    const std::string path = dir / "s.ZSC";
    const std::string a(300000, 'a');
    const std::string b(300000, 'b');
    common::WriteFileAtomically(path, a);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        // Alternates between b and a without end, so the kill lands at an arbitrary point of some
        // write.
        for (int i = 0;; ++i)
            common::WriteFileAtomically(path, i % 2 ? a : b);
    }
    ::usleep(30000);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const std::string left = common::ReadFile(path);
    // Whatever moment the kill hit, the file holds one whole version, never a mix or a cut.
    EXPECT_TRUE(left == a || left == b) << left.size() << " bytes";
    // A further write clears anything the killed writer left behind.
    common::WriteFileAtomically(path, "x");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"s.ZSC"});
}

// A file system of 64 KiB in a private mount namespace: the writes fill it.
TEST_P(AtomicFile, AFullFileSystemLeavesTheOldFilesWholeAndNoHiddenFile)
{
    const std::string mountPoint = dir.path();
    int status = RunInChild([&]() -> int {
        // As root the mount namespace alone is enough; otherwise a user namespace maps the current
        // uid and gid to 0 inside it.
        if (::unshare(CLONE_NEWNS) != 0) {
            const uid_t uid = ::getuid();
            const gid_t gid = ::getgid();
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return kSkipped;
            auto put = [](const char* file, const std::string& text) {
                FILE* f = std::fopen(file, "w");
                if (!f)
                    return false;
                bool ok = std::fputs(text.c_str(), f) >= 0;
                return std::fclose(f) == 0 && ok;
            };
            // setgroups must be denied before an unprivileged process may write gid_map; a failure
            // of this write itself is ignored.
            put("/proc/self/setgroups", "deny");
            if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                return kSkipped;
        }
        // Private propagation keeps the 64 KiB tmpfs, mounted over the test folder, out of the
        // parent's view.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
            return kSkipped;
        const std::string raw = mountPoint + "/s.RAW";
        const std::string zsc = mountPoint + "/s.ZSC";
        common::WriteFileAtomically(raw, "old raw\r\n");
        common::WriteFileAtomically(zsc, "old zsc\r\n");
        int failures = 0;
        auto check = [&](bool ok, const char* what) {
            if (!ok) {
                std::fprintf(stderr, "full file system: %s\n", what);
                ++failures;
            }
        };
        try {
            // 200000 bytes cannot fit in 64 KiB, so this must fail with ENOSPC and name raw.
            common::WriteFileAtomically(raw, std::string(200000, 'r'));
            check(false, "an oversized write succeeded");
        } catch (const common::IoError& e) {
            check(e.error() == ENOSPC, "not ENOSPC");
            check(e.path() == raw, "message names another file");
        }
        // 30000 plus 40000 is 70000 bytes, more than 65536, so the pair cannot fit together.
        try {
            // The first fits, the second does not: neither replaces its file.
            common::WriteFilesAtomically(
                {{raw, std::string(30000, 'r')}, {zsc, std::string(40000, 'z')}});
            check(false, "the oversized pair was written");
        } catch (const common::IoError& e) {
            check(e.error() == ENOSPC, "pair: not ENOSPC");
        }
        check(common::ReadFile(raw) == "old raw\r\n", "raw file changed");
        check(common::ReadFile(zsc) == "old zsc\r\n", "standard score file changed");
        check(Entries(mountPoint).size() == 2, "a hidden file was left");
        ::umount(mountPoint.c_str());
        return failures == 0 ? 0 : 1;
    });
    if (status == kSkipped)
        GTEST_SKIP() << "no private tmpfs can be mounted here";
    EXPECT_EQ(status, 0);
}

}  // namespace
