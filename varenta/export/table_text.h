#pragma once
// Text of an exported table: the output encodings and RFC 4180 CSV.
//
// A table's texts come from two sides: subject data is Shift-JIS (names,
// the sex line), file names are native UTF-8. Each field is converted to
// the output encoding as a whole or refused; a byte that the encoding
// cannot hold is never written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varenta::table {

enum class Encoding { kUtf8, kUtf8Bom, kShiftJis };

// "utf-8", "utf-8-bom", "shift-jis"; nothing for any other name.
std::optional<Encoding> ParseEncoding(std::string_view name);

// Where a field's bytes come from.
enum class Source { kShiftJis, kUtf8 };

// The field in the output encoding; nothing when its characters cannot be
// held there (or its bytes are not valid in their own encoding).
std::optional<std::string> Encode(std::string_view text, Source source, Encoding encoding);

// The bytes that open a file of this encoding (the UTF-8 byte-order mark).
std::string_view Preamble(Encoding encoding);

// One CSV field: quoted when it holds a comma, a double quote, CR or LF
// (or starts or ends with a blank, which spreadsheets would drop), with
// every double quote doubled.
void AppendCsvField(std::string& line, std::string_view field);

// A text field (a name, a file name, the sex line): as AppendCsvField, but
// a text that a spreadsheet would take for a formula (first character =, +,
// -, @, tab or CR) gets a leading apostrophe, so it is shown as text and
// never run. Numbers are not text fields and are written as they are.
void AppendCsvTextField(std::string& line, std::string_view field);

// A record of already encoded fields, comma-separated, ending CR LF.
std::string CsvRecord(const std::vector<std::string>& fields);

// A number with six decimals ("0.123457"); the locale plays no part.
std::string Decimal(double value);

}  // namespace varenta::table
