// The printed copy's layout on any report bytes: the bytes are cut into
// report lines and decoded as Shift-JIS the way the printing code does
// (undecodable bytes shown as U+FFFD), then each line is wrapped and the
// whole report laid out at a few widths. No printed line is wider than the
// width, no page holds more lines than it may, and the printed lines hold
// every character of the printed part of the report, spaces aside.
#include "common/sjis.h"
#include "harness_text.h"
#include "varenta/printing/page_layout.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace pr = varenta::printing;

// Well-formed UTF-8 (what the lenient decoding gives) as code points.
std::u32string Utf32(std::string_view utf8)
{
    std::optional<std::u32string> decoded = harness::DecodeUtf8(utf8);
    if (!decoded)
        std::abort();
    return std::move(*decoded);
}

bool IsSpace(char32_t c)
{
    return c == U' ' || c == U'\u3000';
}

void AppendText(std::u32string& to, std::u32string_view line)
{
    for (char32_t c : line)
        if (!IsSpace(c))
            to += c;
}

void CheckWidth(const std::u32string& line, int columns)
{
    if (pr::TextColumns(line) > std::max(columns, 2))
        std::abort();
    if (!line.empty() && IsSpace(line.back()))  // trailing spaces are dropped
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 16384)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::u32string> lines;
    for (const std::string& line : pr::ReportLines(bytes)) {
        if (line.find_first_of("\r\n") != std::string::npos)
            std::abort();
        lines.push_back(Utf32(sjis::ToUtf8Lenient(line)));
    }

    // The printed part: what "\skipprint" ... "\startprint" leave in, less
    // the directives.
    const std::u32string newPage(pr::kNewPageDirective.begin(), pr::kNewPageDirective.end());
    const std::u32string skipPrint(pr::kSkipPrintDirective.begin(), pr::kSkipPrintDirective.end());
    const std::u32string startPrint(pr::kStartPrintDirective.begin(), pr::kStartPrintDirective.end());
    std::u32string printedText;
    bool skipping = false;
    for (const std::u32string& line : lines) {
        if (line == startPrint)
            skipping = false;
        else if (skipping)
            continue;
        else if (line == skipPrint)
            skipping = true;
        else if (line != newPage)
            AppendText(printedText, line);
    }

    // The widths: the narrowest there is, two small ones, and the print widths.
    for (int columns : {1, 2, 3, 7, 72, 80}) {
        for (const std::u32string& line : lines) {
            std::u32string in, out;
            AppendText(in, line);
            for (const std::u32string& printed : pr::WrapLine(line, columns)) {
                CheckWidth(printed, columns);
                AppendText(out, printed);
            }
            if (in != out)
                std::abort();
        }
        const int linesPerPage = columns == 80 ? 60 : columns;
        for (bool withProfile : {false, true}) {
            const std::vector<pr::PrintedPage> pages =
                pr::LayOutPages(lines, columns, linesPerPage, withProfile);
            std::u32string out;
            int profiles = 0;
            for (const pr::PrintedPage& page : pages) {
                if (page.profile) {
                    ++profiles;
                    if (!page.lines.empty())
                        std::abort();
                    continue;
                }
                if (page.lines.empty() || page.lines.size() > static_cast<std::size_t>(linesPerPage))
                    std::abort();
                bool blank = true;
                for (const std::u32string& printed : page.lines) {
                    CheckWidth(printed, columns);
                    blank = blank && printed.empty();
                    AppendText(out, printed);
                }
                if (blank)  // a page of empty lines only is dropped
                    std::abort();
            }
            if (profiles != (withProfile ? 1 : 0) || out != printedText)
                std::abort();
        }
    }
    return 0;
}
