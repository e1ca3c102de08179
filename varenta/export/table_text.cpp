/*
 * Encodes table text for the chosen output encoding and formats CSV fields and numbers. Encode
 * lets pure ASCII through unchanged. Shift-JIS source text is checked by decoding it, and the
 * decoded text is used only for UTF-8 output. UTF-8 source text is converted for Shift-JIS output
 * or checked for well-formedness, and every failure becomes nothing. AppendCsvTextField puts an
 * apostrophe before text starting with = + - @, tab or CR and then quotes like AppendCsvField;
 * CsvRecord joins fields into one record ended by CR LF.
 */
#include "table_text.h"

#include "common/errors.h"
#include "common/sjis.h"

#include <algorithm>
#include <charconv>

namespace varenta::table {

namespace {

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::optional<Encoding> ParseEncoding(std::string_view name)
{
    // Only these exact lower-case names are accepted; any other spelling gives nothing.
    if (name == "utf-8") return Encoding::kUtf8;
    if (name == "utf-8-bom") return Encoding::kUtf8Bom;
    if (name == "shift-jis") return Encoding::kShiftJis;
    return std::nullopt;
}

std::optional<std::string> Encode(std::string_view text, Source source, Encoding encoding)
{
    // ASCII reads the same in all three encodings (Shift-JIS here is CP932,
    // whose single bytes below 0x80 are ASCII).
    if (IsAscii(text))
        return std::string(text);
    const bool toShiftJis = encoding == Encoding::kShiftJis;
    try {
        if (source == Source::kShiftJis) {
            // Decoding checks every byte even when the bytes go out unchanged.
            std::string utf8 = sjis::ToUtf8(text);
            // Shift-JIS output gets the original bytes; UTF-8 output gets the decoded text.
            return toShiftJis ? std::string(text) : utf8;
        }
        if (toShiftJis)
            return sjis::TryFromUtf8(text);
        // A native name goes out to UTF-8 unchanged once it is well-formed.
        std::size_t i = 0;
        while (i < text.size()) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            // The lead byte gives the sequence length: 110xxxxx gives 2, 1110xxxx gives 3,
            // 11110xxx gives 4; a continuation byte or 0xF8 and above gives 0 and fails. For
            // example, 0xE3 >> 4 is 0xE, so 3 bytes.
            std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3
                                 : (c >> 3) == 0x1E ? 4 : 0;
            // A sequence cut off by the end of the text also fails.
            if (length == 0 || i + length > text.size())
                return std::nullopt;
            // Each following byte must have the 10xxxxxx shape.
            for (std::size_t k = 1; k < length; ++k)
                if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                    return std::nullopt;
            i += length;
        }
        return std::string(text);
    } catch (const common::InputError&) {
        return std::nullopt;
    }
}

std::string_view Preamble(Encoding encoding)
{
    return encoding == Encoding::kUtf8Bom ? std::string_view("\xEF\xBB\xBF") : std::string_view();
}

void AppendCsvField(std::string& line, std::string_view field)
{
    // A field is quoted when it holds a comma, quote, CR or LF, or starts or ends with a space;
    // inner quotes are doubled, so a"b becomes "a""b".
    const bool quote = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quote) {
        line += field;
        return;
    }
    line += '"';
    for (char c : field) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

void AppendCsvTextField(std::string& line, std::string_view field)
{
    // An empty field, or one not starting with =, +, -, @, tab or CR, is written as it is;
    // otherwise an apostrophe comes first, so -5 becomes '-5, and a leading CR still forces
    // quotes.
    if (field.empty() || std::string_view("=+-@\t\r").find(field.front()) == std::string_view::npos) {
        AppendCsvField(line, field);
        return;
    }
    std::string guarded = "'";
    guarded += field;
    AppendCsvField(line, guarded);
}

std::string CsvRecord(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        AppendCsvField(line, fields[i]);
    }
    line += "\r\n";
    return line;
}

std::string Decimal(double value)
{
    char buf[64];
    // Six decimals in fixed notation, so 2.5 gives 2.500000; on a to_chars error the text is
    // 0.000000.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (ec != std::errc())
        return "0.000000";
    std::string text(buf, end);
    // A small negative value such as -0.0000001 rounds to -0.000000; the sign is dropped so that
    // zero is always written one way.
    if (text == "-0.000000")
        text.erase(0, 1);
    return text;
}

}  // namespace varenta::table
