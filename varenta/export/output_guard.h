#pragma once
// What an export checks and holds before it reads a subject: no output may
// be one of the files it reads (or another file of a subject it reads), no
// two outputs may be one file, and two exports writing into one directory
// take turns.
#include "varenta/export/subject_list.h"

#include <optional>
#include <string>
#include <vector>

namespace varenta::table {

// The outputs as named ("-", standard output, is no file and is skipped).
// Returns a message (UTF-8, Japanese) for the first output that is a
// subject's file (the same device and inode, or the same path once links
// and "." and ".." are resolved), that is named like an answer or remarks
// file, or that is the same file as another output; nothing when every
// output is a file of its own.
std::optional<std::string> FindOutputConflict(const std::vector<std::string>& outputs,
                                              const SubjectList& subjects);

// An advisory lock (flock) on the directory of every output, taken in one
// fixed order (so two exports never wait for each other in a circle) and
// held until destroyed. While another export holds one, `waiting` is told
// once and the lock is waited for. A directory that cannot be opened is
// not locked: staging the output there reports why.
class OutputLock {
public:
    OutputLock(const std::vector<std::string>& outputs, std::ostream& waiting);
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

private:
    std::vector<int> fds_;
};

}  // namespace varenta::table
