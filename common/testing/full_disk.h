#pragma once
// A full disk for tests: while a FullDisk lives, no file of this process
// may grow past `bytes` (RLIMIT_FSIZE, with SIGXFSZ ignored), so a write
// beyond it fails with EFBIG as a write to a full disk fails with ENOSPC.
// Only regular files are written by the programs, so a device such as
// /dev/full cannot stand in for the disk.
#include <csignal>
#include <sys/resource.h>

namespace testsupport {

class FullDisk {
public:
    explicit FullDisk(rlim_t bytes = 0)
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = before_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    struct rlimit before_ {};
    void (*previous_)(int) = SIG_DFL;
};

}  // namespace testsupport
