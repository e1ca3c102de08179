// The export's table text on any bytes: fields are encoded from either
// source into each output encoding (or refused), quoted into a CSV record
// that reads back field for field, and numbers are written with six
// decimals.
#include "common/sjis.h"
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
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3
                                   : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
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

// A record as RFC 4180 reads it: the fields, or nothing when it is not
// well-formed or does not end with CR LF.
std::optional<std::vector<std::string>> ParseRecord(std::string_view line)
{
    if (line.size() < 2 || line.substr(line.size() - 2) != "\r\n")
        return std::nullopt;
    line.remove_suffix(2);
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (true) {
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (true) {
                if (i >= line.size())
                    return std::nullopt;  // no closing quote
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        } else {
            while (i < line.size() && line[i] != ',') {
                if (line[i] == '"' || line[i] == '\r' || line[i] == '\n')
                    return std::nullopt;
                field += line[i++];
            }
        }
        fields.push_back(std::move(field));
        if (i == line.size())
            return fields;
        if (line[i] != ',')
            return std::nullopt;  // text after a closing quote
        ++i;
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
        const std::optional<std::vector<std::string>> back = ParseRecord(line);
        if (!back || *back != *record)
            std::abort();
        for (const std::string& field : *record) {
            std::string one;
            tt::AppendCsvField(one, field);
            const std::optional<std::vector<std::string>> single = ParseRecord(one + "\r\n");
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
