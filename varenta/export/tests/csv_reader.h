/*
 * Parses CSV text into records in one pass with a quoted flag: outside quotes a double quote
 * starts quoting, a comma ends a field and CR LF ends a record; inside quotes a doubled quote
 * gives one quote and a single one ends quoting. Text after the last CR LF forms a final record,
 * so a trailing CR LF adds no empty record.
 */
#pragma once
// An RFC 4180 reader for the tests: records of fields, quotes undone.
#include <string>
#include <string_view>
#include <vector>

namespace varenta::table::testing {

using Record = std::vector<std::string>;

inline std::vector<Record> ParseCsv(std::string_view text)
{
    std::vector<Record> records;
    Record record;
    std::string field;
    bool quoted = false;
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        any = true;
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            record.push_back(field);
            field.clear();
            records.push_back(record);
            record.clear();
            ++i;
            any = false;
        } else {
            field += c;
        }
    }
    if (any) {
        record.push_back(field);
        records.push_back(record);
    }
    return records;
}

}  // namespace varenta::table::testing
