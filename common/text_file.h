#pragma once
// Checked file access for Shift-JIS text files with CR LF line ends.
//
// Every open, write, close, rename and delete is tested; a failure throws
// common::IoError naming the path the caller gave. Whole files are replaced
// atomically (atomic_file.h).
#include "common/atomic_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace common {

inline constexpr std::string_view kCrLf = "\r\n";

bool FileExists(const std::string& path);

// The whole file as bytes. Only a regular file is read (bounded_read.h:
// a FIFO or a device is refused without waiting); a symbolic link is
// followed. For files that others may place or that have a size their
// format fixes, see bounded_read.h.
std::string ReadFile(const std::string& path);

// Where the line that starts at `from` ends: the offset of its CR LF, LF or
// bare CR (text.size() when it has none), and in `next` where the following
// line starts.
std::size_t LineEnd(std::string_view text, std::size_t from, std::size_t& next);

// The lines of a text. CR LF, LF and a bare CR each end a line (files made
// on any system read alike; the system itself writes CR LF). A last line
// without its line end is still a line; an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);

// The first line of a text (empty for an empty text).
std::string FirstLine(std::string_view text);

// Creates path empty (or truncates it; an existing file keeps its mode,
// less the bits for others with kOwnerOnly). OutputFile::Open likewise.
// Neither waits on a FIFO or follows a symbolic link: anything but a
// regular file under the name is refused (IoError kCreate, ELOOP for a
// link, EINVAL otherwise) and left as it is.
void CreateEmptyFile(const std::string& path,
                     NewFileAccess access = NewFileAccess::kOwnerOnly);

void RemoveFile(const std::string& path);

// Joins lines, each followed by CR LF.
std::string JoinCrLfLines(const std::vector<std::string>& lines);

// The directory part of path ("" when there is none) and the rest.
std::string DirectoryOf(const std::string& path);
std::string FileNameOf(const std::string& path);

// name inside directory: name alone when directory is "", one "/" between
// them otherwise (none added when directory already ends in one).
std::string JoinPath(const std::string& directory, const std::string& name);

// The directory of the running executable (from /proc/self/exe).
std::string ExecutableDirectory();

// A stream written piece by piece: either a file, created (with the given
// access) or truncated at Open, or a memory buffer (for benchmarks and tests). Writes are buffered;
// every flush and the close are checked and throw IoError. Bytes accepted
// before a failure stay in the file.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Open(const std::string& path, NewFileAccess access = NewFileAccess::kOwnerOnly);
    void OpenMemory();
    bool IsOpen() const { return open_; }
    const std::string& Path() const { return path_; }

    void Write(std::string_view bytes);
    void WriteLine(std::string_view bytes = {}) { Write(bytes); Write(kCrLf); }
    // Hands everything written so far to the file (checked); a no-op for
    // memory streams.
    void Flush();
    void Close();

    // Everything written since OpenMemory (memory streams only).
    const std::string& Memory() const { return buffer_; }

private:
    std::string path_;
    std::string buffer_;
    int fd_ = -1;
    bool open_ = false;
    bool memory_ = false;
};

}  // namespace common
