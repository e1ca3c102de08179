#include "work_lock.h"

#include "common/text_file.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varenta {

namespace {

std::string openable(const std::string& directory) { return directory.empty() ? std::string(".") : directory; }

bool sameFile(int fd, const std::string& path)
{
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The descriptor a parent run handed on for this directory, or -1.
int inheritedDescriptor(const std::string& directory)
{
    const char* value = std::getenv(std::string(kWorkLockVariable).c_str());
    if (!value || !*value)
        return -1;
    int fd = -1;
    const char* end = value + std::char_traits<char>::length(value);
    auto [at, ec] = std::from_chars(value, end, fd);
    if (ec != std::errc() || at != end || fd < 0 || ::fcntl(fd, F_GETFD) < 0)
        return -1;
    if (!sameFile(fd, openable(directory)))
        return -1;
    // The same open directory as the parent's: flock succeeds only when
    // the lock is this descriptor's own, never on a stray number.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return -1;
    return fd;
}

}  // namespace

WorkDirectoryLock::~WorkDirectoryLock() { Release(); }

WorkDirectoryLock::Outcome WorkDirectoryLock::TakeHandedOn(const std::string& directory)
{
    Release();
    if (const int fd = inheritedDescriptor(directory); fd >= 0) {
        fd_ = fd;
        inherited_ = true;
        // Not handed on further (a process this one starts holds nothing).
        ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
        return Outcome::kHeld;
    }
    return Take(directory);
}

WorkDirectoryLock::Outcome WorkDirectoryLock::Take(const std::string& directory)
{
    Release();
    const int fd = ::open(openable(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Outcome::kUnavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Outcome::kInUse : Outcome::kUnavailable;
    }
    fd_ = fd;
    return Outcome::kHeld;
}

void WorkDirectoryLock::Release()
{
    if (fd_ < 0)
        return;
    // An inherited lock is the parent's: closing our descriptor leaves it
    // with the parent (the lock lives as long as any descriptor of it).
    if (!inherited_)
        ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    inherited_ = false;
}

std::string DirectoryForMessages(const std::string& directory)
{
    if (!directory.empty() && directory.front() == '/')
        return directory;
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return openable(directory);
    const std::string cwd = buffer;
    if (directory.empty() || directory == ".")
        return cwd;
    return common::JoinPath(cwd, directory);
}

}  // namespace varenta
