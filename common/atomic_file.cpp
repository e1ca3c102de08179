#include "atomic_file.h"

#include "errors.h"
#include "text_file.h"
#include "write_all.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <pthread.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

StagingMethod g_method = StagingMethod::kUnnamed;

// Symbolic links followed before giving up, as the kernel does.
constexpr int kMaxLinks = 40;

std::string directoryForOpen(const std::string& target)
{
    std::string dir = DirectoryOf(target);
    return dir.empty() ? std::string(".") : dir;
}

std::string joinPath(const std::string& dir, const std::string& name)
{
    return dir == "." ? name : JoinPath(dir, name);
}

// The file a path names after every symbolic link in its last component
// (and in those of the links it leads to) has been followed. A dangling
// link gives the missing file it points to.
std::string followLinks(const std::string& path)
{
    std::string current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return current;
            throw IoError(IoOperation::kCreate, path, errno);
        }
        if (!S_ISLNK(st.st_mode))
            return current;
        char buf[PATH_MAX];
        ssize_t n = ::readlink(current.c_str(), buf, sizeof buf);
        if (n < 0)
            throw IoError(IoOperation::kCreate, path, errno);
        if (n == static_cast<ssize_t>(sizeof buf))
            throw IoError(IoOperation::kCreate, path, ENAMETOOLONG);
        std::string link(buf, static_cast<std::size_t>(n));
        current = link.front() == '/' ? link : joinPath(DirectoryOf(current), link);
    }
    throw IoError(IoOperation::kCreate, path, ELOOP);
}

// The path itself when no symbolic link stands under it (LinkRule::kRefuse):
// a link is refused, and since the new file is renamed over the name, a
// link put there afterwards is replaced, never written through.
std::string refuseLink(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        throw IoError(IoOperation::kCreate, path, ELOOP);
    return path;
}

// FNV-1a: a short, stable tag of the target's file name.
std::string nameTag(const std::string& fileName)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : fileName) {
        h ^= c;
        h *= 16777619u;
    }
    char text[9];
    std::snprintf(text, sizeof text, "%08x", h);
    return text;
}

// Removes hidden files of this target whose writing process has ended.
void removeStaleHidden(const std::string& target)
{
    const std::string dirPath = directoryForOpen(target);
    const std::string prefix = HiddenPrefix(target);
    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir)
        return;  // the write itself will report what is wrong
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
            continue;
        std::string_view rest = name.substr(prefix.size());
        long pid = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (ec != std::errc() || end == rest.data() || *end != '-' || pid <= 0)
            continue;
        if (pid == ::getpid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;  // still running (or not ours to ask): leave it
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// A fresh hidden name beside target.
std::string hiddenName(const std::string& target)
{
    static unsigned counter = 0;
    return joinPath(DirectoryOf(target), HiddenPrefix(target) + std::to_string(::getpid()) + "-" +
                                             std::to_string(++counter));
}

bool procFdAvailable()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// The hidden names this process's stagings hold now, in fixed storage that
// a signal handler can walk without allocating. A name that does not fit
// (more stagings at once than slots, a path longer than PATH_MAX) is not
// listed; the next write of its target removes it as a dead process's file.
struct HiddenNameSlot {
    volatile std::sig_atomic_t used = 0;
    char path[PATH_MAX] = {};
};
constexpr std::size_t kHiddenNameSlots = 16;
HiddenNameSlot g_hiddenNames[kHiddenNameSlots];

// Runs `change` with the usual ending signals held back, so a handler never
// sees a slot half written.
template <typename Change>
void withEndingSignalsBlocked(Change change)
{
    sigset_t ending, old;
    sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&ending, signal);
    ::pthread_sigmask(SIG_BLOCK, &ending, &old);
    change();
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void listHiddenName(const std::string& name)
{
    if (name.size() >= PATH_MAX)
        return;
    withEndingSignalsBlocked([&] {
        for (HiddenNameSlot& slot : g_hiddenNames) {
            if (slot.used)
                continue;
            std::memcpy(slot.path, name.c_str(), name.size() + 1);
            slot.used = 1;
            return;
        }
    });
}

void unlistHiddenName(const std::string& name)
{
    withEndingSignalsBlocked([&] {
        for (HiddenNameSlot& slot : g_hiddenNames)
            if (slot.used && name == slot.path) {
                slot.used = 0;
                return;
            }
    });
}


}  // namespace

void SetStagingMethod(StagingMethod method) { g_method = method; }

void DiscardStagedFilesForSignal() noexcept
{
    for (HiddenNameSlot& slot : g_hiddenNames)
        if (slot.used) {
            ::unlink(slot.path);
            slot.used = 0;
        }
}

std::string HiddenPrefix(const std::string& target)
{
    return ".vt-" + nameTag(FileNameOf(target)) + "-";
}

StagedFile::StagedFile(std::string path, NewFileAccess access, LinkRule links)
    : StagedFile(std::move(path), access, Staging::kAsConfigured, links)
{
}

StagedFile StagedFile::ForWriterByName(std::string path, NewFileAccess access)
{
    return StagedFile(std::move(path), access, Staging::kNamed, LinkRule::kFollow);
}

