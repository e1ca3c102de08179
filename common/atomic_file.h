#pragma once
// Whole-file replacement: a reader sees either the complete old file or the
// complete new one, never an empty or half-written one, whatever happens in
// between (full disk, kill, power loss after the sync).
//
// How a file is replaced:
// - The path is followed through symbolic links; the file at the end of
//   the chain is replaced and the links stay links. With LinkRule::kRefuse
//   (a file in a place where others may put names, such as the hand-off
//   file) a link under the name is refused with IoError(kCreate, path,
//   ELOOP) instead, and one put there meanwhile is replaced, not followed.
// - An existing target that the user may not write, or that has no write
//   permission bit at all (a file marked read-only, which stays read-only
//   even for root), is refused with IoError(IoOperation::kCreate, path, EACCES); so is
//   a directory (EISDIR) or any other non-regular file (EINVAL).
// - The new content goes to an unnamed file in the target's directory
//   (O_TMPFILE), is synced, and is linked in under a short hidden name only
//   when complete, then renamed over the target. A kill before that leaves
//   nothing behind (only a kill between the link and the rename, a few
//   microseconds, leaves a hidden file). Where the file system has no
//   unnamed files (or /proc is not mounted), a named hidden file is written
//   instead.
// - Hidden names are ".vt-" + 8 hex digits of the target's file name + "-"
//   + process id + "-" + a counter: short, so any target name that fits the
//   file system can be written. Before each write of a target, hidden files
//   of that target left by processes that no longer run are removed (one
//   pass over the directory: about 2 ms for 6000 entries).
// - The new file takes the old file's permission bits, and its owner and
//   group where the user may set them; a file that did not exist gets the
//   NewFileAccess of the call. A kOwnerOnly file (a subject's data) drops
//   the old file's bits for others, so it is never left readable by others
//   (a shared data directory, a planted link to a world-readable file).
// - Every IoError names the path the caller gave, never a hidden file.
#include "common/bounded_read.h"

#include <string>
#include <string_view>
#include <vector>

namespace common {

// Who may read and write a file that the system creates.
enum class NewFileAccess {
    kOwnerOnly,  // 0600: every file that holds a subject's data; a replaced one loses its "others" bits
    kShared,     // 0666 less the umask: settings and generated data files
};

// A replacement in two phases: the constructor checks the target and opens
// the hidden new file, Write adds bytes, Finish syncs it (after Finish only
// renames remain, which need no disk space), Commit puts it in place.
// Destroyed before Commit, the new file is discarded and the target is
// untouched.
class StagedFile {
public:
    StagedFile() = default;
    explicit StagedFile(std::string path, NewFileAccess access = NewFileAccess::kOwnerOnly,
                        LinkRule links = LinkRule::kFollow);

    // For a writer that can only write a file by name (a library that opens
    // it itself): the new file gets its hidden name at once (StagingPath),
    // and the writer writes it there instead of through Write. The same
    // checks, permissions, sync and replacement apply; the hidden file is
    // removed when the staging is discarded, and by
    // DiscardStagedFilesForSignal.
    static StagedFile ForWriterByName(std::string path,
                                      NewFileAccess access = NewFileAccess::kOwnerOnly);
    ~StagedFile();
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // The path as the caller gave it.
    const std::string& Path() const { return path_; }
    // The hidden file's name while it has one (ForWriterByName); empty for
    // an unnamed new file.
    const std::string& StagingPath() const { return hidden_; }

    void Write(std::string_view bytes);
    // Sets the kept permissions and syncs the data.
    void Finish();
    // Finishes if not yet done, then replaces the target.
    void Commit();
    // Drops the new file; the target stays as it was.
    void Discard() noexcept;

private:
    enum class Staging { kAsConfigured, kNamed };
    StagedFile(std::string path, NewFileAccess access, Staging staging, LinkRule links);
    void SetHidden(std::string name);
    void ClearHidden() noexcept;

    std::string path_;    // as given, for messages
    std::string target_;  // after following symbolic links
    std::string hidden_;  // the hidden name, once there is one
    int fd_ = -1;
    bool keepOld_ = false;
    unsigned oldMode_ = 0;
    unsigned oldUid_ = 0;
    unsigned oldGid_ = 0;
    bool finished_ = false;
};

// Creates or replaces path with exactly these bytes, atomically.
void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         NewFileAccess access = NewFileAccess::kOwnerOnly,
                         LinkRule links = LinkRule::kFollow);

struct FileContent {
    std::string path;
    std::string_view bytes;
};

// Writes and syncs every file in full before any of them replaces its old
// file, so a full disk or a failed write leaves all old files as they were.
// Only a failing rename (which needs no space) between two commits could
// leave the first replaced and the second not.
void WriteFilesAtomically(const std::vector<FileContent>& files,
                          NewFileAccess access = NewFileAccess::kOwnerOnly);

// Where a replacement file is written first. kUnnamed falls back to kNamed
// by itself where the file system cannot hold unnamed files; tests select
// kNamed to check the fallback.
enum class StagingMethod { kUnnamed, kNamed };
void SetStagingMethod(StagingMethod method);

// Removes the hidden files that this process's stagings hold under a name
// right now. Only unlink(2) is called: safe in a signal handler, so a
// program ended by SIGINT or SIGTERM leaves no half-written file (unnamed
// new files need nothing: the kernel drops them with the process).
void DiscardStagedFilesForSignal() noexcept;

// The hidden-name prefix of target's replacements (".vt-" and the hash of
// its file name), for tests and clean-up.
std::string HiddenPrefix(const std::string& target);

}  // namespace common
