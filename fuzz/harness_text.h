#pragma once
// Reading back what the code under test wrote, for the harnesses' checks:
// UTF-8 into code points, and one CSV record as RFC 4180 reads it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

// The code points of well-formed UTF-8 (by its lead and continuation bytes);
// nothing for anything else.
inline std::optional<std::u32string> DecodeUtf8(std::string_view text)
{
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3
                                   : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return std::nullopt;
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (t & 0x3F);
        }
        out += code;
        i += length;
    }
    return out;
}

// A record as RFC 4180 reads it: the fields, or nothing when it is not
// well-formed or does not end with CR LF.
inline std::optional<std::vector<std::string>> ParseCsvRecord(std::string_view line)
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

}  // namespace harness
