// The remarks file reader on any bytes: ten lines, none longer than 80
// bytes, none ending inside a double-byte character, each a prefix of a
// line of the file.
#include "common/sjis.h"
#include "varenta/core/subject_files.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = varenta::ParseRemarks(bytes);
    if (lines.size() != 10)
        std::abort();
    for (const std::string& line : lines) {
        if (line.size() > 80)
            std::abort();
        if (sjis::CutBytes(line, line.size()).size() != line.size())
            std::abort();  // ends inside a character
        if (!line.empty() && bytes.find(line) == std::string_view::npos)
            std::abort();
    }
    // What is written reads back the same.
    if (varenta::ParseRemarks(varenta::FormatRemarks(lines)) != lines)
        std::abort();
    return 0;
}
