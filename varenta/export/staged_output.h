#pragma once
// An output file written piece by piece and put in place only when
// complete: the rows stream into a hidden file beside the target, which is
// synced and renamed over the target at Commit. Destroyed before Commit,
// the hidden file is removed and the target stays as it was. The path "-"
// is standard output, written as it comes.
//
// Whole-buffer replacement lives in common/text_file.h; a table of 100,000
// subjects is streamed instead of being held in memory.
#include <string>
#include <string_view>

namespace varenta::table {

class StagedOutput {
public:
    // Throws common::IoError(common::IoOperation::kCreate, path, errno) naming the target.
    explicit StagedOutput(std::string path);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    const std::string& Path() const { return path_; }
    bool IsStandardOutput() const { return path_ == "-"; }

    void Write(std::string_view bytes);

    // The hidden file's path, for a writer (the XLSX library) that writes
    // it by name; Write is not used then.
    const std::string& HiddenPath() const { return hidden_; }

    // Syncs and renames over the target (flushes standard output).
    void Commit();

private:
    void Flush();

    std::string path_;
    std::string hidden_;
    std::string buffer_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace varenta::table
