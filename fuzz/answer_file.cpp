// The answer file reader on any bytes: kItemCount answers at most, each of them an
// integer read from the file, or a content error.
#include "common/errors.h"
#include "varenta/core/subject_files.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const varenta::AnswerFileContent content = varenta::ParseAnswerFile(bytes, "x.VRT");
        if (content.answers.size() > static_cast<std::size_t>(varenta::kItemCount) || content.sex.size() > size)
            std::abort();
    } catch (const common::ContentError&) {
    }
    return 0;
}
