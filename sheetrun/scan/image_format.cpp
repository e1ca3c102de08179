/*
 * Identifies a page's format from its first bytes: ReadImageSignature reads up to
 * kImageSignatureBytes from the file, and ScanImageFormatOf matches them against fixed signatures.
 */
#include "image_format.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace sheetrun::scan {

std::optional<ScanImageFormat> ScanImageFormatOf(std::string_view b)
{
    using namespace std::string_view_literals;
    // Fewer bytes than a signature fail starts_with, so an empty file matches nothing.
    if (b.starts_with("\x89PNG\r\n\x1a\n"sv))
        return ScanImageFormat::kPng;
    if (b.starts_with("\xFF\xD8\xFF"sv))
        return ScanImageFormat::kJpeg;
    if (b.starts_with("II*\0"sv) || b.starts_with("MM\0*"sv) || b.starts_with("II+\0"sv) ||
        b.starts_with("MM\0+"sv))
        return ScanImageFormat::kTiff;
    if (b.starts_with("BM"sv))
        return ScanImageFormat::kBmp;
    return std::nullopt;
}

std::optional<std::string> ReadImageSignature(const std::string& path)
{
    // O_NONBLOCK keeps open from blocking on a FIFO left in the folder.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::string bytes(kImageSignatureBytes, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        // End of file: a file shorter than the signature gives what it has.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

}  // namespace sheetrun::scan