void StagedFile::SetHidden(std::string name)
{
    hidden_ = std::move(name);
    listHiddenName(hidden_);
}

void StagedFile::ClearHidden() noexcept
{
    if (hidden_.empty())
        return;
    unlistHiddenName(hidden_);
    hidden_.clear();
}

StagedFile::StagedFile(std::string path, NewFileAccess access, Staging staging, LinkRule links)
    : path_(std::move(path)), target_(links == LinkRule::kRefuse ? refuseLink(path_) : followLinks(path_))
{
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw IoError(IoOperation::kCreate, path_, EISDIR);
        if (!S_ISREG(st.st_mode))
            throw IoError(IoOperation::kCreate, path_, EINVAL);
        if (::access(target_.c_str(), W_OK) != 0)
            throw IoError(IoOperation::kCreate, path_, errno);
        if ((st.st_mode & 0222) == 0)
            throw IoError(IoOperation::kCreate, path_, EACCES);
        keepOld_ = true;
        oldMode_ = st.st_mode & 07777;
        // A subject's data never stays readable by others, whatever the
        // old file (or a link's target) allowed.
        if (access == NewFileAccess::kOwnerOnly)
            oldMode_ &= ~static_cast<unsigned>(S_IRWXO);
        oldUid_ = st.st_uid;
        oldGid_ = st.st_gid;
    } else if (errno != ENOENT) {
        throw IoError(IoOperation::kCreate, path_, errno);
    }

    removeStaleHidden(target_);
    const mode_t mode = access == NewFileAccess::kOwnerOnly ? 0600 : 0666;
    if (staging == Staging::kAsConfigured && g_method == StagingMethod::kUnnamed &&
        procFdAvailable()) {
        fd_ = ::open(directoryForOpen(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd_ >= 0)
            return;
        // No unnamed files here: fall back to a named one. Anything else
        // (missing directory, no permission, full disk) is the answer.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw IoError(IoOperation::kCreate, path_, errno);
    }
    for (;;) {
        std::string name = hiddenName(target_);
        fd_ = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            SetHidden(std::move(name));
            return;
        }
        if (errno != EEXIST)
            throw IoError(IoOperation::kCreate, path_, errno);
    }
}

StagedFile::~StagedFile() { Discard(); }

StagedFile::StagedFile(StagedFile&& other) noexcept { *this = std::move(other); }

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept
{
    if (this != &other) {
        Discard();
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        hidden_ = std::move(other.hidden_);  // stays listed: the same name
        fd_ = other.fd_;
        keepOld_ = other.keepOld_;
        oldMode_ = other.oldMode_;
        oldUid_ = other.oldUid_;
        oldGid_ = other.oldGid_;
        finished_ = other.finished_;
        other.fd_ = -1;
        other.hidden_.clear();
    }
    return *this;
}

void StagedFile::Discard() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!hidden_.empty())
        ::unlink(hidden_.c_str());
    ClearHidden();
}

void StagedFile::Write(std::string_view bytes)
{
    if (fd_ < 0)
        throw IoError(IoOperation::kWrite, path_, EBADF);
    WriteAll(fd_, bytes, path_);
}

void StagedFile::Finish()
{
    if (fd_ < 0)
        throw IoError(IoOperation::kWrite, path_, EBADF);
    if (finished_)
        return;
    if (keepOld_) {
        // Owner and group as before where allowed (root; a group the user
        // belongs to); otherwise the new file is the user's own.
        if (::fchown(fd_, oldUid_, oldGid_) != 0)
            (void)::fchown(fd_, static_cast<uid_t>(-1), oldGid_);
        // After the owner change, which may clear set-id bits.
        if (::fchmod(fd_, oldMode_) != 0 && ::fchmod(fd_, oldMode_ & 0777) != 0)
            throw IoError(IoOperation::kWrite, path_, errno);
    }
    if (::fsync(fd_) != 0)
        throw IoError(IoOperation::kWrite, path_, errno);
    finished_ = true;
}

void StagedFile::Commit()
{
    Finish();
    if (hidden_.empty()) {
        // Unnamed file: give it a hidden name now that it is complete.
        const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
        for (;;) {
            std::string name = hiddenName(target_);
            if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                SetHidden(std::move(name));
                break;
            }
            if (errno != EEXIST)
                throw IoError(IoOperation::kWrite, path_, errno);
        }
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int e = errno;
        Discard();
        throw IoError(IoOperation::kWrite, path_, e);
    }
    if (::rename(hidden_.c_str(), target_.c_str()) != 0) {
        const int e = errno;
        Discard();
        throw IoError(IoOperation::kWrite, path_, e);
    }
    ClearHidden();
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, NewFileAccess access,
                         LinkRule links)
{
    StagedFile file(path, access, links);
    file.Write(bytes);
    file.Commit();
}

void WriteFilesAtomically(const std::vector<FileContent>& files, NewFileAccess access)
{
    std::vector<StagedFile> staged;
    staged.reserve(files.size());
    for (const FileContent& file : files) {
        staged.emplace_back(file.path, access);
        staged.back().Write(file.bytes);
        staged.back().Finish();
    }
    for (StagedFile& file : staged)
        file.Commit();
}

}  // namespace common
