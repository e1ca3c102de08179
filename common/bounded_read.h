#pragma once
// Reading a file by a name that someone else could have placed, and only as
// much of it as its format can hold.
//
// - The open never waits: a FIFO or a device under the name is opened
//   without blocking (O_NONBLOCK) and then refused, since only a regular
//   file is read (what was opened is checked with fstat, so nothing can be
//   swapped in between). The refusal is IoError(kOpen, path, EINVAL).
// - With LinkRule::kRefuse a symbolic link under the name is not followed:
//   IoError(kOpen, path, ELOOP).
// - Lines are streamed: a line keeps at most the bytes its format allows
//   and the rest of it is skipped, not stored; a reader stops after the
//   lines it needs. A file larger than its format allows is a
//   ContentError naming the file.
#include <cstddef>
#include <string>

namespace common {

enum class LinkRule {
    kFollow,  // the file at the end of a chain of links is read
    kRefuse,  // a link under the name is refused
};

// A read-only descriptor of the regular file at path, opened as above.
// Throws IoError(kOpen, path, errno) when it cannot be opened (ENOENT when
// there is nothing), ELOOP for a refused link, EINVAL for anything that is
// not a regular file.
int OpenRegularFile(const std::string& path, LinkRule links);

class BoundedReader {
public:
    BoundedReader(std::string path, LinkRule links);
    // Takes over an open descriptor (closed by the reader).
    BoundedReader(int fd, std::string path);
    ~BoundedReader();
    BoundedReader(const BoundedReader&) = delete;
    BoundedReader& operator=(const BoundedReader&) = delete;

    const std::string& Path() const { return path_; }

    // The next line into line, without its end (CR LF, LF or a bare CR; a
    // last line without its end is still a line). At most maxBytes of it
    // are kept; longer sets *cut (when given) and the rest of the line is
    // read past. false, with line empty, when no line is left.
    bool NextLine(std::string& line, std::size_t maxBytes, bool* cut = nullptr);

    // Everything from here to the end of the file, when that is at most
    // maxBytes; otherwise ContentError(kind, path, 0, ...) without reading
    // more than maxBytes + 1 bytes.
    std::string Rest(std::size_t maxBytes, const std::string& kind);

private:
    bool fill();

    int fd_ = -1;
    std::string path_;
    char buffer_[16384];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool end_ = false;
};

// The whole file at path when it holds at most maxBytes; a larger one
// throws ContentError(kind, path, 0, messages::FileTooLarge(maxBytes))
// (a file's size is checked before anything is read, so a huge sparse file
// costs nothing).
std::string ReadFileUpTo(const std::string& path, std::size_t maxBytes, const std::string& kind,
                         LinkRule links);

}  // namespace common
