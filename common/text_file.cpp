/*
 * Wraps POSIX calls to read whole files, split and join lines, build paths and write text through
 * a buffered OutputFile. When a system call fails, any descriptor it opened is closed and IoError
 * is thrown with the caller's path and the saved errno. OutputFile::Open and CreateEmptyFile share
 * openForWriting, creationMode and keepPrivate, so both refuse non-regular files and strip other
 * users' bits under kOwnerOnly. An OutputFile must be opened before Write; its buffer reaches the
 * descriptor through WriteAll on Flush, on Close or at destruction.
 */
#include "text_file.h"

#include "bounded_read.h"
#include "errors.h"
#include "write_all.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {


bool FileExists(const std::string& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts; a missing path, a directory
    // or a FIFO gives false.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ReadFile(const std::string& path)
{
    const int fd = OpenRegularFile(path, LinkRule::kFollow);
    std::string content;
    char chunk[65536];
    for (;;) {
        // Reads in 64 KiB chunks until read returns 0; an interrupted read is retried rather than
        // reported.
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // errno is saved first because close may overwrite it.
            int e = errno;
            ::close(fd);
            throw IoError(IoOperation::kRead, path, e);
        }
        if (n == 0)
            break;
        content.append(chunk, static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0)
        throw IoError(IoOperation::kClose, path, errno);
    return content;
}

std::size_t LineEnd(std::string_view text, std::size_t from, std::size_t& next)
{
    // Example: "a\r\nb" from 0 finds the CR at 1; the LF after it is skipped too, so next is 3 and
    // CR LF counts as one line end.
    std::size_t end = text.find_first_of("\r\n", from);
    if (end == std::string_view::npos) {
        next = text.size();
        return text.size();
    }
    next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n')
        ++next;
    return end;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // A trailing line end adds no empty last line, but a blank line inside is kept: "a\n\n" gives
    // "a" and "".
    while (pos < text.size()) {
        std::size_t next = 0;
        std::size_t end = LineEnd(text, pos, next);
        lines.emplace_back(text.substr(pos, end - pos));
        pos = next;
    }
    return lines;
}

std::string FirstLine(std::string_view text)
{
    std::size_t next = 0;
    return std::string(text.substr(0, LineEnd(text, 0, next)));
}

namespace {
// Opens path for writing from its start, without waiting on a FIFO or a
// device and without following a symbolic link (the work files lie where
// others may place names); only a regular file is written.
int openForWriting(const std::string& path, mode_t mode)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0)
        throw IoError(IoOperation::kCreate, path, errno == ENXIO ? EINVAL : errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw IoError(IoOperation::kCreate, path, EINVAL);
    }
    // Truncated only once it is known to be a regular file.
    if (::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        throw IoError(IoOperation::kCreate, path, error);
    }
    return fd;
}

mode_t creationMode(NewFileAccess access)
{
    return access == NewFileAccess::kOwnerOnly ? 0600 : 0666;
}

// A regular file that existed before, opened for a subject's data, loses
// the bits for others (as a replaced file does, see atomic_file.h); one
// whose mode cannot be changed (another user's) is not written to.
void keepPrivate(int fd, const std::string& path, NewFileAccess access)
{
    struct stat st {};
    // Nothing changes for kShared, when fstat fails, or when the mode already lacks the bits for
    // others.
    if (access != NewFileAccess::kOwnerOnly || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_mode & S_IRWXO) == 0)
        return;
    // 07770 keeps the owner, group and special bits and clears the others: 0644 becomes 0640.
    if (::fchmod(fd, st.st_mode & 07770) != 0) {
        const int error = errno;
        ::close(fd);
        throw IoError(IoOperation::kCreate, path, error);
    }
}
}  // namespace

void CreateEmptyFile(const std::string& path, NewFileAccess access)
{
    const int fd = openForWriting(path, creationMode(access));
    keepPrivate(fd, path, access);
    if (::close(fd) != 0)
        throw IoError(IoOperation::kClose, path, errno);
}

void RemoveFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0)
        throw IoError(IoOperation::kDelete, path, errno);
}

std::string JoinCrLfLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& line : lines) {
        out += line;
        out += kCrLf;
    }
    return out;
}

std::string DirectoryOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // Examples: "/x" gives "/", "a/b/c" gives "a/b", and "x" gives "".
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& directory, const std::string& name)
{
    if (directory.empty())
        return name;
    // Example: ("dir", "f") and ("dir/", "f") both give "dir/f".
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string ExecutableDirectory()
{
    char buf[PATH_MAX];
    // readlink adds no terminator, so the string is built from the length n; if readlink fails,
    // "." is returned.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    return DirectoryOf(std::string(buf, static_cast<std::size_t>(n)));
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0) {
        // Destroyed without Close (a stage failed): keep what was written.
        try {
            Flush();
        } catch (const IoError&) {
        }
        ::close(fd_);
    }
}

void OutputFile::Open(const std::string& path, NewFileAccess access)
{
    // Reopening first closes the previous stream and writes out its buffer; if that throws, the
    // new file is not opened.
    if (open_)
        Close();
    const int fd = openForWriting(path, creationMode(access));
    keepPrivate(fd, path, access);
    fd_ = fd;
    path_ = path;
    buffer_.clear();
    memory_ = false;
    open_ = true;
}

void OutputFile::OpenMemory()
{
    if (open_)
        Close();
    path_.clear();
    buffer_.clear();
    memory_ = true;
    open_ = true;
}

void OutputFile::Write(std::string_view bytes)
{
    if (!open_)
        throw IoError(IoOperation::kWrite, path_.empty() ? "(closed stream)" : path_, EBADF);
    buffer_.append(bytes);
    // File streams hand the buffer over once it reaches 64 KiB; memory streams keep everything for
    // Memory().
    if (!memory_ && buffer_.size() >= 65536)
        Flush();
}

void OutputFile::Flush()
{
    if (memory_ || fd_ < 0 || buffer_.empty())
        return;
    std::string pending;
    // buffer_ is emptied before WriteAll runs, so a later Flush or Close never resends these
    // bytes, even after a throw.
    pending.swap(buffer_);
    WriteAll(fd_, pending, path_);
}

void OutputFile::Close()
{
    if (!open_)
        return;
    // open_ is cleared first, so a second Close after a throw returns at once; a memory stream
    // keeps buffer_, so Memory() still holds its text.
    open_ = false;
    if (memory_)
        return;
    int fd = fd_;
    // fd_ is reset before writing, so after a failure here the destructor neither flushes nor
    // closes this descriptor again.
    fd_ = -1;
    try {
        std::string pending;
        pending.swap(buffer_);
        WriteAll(fd, pending, path_);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        throw IoError(IoOperation::kClose, path_, errno);
}

}  // namespace common
