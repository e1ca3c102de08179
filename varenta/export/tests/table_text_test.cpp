/*
 * Checks Encode, AppendCsvField, CsvRecord and Decimal together. Each case converts a text from
 * its source encoding to a target encoding, or expects the conversion to be refused. It then
 * checks how the field is quoted on its own, and that a whole record holding it reads back
 * unchanged through testing::ParseCsv. A last test fixes the number format.
 */
#include "varenta/export/table_text.h"
#include "varenta/export/tests/csv_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace varenta::table {
namespace {

TEST(TableText, FieldsInEveryEncodingAndTheirCsvQuoting)
{
    constexpr auto kSjis = Source::kShiftJis;
    constexpr auto kUtf8 = Source::kUtf8;
    const std::string yamadaSjis = "\x8E\x52\x93\x63";           // 山田
    const std::string soSjis = "\x83\x5C";                        // ソ: trail byte is '\'
    struct Case {
        const char* what;
        std::string text;
        Source source;
        Encoding encoding;
        std::optional<std::string> csv;  // the field as written; nothing: refused
    };
    const Case cases[] = {
        {"plain", "Taro", kSjis, Encoding::kUtf8Bom, "Taro"},
        {"comma", "Smith, Bob", kSjis, Encoding::kUtf8, "\"Smith, Bob\""},
        {"quotes doubled", "say \"hi\"", kSjis, Encoding::kShiftJis, "\"say \"\"hi\"\"\""},
        {"CR LF inside", "two\r\nlines", kSjis, Encoding::kUtf8, "\"two\r\nlines\""},
        {"bare CR inside", "a\rb", kSjis, Encoding::kUtf8, "\"a\rb\""},
        {"leading blank", " x", kSjis, Encoding::kUtf8, "\" x\""},
        {"empty", "", kSjis, Encoding::kUtf8, ""},
        {"Shift-JIS to UTF-8", yamadaSjis, kSjis, Encoding::kUtf8, "山田"},
        {"Shift-JIS kept", yamadaSjis, kSjis, Encoding::kShiftJis, yamadaSjis},
        {"backslash trail byte", soSjis + ",", kSjis, Encoding::kShiftJis, "\"" + soSjis + ",\""},
        {"backslash trail to UTF-8", soSjis, kSjis, Encoding::kUtf8Bom, "ソ"},
        {"NEC special to UTF-8", "\x87\x40", kSjis, Encoding::kUtf8, "①"},
        {"cut lead byte", "\x8E", kSjis, Encoding::kUtf8, std::nullopt},
        {"cut lead byte kept?", "ab\x8E", kSjis, Encoding::kShiftJis, std::nullopt},
        {"UTF-8 name to Shift-JIS", "データ", kUtf8, Encoding::kShiftJis, "\x83\x66\x81\x5B\x83\x5E"},
        {"UTF-8 name kept", "データ", kUtf8, Encoding::kUtf8, "データ"},
        {"emoji has no Shift-JIS", "a\xF0\x9F\x98\x80", kUtf8, Encoding::kShiftJis, std::nullopt},
        {"emoji in UTF-8", "a\xF0\x9F\x98\x80", kUtf8, Encoding::kUtf8, "a\xF0\x9F\x98\x80"},
        {"malformed UTF-8 name", "a\xFF", kUtf8, Encoding::kUtf8, std::nullopt},
        {"cut UTF-8 name", "\xE3\x83", kUtf8, Encoding::kUtf8Bom, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<std::string> encoded = Encode(c.text, c.source, c.encoding);
        // Refusal must match exactly: a value where the case expects none, or none where it
        // expects one, ends this case before the field checks.
        ASSERT_EQ(encoded.has_value(), c.csv.has_value());
        // A refused text has no field to quote or read back.
        if (!encoded)
            continue;
        std::string field;
        AppendCsvField(field, *encoded);
        EXPECT_EQ(field, *c.csv);
        // A record of it reads back as the field.
        auto records = testing::ParseCsv(CsvRecord({*encoded, "next"}));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0], (testing::Record{*encoded, "next"}));
    }
}

TEST(TableText, DecimalsAreFixedAndNeverNegativeZero)
{
    EXPECT_EQ(Decimal(0.5775401069518716), "0.577540");
    // A tiny negative value rounds to zero and must print without a minus sign.
    EXPECT_EQ(Decimal(-0.0000001), "0.000000");
    EXPECT_EQ(Decimal(-1.25), "-1.250000");
    // A whole number still gets six decimal places.
    EXPECT_EQ(Decimal(52), "52.000000");
}

}  // namespace
}  // namespace varenta::table
