// A subject of the research export on any bytes: the answer file and the
// remarks file (the input's bytes before and after its first NUL; without a
// NUL the remarks are a plain name and age) read, scored and written as a
// CSV record in each output encoding. Read or refused; a subject read has at
// most kItemCount answers, raw scores within the kItemCount items, standard scores only with
// a norm group, and a record of exactly the table's columns or an
// Unencodable naming one, with nothing appended; no text cell opens like a
// spreadsheet formula.
#include "common/errors.h"
#include "harness_text.h"
#include "varenta/export/subject_table.h"
#include "varenta/export/table_text.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const std::string& WorkDir()
{
    static const std::string dir = [] {
        std::string pattern = "/dev/shm/fuzz-subject-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            pattern = "/tmp/fuzz-subject-XXXXXX";
            if (!::mkdtemp(pattern.data()))
                std::abort();
        }
        return pattern;
    }();
    return dir;
}

void Write(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = bytes.find('\0');
    const std::string base = WorkDir() + "/s";
    Write(base + ".VRT", bytes.substr(0, nul));
    Write(base + ".REM", nul == std::string_view::npos ? std::string_view("Name\r\n30\r\n")
                                                       : bytes.substr(nul + 1));
    using namespace varenta::table;
    Subject subject;
    try {
        subject = ReadSubject(base);
    } catch (const common::InputError&) {
        return 0;
    } catch (const BadAge&) {
        return 0;
    }
    if (subject.answered < 0 || subject.answered > varenta::kItemCount || subject.file != "s")
        std::abort();
    for (std::size_t k = 0; k < subject.raw.size(); ++k) {
        if (subject.raw[k] < 0 || subject.raw[k] > varenta::kItemCount)
            std::abort();
        if (!subject.group && subject.standard[k] != 0)
            std::abort();
    }
    for (Encoding encoding : {Encoding::kUtf8, Encoding::kUtf8Bom, Encoding::kShiftJis}) {
        std::string out = "x";
        try {
            AppendCsvRow(out, subject, encoding);
        } catch (const Unencodable&) {
            if (out != "x")
                std::abort();
            continue;
        }
        const auto fields = harness::ParseCsvRecord(std::string_view(out).substr(1));
        if (!fields || fields->size() != SubjectColumns().size())
            std::abort();
        // No text cell may open like a spreadsheet formula.
        for (const std::string& column : {"file", "name", "sex", "norm_group", "code_type"}) {
            const std::size_t c = static_cast<std::size_t>(
                std::find(SubjectColumns().begin(), SubjectColumns().end(), column) -
                SubjectColumns().begin());
            const std::string& cell = (*fields)[c];
            if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos)
                std::abort();
        }
    }
    return 0;
}
