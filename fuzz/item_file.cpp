// The item file reader on any bytes (through a memory file, as the reader
// takes a path): at least 70 items and the empty element 0, or a content
// error.
#include "common/errors.h"
#include "varenta/core/subject_files.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int fd = memfd_create("varenta.TXT", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    try {
        const std::vector<std::string> items = varenta::LoadItemFile(path);
        if (items.size() < 71 || !items[0].empty())
            std::abort();
    } catch (const common::ContentError&) {
    }
    return 0;
}
