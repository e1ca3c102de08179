#pragma once
// An output table written piece by piece and put in place only when
// complete: it is staged through the shared atomic replacement
// (common/atomic_file.h), so a symbolic link stays a link, a read-only file
// is refused, a replaced file keeps its permissions and a new one is the
// owner's alone, and a kill leaves nothing behind. Rows are buffered and
// written in blocks; a block that fails is dropped, never written again
// (the failure ends the export). Destroyed before Commit, the staged file
// is removed and the target stays as it was. The path "-" is standard
// output, written as it comes.
#include "common/atomic_file.h"

#include <string>
#include <string_view>

namespace varenta::table {

class StagedOutput {
public:
    // Who fills the staged file: Write (kStream) or a writer that opens
    // the file itself by StagingPath (kByName).
    enum class Writer { kStream, kByName };

    // Throws common::IoError naming the target.
    explicit StagedOutput(std::string path, Writer writer = Writer::kStream);

    const std::string& Path() const { return path_; }
    bool IsStandardOutput() const { return path_ == "-"; }

    void Write(std::string_view bytes);

    // The hidden file a kByName writer writes.
    const std::string& StagingPath() const { return file_.StagingPath(); }

    // Writes what is buffered and syncs: after this only the replacement
    // is left, which needs no disk space.
    void Finish();
    // Replaces the target (flushes standard output).
    void Commit();

private:
    void Flush();

    std::string path_;
    common::StagedFile file_;
    std::string buffer_;
};

}  // namespace varenta::table
