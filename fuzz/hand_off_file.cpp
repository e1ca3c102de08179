// The hand-off file's line 1 on any bytes: a native path or a content error.
#include "common/errors.h"
#include "varenta/core/subject_files.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::string path = varenta::ParseHandOffBasePath(bytes, "CARD.$$$");
        if (path.empty())
            std::abort();
    } catch (const common::ContentError&) {
    }
    return 0;
}
