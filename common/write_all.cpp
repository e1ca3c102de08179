/*
 * Calls write repeatedly, dropping each accepted prefix, until every byte is taken; interrupted
 * calls are retried, and any other failure throws with the caller's path.
 */
#include "write_all.h"

#include "errors.h"

#include <cerrno>
#include <unistd.h>

namespace common {

void WriteAll(int fd, std::string_view bytes, const std::string& path)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(IoOperation::kWrite, path, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace common
