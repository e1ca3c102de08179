// The item file reader on any bytes (through a memory file, as the reader
// takes a path): items 1..kItemCount are the file's first lines, or a content
// error when there are fewer or one of them is longer than kItemLineMaxBytes.
#include "common/errors.h"
#include "common/text_file.h"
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
    constexpr auto kItems = static_cast<std::size_t>(varenta::kItemCount);
    const std::vector<std::string> lines =
        common::SplitLines(std::string(reinterpret_cast<const char*>(data), size));
    bool readable = lines.size() >= kItems;
    for (std::size_t i = 0; readable && i < kItems; ++i)
        readable = lines[i].size() <= varenta::kItemLineMaxBytes;
    try {
        const varenta::ItemTexts items = varenta::LoadItemFile(path);
        if (!readable)
            std::abort();
        for (int item = 1; item <= varenta::kItemCount; ++item)
            if (items[item] != lines[static_cast<std::size_t>(item - 1)])
                std::abort();
    } catch (const common::ContentError&) {
        if (readable)
            std::abort();
    }
    return 0;
}
