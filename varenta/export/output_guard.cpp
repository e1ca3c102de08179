/*
 * Checks the export's outputs against the subjects it reads, and makes exports that share an
 * output directory take turns. FindOutputConflict resolves each output path and stats it for
 * device, inode and link count. It then compares the output with the subject files by name in a
 * subject's own directory, and by identity when the file has several links. It also checks the
 * answer and remarks suffixes and every earlier output. OutputLock opens the parent directory of
 * each output, keeps one descriptor per directory identity, and flocks them in map order; the
 * descriptors stay open, and so locked, until it is destroyed.
 */
#include "output_guard.h"

#include "common/text_file.h"
#include "varenta/core/subject_files.h"
#include "varenta/export/export_messages.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <ostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varenta::table {

namespace {

namespace fs = std::filesystem;

using Identity = std::pair<dev_t, ino_t>;

// Returns the device and inode of `path` after following links, and writes its link count to
// `links` when one is given; returns nothing when stat fails, as it does for an output that does
// not exist yet.
std::optional<Identity> IdentityOf(const std::string& path, nlink_t* links = nullptr)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    if (links)
        *links = st.st_nlink;
    return Identity{st.st_dev, st.st_ino};
}

// The path with every link, "." and ".." resolved (as far as it exists).
fs::path Resolved(const std::string& path)
{
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and appends the rest lexically;
    // on an error the absolute path is only normalized lexically.
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::absolute(path).lexically_normal() : resolved;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// `named` is the path as given and is used in messages; `resolved` is what paths are compared by;
// `identity` and `links` stay empty and 0 for an output that does not exist yet.
struct Output {
    std::string named;
    fs::path resolved;
    std::optional<Identity> identity;
    nlink_t links = 0;
};

// The subject (base path) one of whose files `output` is, if any.
std::optional<std::string> SubjectOwning(const Output& output, const SubjectList& subjects)
{
    const std::string name = output.resolved.filename().string();
    const fs::path parent = output.resolved.parent_path();
    // A name match needs the output's resolved parent to equal a listed directory resolved the
    // same way, with "" read as the working directory. For example, when the output is stem plus
    // one of kSubjectFileSuffixes in directory d, it belongs to the subject `stem` of d.
    for (std::uint32_t d = 0; d < subjects.directories.size(); ++d) {
        const std::string& dir = subjects.directories[d];
        if (Resolved(dir.empty() ? "." : dir) != parent)
            continue;
        for (std::string_view suffix : kSubjectFileSuffixes) {
            if (!EndsWith(name, suffix))
                continue;
            const std::string_view stem = std::string_view(name).substr(0, name.size() - suffix.size());
            for (std::size_t i = 0; i < subjects.size(); ++i)
                if (subjects.entries[i].directory == d && subjects.entries[i].file == stem)
                    return subjects.BasePath(i);
        }
    }
    // A file with more than one name may be a subject's file under another.
    if (output.identity && output.links > 1)
        for (std::size_t i = 0; i < subjects.size(); ++i)
            for (std::string_view suffix : kSubjectFileSuffixes)
                if (IdentityOf(subjects.BasePath(i) + std::string(suffix)) == output.identity)
                    return subjects.BasePath(i);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FindOutputConflict(const std::vector<std::string>& outputs,
                                              const SubjectList& subjects)
{
    std::vector<Output> seen;
    for (const std::string& named : outputs) {
        // Empty names and "-" are skipped and never enter `seen`, so two "-" outputs are no
        // conflict.
        if (named.empty() || named == "-")
            continue;
        Output output{named, Resolved(named), std::nullopt, 0};
        // An output that does not exist yet has no identity, so it can clash with another output
        // only by its resolved path.
        output.identity = IdentityOf(named, &output.links);
        const std::string name = output.resolved.filename().string();
        if (std::optional<std::string> subject = SubjectOwning(output, subjects))
            return export_messages::OutputIsSubjectsFile(named, *subject);
        // This catches answer or remarks file names even in a directory no subject was read from.
        if (EndsWith(name, kAnswerSuffix) || EndsWith(name, kRemarksSuffix))
            return export_messages::OutputHasSubjectFileName(named);
        for (const Output& other : seen)
            if (other.resolved == output.resolved ||
                (output.identity && other.identity == output.identity))
                return export_messages::OutputsAreOneFile(other.named, named);
        seen.push_back(std::move(output));
    }
    return std::nullopt;
}

OutputLock::OutputLock(const std::vector<std::string>& outputs, std::ostream& waiting)
{
    // Keyed by device and inode, so several outputs in one directory, however spelled, share one
    // descriptor, and every export walks the keys in the same order.
    std::map<Identity, int> directories;  // in identity order
    for (const std::string& named : outputs) {
        if (named.empty() || named == "-")
            continue;
        const std::string dir = Resolved(named).parent_path().string();
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // A descriptor is closed at once when fstat fails or when its directory is already in the
        // map; the first descriptor for a directory is kept.
        if (::fstat(fd, &st) != 0 || !directories.try_emplace({st.st_dev, st.st_ino}, fd).second)
            ::close(fd);
    }
    bool told = false;
    for (const auto& [identity, fd] : directories) {
        // The descriptor is kept before locking, so the destructor closes it whether or not the
        // lock below is obtained.
        fds_.push_back(fd);
        // The lock is tried without blocking first; only when that fails is the waiting message
        // written and flushed, once for all directories, before the blocking wait.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            continue;
        if (!told) {
            waiting << export_messages::kWaitingForOtherExport;
            waiting.flush();
            told = true;
        }
        // Blocks until the lock is granted, retrying only when a signal interrupts the wait.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

OutputLock::~OutputLock()
{
    for (int fd : fds_)
        ::close(fd);  // releases the lock
}

}  // namespace varenta::table
