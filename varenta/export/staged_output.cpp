#include "staged_output.h"

#include "common/errors.h"
#include "common/text_file.h"
#include "common/write_all.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varenta::table {

namespace {

constexpr std::size_t kFlushSize = 1 << 16;

}  // namespace

StagedOutput::StagedOutput(std::string path) : path_(std::move(path))
{
    if (IsStandardOutput()) {
        fd_ = STDOUT_FILENO;
        return;
    }
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw common::IoError(common::IoOperation::kCreate, path_, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    std::string dir = common::DirectoryOf(path_);
    hidden_ = (dir.empty() ? std::string() : dir + "/") + "." + common::FileNameOf(path_) +
              ".tmp-XXXXXX";
    fd_ = ::mkostemp(hidden_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        int e = errno;
        hidden_.clear();
        throw common::IoError(common::IoOperation::kCreate, path_, e);
    }
}

StagedOutput::~StagedOutput()
{
    if (IsStandardOutput())
        return;
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !hidden_.empty())
        ::unlink(hidden_.c_str());
}

void StagedOutput::Write(std::string_view bytes)
{
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushSize)
        Flush();
}

void StagedOutput::Flush()
{
    common::WriteAll(fd_, buffer_, path_);
    buffer_.clear();
}

void StagedOutput::Commit()
{
    Flush();
    if (IsStandardOutput()) {
        committed_ = true;
        return;
    }
    // A table of subjects' names is the owner's alone, like the subject
    // files; a replaced file keeps its permissions.
    struct stat old {};
    mode_t mode = ::stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0600;
    if (::fchmod(fd_, mode) != 0)
        throw common::IoError(common::IoOperation::kWrite, path_, errno);
    if (::fsync(fd_) != 0)
        throw common::IoError(common::IoOperation::kWrite, path_, errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        throw common::IoError(common::IoOperation::kWrite, path_, errno);
    if (::rename(hidden_.c_str(), path_.c_str()) != 0)
        throw common::IoError(common::IoOperation::kRename, path_, errno);
    committed_ = true;
}

}  // namespace varenta::table
