/*
 * Checks the Japanese text that messages::DescribeFailure gives each kind of failure, and how
 * messages::WithReason adds a reason to a fixed message. For an IoError the first line depends on
 * the operation: open and read say the file cannot be read, while write, create, close and rename
 * say it cannot be made. A second line then gives the errno in the program's own wording. A
 * ContentError names its kind, line and file, and encoding and input errors get fixed sentences.
 */
#include "varenta/core/messages.h"

#include "common/errors.h"
#include "common/sjis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace varenta {
namespace {

using common::IoOperation;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// DescribeFailure gives Shift-JIS bytes; converting them lets every expectation be written as a
// UTF-8 literal.
std::string Shown(const std::exception& failure)
{
    return sjis::ToUtf8(messages::DescribeFailure(failure));
}

TEST(FailureMessages, SystemReasonsAreOurOwnJapaneseWording)
{
    // Error 0 adds no reason line at all, and an errno with no wording of its own (EXDEV here)
    // falls back to a generic system-error text carrying its number.
    struct Case {
        common::IoOperation operation;
        int error;
        const char* expected;
    } cases[] = {
        {IoOperation::kOpen, ENOENT, "ファイルが読めません：/d/s.REM\n（ファイルまたはフォルダーがありません）"},
        {IoOperation::kOpen, EACCES, "ファイルが読めません：/d/s.REM\n（アクセスが許可されていません）"},
        {IoOperation::kWrite, ENOSPC, "ファイルが作成できません：/d/s.REM\n（ディスクに空きがありません）"},
        {IoOperation::kCreate, EROFS, "ファイルが作成できません：/d/s.REM\n（読み取り専用のディスクです）"},
        {IoOperation::kRead, EISDIR, "ファイルが読めません：/d/s.REM\n（ファイルではなくフォルダーです）"},
        {IoOperation::kCreate, ENAMETOOLONG, "ファイルが作成できません：/d/s.REM\n（名前が長すぎます）"},
        {IoOperation::kDelete, EXDEV, "ファイルが削除できません：/d/s.REM\n（システムのエラーです（エラー番号 18））"},
        {IoOperation::kWrite, 0, "ファイルが作成できません：/d/s.REM"},
        {IoOperation::kClose, 0, "ファイルが作成できません：/d/s.REM"},
        {IoOperation::kRename, 0, "ファイルが作成できません：/d/s.REM"},
    };
    for (const Case& c : cases) {
        const std::string shown = Shown(common::IoError(c.operation, "/d/s.REM", c.error));
        EXPECT_EQ(shown, c.expected);
        // The reason must be the program's own text, never the C library's strerror message; the
        // check is skipped for 0, which has no reason.
        if (c.error != 0) {
            EXPECT_THAT(shown, Not(HasSubstr(std::strerror(c.error))));
        }
    }
}

TEST(FailureMessages, ContentAndEncodingFailuresNameTheFileAndLine)
{
    EXPECT_EQ(Shown(common::ContentError("解答ファイル", "/d/s.VRT", 2, "3番目の解答が整数ではありません")),
              "解答ファイルの2行目：3番目の解答が整数ではありません\nファイル：/d/s.VRT");
    EXPECT_EQ(Shown(common::ContentError("項目ファイル", "/x/varenta.TXT", 0, "項目が3行しかありません")),
              "項目ファイル：項目が3行しかありません\nファイル：/x/varenta.TXT");
    EXPECT_EQ(Shown(common::EncodingError(common::EncodingError::kFromShiftJis, "byte 0xFF")),
              "シフトJISとして読めない文字があります。");
    EXPECT_EQ(Shown(common::InputError("x")), "ファイルの内容に誤りがあります。");
}

TEST(FailureMessages, APathOutsideShiftJisIsStillNamed)
{
    // U+00E9 and an emoji have no Shift-JIS form; the rest of the path shows.
    EXPECT_EQ(Shown(common::IoError(IoOperation::kOpen, "/d/caf\u00e9\U0001F600/s.VRT", ENOENT)),
              "ファイルが読めません：/d/caf?" "?/s.VRT\n（ファイルまたはフォルダーがありません）");
}

TEST(FailureMessages, FixedMessagesKeepTheirBytesAndGainTheReason)
{
    // WithReason keeps the fixed bytes as they are and appends a newline and a parenthesised
    // reason: the errno wording and path for an IoError, the kind and path for a ContentError; any
    // other exception adds nothing.
    const std::string& fixed = messages::UnreadableRemarks();
    const std::string shown =
        messages::WithReason(fixed, common::IoError(IoOperation::kOpen, "/d/s.REM", EACCES));
    EXPECT_THAT(shown, StartsWith(fixed));
    EXPECT_EQ(sjis::ToUtf8(shown.substr(fixed.size())),
              "\n（アクセスが許可されていません：/d/s.REM）");
    EXPECT_EQ(sjis::ToUtf8(messages::WithReason(
                  fixed, common::ContentError("解答ファイル", "/d/s.VRT", 2, "x"))
                               .substr(fixed.size())),
              "\n（解答ファイル：/d/s.VRT）");
    EXPECT_EQ(messages::WithReason(fixed, std::runtime_error("x")), fixed);
}

}  // namespace
}  // namespace varenta
