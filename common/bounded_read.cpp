/*
 * Opens only regular files, without blocking, and reads them through a fixed 16384-byte buffer, so
 * a caller takes a file line by line or whole and keeps no more than its limit. OpenRegularFile
 * opens and checks the descriptor. A BoundedReader owns it, and fill refills the buffer that
 * NextLine and Rest both consume between pos_ and len_. ReadFileUpTo checks the size with fstat
 * before handing the descriptor to a reader.
 */
#include "bounded_read.h"

#include "errors.h"
#include "messages.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

int OpenRegularFile(const std::string& path, LinkRule links)
{
    // O_NONBLOCK keeps the open of a FIFO or device from waiting. It has no effect on reads of a
    // regular file.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == LinkRule::kRefuse)
        flags |= O_NOFOLLOW;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        throw IoError(IoOperation::kOpen, path, errno);
    struct stat st {};
    // The type is checked on the descriptor already opened, not by path, and errno is saved before
    // close can change it.
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw IoError(IoOperation::kOpen, path, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw IoError(IoOperation::kOpen, path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    return fd;
}

BoundedReader::BoundedReader(std::string path, LinkRule links)
    : fd_(OpenRegularFile(path, links)), path_(std::move(path))
{
}

BoundedReader::BoundedReader(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

BoundedReader::~BoundedReader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool BoundedReader::fill()
{
    // Refills only once pos_ reaches len_. After read returns 0, end_ stays set and no further
    // read is tried.
    if (pos_ < len_)
        return true;
    if (end_)
        return false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw IoError(IoOperation::kRead, path_, errno);
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
        if (n == 0)
            end_ = true;
        return n > 0;
    }
}

bool BoundedReader::NextLine(std::string& line, std::size_t maxBytes, bool* cut)
{
    line.clear();
    if (cut)
        *cut = false;
    if (!fill())
        return false;
    for (;;) {
        const char* start = buffer_ + pos_;
        const std::size_t available = len_ - pos_;
        const void* found = std::memchr(start, '\n', available);
        const void* foundCr = std::memchr(start, '\r', available);
        const char* stop = nullptr;
        // The line stops at whichever of LF or CR comes first in the buffered bytes.
        if (found && foundCr)
            stop = std::min(static_cast<const char*>(found), static_cast<const char*>(foundCr));
        else
            stop = static_cast<const char*>(found ? found : foundCr);
        const std::size_t taken = stop ? static_cast<std::size_t>(stop - start) : available;
        // room cannot underflow, since line grows by at most room. For example, with maxBytes 4
        // and a 10-byte line, 4 bytes are kept, cut is set and pos_ still moves past all 10.
        const std::size_t room = maxBytes - line.size();
        if (taken > room && cut)
            *cut = true;
        line.append(start, std::min(taken, room));
        pos_ += taken;
        if (stop) {
            ++pos_;
            // A CR followed by an LF is one line end, even when the LF arrives in the next fill.
            if (*stop == '\r' && fill() && buffer_[pos_] == '\n')
                ++pos_;
            return true;
        }
        // The line runs past the buffer, so it is refilled and appending goes on. At end of file,
        // what was gathered is the last line.
        if (!fill())
            return true;  // a last line without its end
    }
}

std::string BoundedReader::Rest(std::size_t maxBytes, const std::string& kind)
{
    std::string content;
    while (fill()) {
        const std::size_t available = len_ - pos_;
        if (content.size() + available > maxBytes)
            throw ContentError(kind, path_, 0, messages::FileTooLarge(maxBytes));
        content.append(buffer_ + pos_, available);
        pos_ = len_;
    }
    return content;
}

std::string ReadFileUpTo(const std::string& path, std::size_t maxBytes, const std::string& kind,
                         LinkRule links)
{
    const int fd = OpenRegularFile(path, links);
    // The reader owns fd before the size check, so the throw below still closes it.
    BoundedReader reader(fd, path);
    struct stat st {};
    // If fstat fails, this early check is skipped and Rest's limit still applies.
    if (::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > maxBytes)
        throw ContentError(kind, path, 0, messages::FileTooLarge(maxBytes));
    return reader.Rest(maxBytes, kind);
}

}  // namespace common
