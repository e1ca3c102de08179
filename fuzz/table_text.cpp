// The export's table text on any bytes: fields are encoded from either
// source into each output encoding (or refused), quoted into a CSV record
// that reads back field for field, and numbers are written with six
// decimals.
#include "common/sjis.h"
#include "harness_text.h"
#include "varenta/export/table_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace tt = varenta::table;

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool WellFormedUtf8(std::string_view text)
{
    return harness::DecodeUtf8(text).has_value();
}

bool DecodesAsShiftJis(std::string_view text)
{
    try {
        sjis::ToUtf8(text);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Fields separated by NUL, as names, sex lines or file names.
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = bytes.find('\0', start);
        fields.emplace_back(bytes.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }

    std::vector<std::string> encoded;
    for (const std::string& field : fields) {
        for (tt::Source source : {tt::Source::kShiftJis, tt::Source::kUtf8}) {
            const bool valid = source == tt::Source::kShiftJis ? DecodesAsShiftJis(field)
                                                               : WellFormedUtf8(field);
            for (tt::Encoding encoding :
                 {tt::Encoding::kUtf8, tt::Encoding::kUtf8Bom, tt::Encoding::kShiftJis}) {
                const std::optional<std::string> out = tt::Encode(field, source, encoding);
                if (IsAscii(field) && out != field)
                    std::abort();  // ASCII is the same in every encoding
                if (!out) {
                    // Refused only for bytes invalid in their own encoding, or
                    // characters that Shift-JIS cannot hold.
                    if (valid && !(source == tt::Source::kUtf8 && encoding == tt::Encoding::kShiftJis))
                        std::abort();
                    continue;
                }
                if (!valid)
                    std::abort();
                if (encoding == tt::Encoding::kShiftJis) {
                    if (!DecodesAsShiftJis(*out))
                        std::abort();
                    if (source == tt::Source::kShiftJis && *out != field)
                        std::abort();
                } else {
                    if (!WellFormedUtf8(*out))
                        std::abort();
                    if (source == tt::Source::kUtf8 && *out != field)
                        std::abort();
                    if (source == tt::Source::kShiftJis && *out != sjis::ToUtf8(field))
                        std::abort();
                }
                encoded.push_back(*out);
            }
        }
    }

    // Every field, encoded or not, reads back from its record unchanged.
    for (const std::vector<std::string>* record : {&fields, &encoded}) {
        if (record->empty())
            continue;
        const std::string line = tt::CsvRecord(*record);
        const std::optional<std::vector<std::string>> back = harness::ParseCsvRecord(line);
        if (!back || *back != *record)
            std::abort();
        for (const std::string& field : *record) {
            std::string one;
            tt::AppendCsvField(one, field);
            const std::optional<std::vector<std::string>> single = harness::ParseCsvRecord(one + "\r\n");
            if (!single || single->size() != 1 || single->front() != field)
                std::abort();
            // A leading or trailing blank is kept by quoting.
            if (!field.empty() && (field.front() == ' ' || field.back() == ' ') && one.front() != '"')
                std::abort();
        }
    }

    // Six decimals, the value read back to within half a unit of the last.
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        const std::string text = tt::Decimal(value);
        if (std::isfinite(value) && std::fabs(value) < 1e15) {
            const std::size_t point = text.find('.');
            if (point == std::string::npos || text.size() - point != 7)
                std::abort();
            double back = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
            if (ec != std::errc() || end != text.data() + text.size() ||
                std::fabs(back - value) > 5e-7 + std::fabs(value) * 1e-15)
                std::abort();
        }
        if (text == "-0.000000")
            std::abort();
    }
    return 0;
}
