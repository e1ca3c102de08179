#include "common/errors.h"
#include "common/sjis.h"

#include <gtest/gtest.h>

namespace {

TEST(Sjis, RoundTripsJapaneseAndAscii)
{
    const std::string utf8 = "年齢 age　（全角）";
    std::string cp932 = sjis::FromUtf8(utf8);
    EXPECT_EQ(cp932.substr(0, 4), "\x94\x4E\x97\xEE");  // 年齢
    EXPECT_EQ(sjis::ToUtf8(cp932), utf8);
}

TEST(Sjis, RefusesWhatShiftJisCannotHold)
{
    EXPECT_THROW(sjis::FromUtf8("emoji 😀"), common::InputError);
    EXPECT_FALSE(sjis::TryFromUtf8("한국어").has_value());
    EXPECT_THROW(sjis::ToUtf8("\x81"), common::InputError);  // lone lead byte
    EXPECT_EQ(sjis::ToUtf8Lenient("a\x81"), "a\xEF\xBF\xBD");
}

// Names inside messages: whatever Shift-JIS cannot hold shows as "?", one
// for each character or stray byte, and nothing around it is lost.
TEST(Sjis, LenientConversionMarksOnlyWhatCannotBeHeld)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::string expected;
    } cases[] = {
        {"ascii", "card101", "card101"},
        {"japanese", "山田", sjis::FromUtf8("山田")},
        {"hangul", "a한b", "a?b"},
        {"emoji", "😀山", "?" + sjis::FromUtf8("山")},
        {"stray byte", "\xFF" "山", "?" + sjis::FromUtf8("山")},
        {"lead byte without its continuation", "\xC3" "A", "?A"},
        {"truncated at the end", "a\xE5\xB1", "a??"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sjis::FromUtf8Lenient(c.utf8), c.expected);
    }
}

TEST(Sjis, CutNeverSplitsADoubleByteCharacter)
{
    const std::string text = sjis::FromUtf8("aあいう");  // 1 + 2 + 2 + 2 bytes
    struct Case {
        std::size_t limit;
        std::size_t expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {6, 5}, {7, 7}, {100, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(sjis::CutBytes(text, c.limit).size(), c.expected) << "limit " << c.limit;
    // Half-width katakana (0xA1-0xDF) are single bytes.
    EXPECT_EQ(sjis::CutBytes(sjis::FromUtf8("ｱｲｳ"), 2).size(), 2u);
}

TEST(Sjis, RowsBreakAtTheLastWholeCharacter)
{
    // 59 ASCII bytes then a double-byte character: the first row stops at 59.
    std::string text(59, 'x');
    text += sjis::FromUtf8("漢字");
    EXPECT_EQ(sjis::RowEnd(text, 0, 60), 59u);
    EXPECT_EQ(sjis::RowEnd(text, 59, 60), text.size());
    EXPECT_EQ(sjis::RowEnd(text, text.size(), 60), text.size());
}

}  // namespace
