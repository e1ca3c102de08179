/*
 * Builds the Japanese text of the messages that both programs show. Fixed messages sit behind
 * accessors as Shift-JIS text; the other functions build a message from an exception, a path or a
 * name. The wording is put together in UTF-8 and converted with the strict sjis::FromUtf8. File,
 * queue, font and directory names go through sjis::FromUtf8Lenient, or sjis::TryFromUtf8 where the
 * name may be left out. DescribeFailure and detail test the exception's dynamic type against the
 * common error classes. The content helpers return UTF-8 problem texts that travel inside
 * common::ContentError and come back through DescribeFailure.
 */
#include "messages.h"

#include "common/errors.h"
#include "common/sjis.h"


namespace varenta::messages {

namespace {

// What could not be done to a file, and the advice that closes the fixed
// two-line file messages of both programs.
constexpr char kCannotRead[] = "ファイルが読めません";
constexpr char kCannotDelete[] = "ファイルが削除できません";
constexpr char kCannotCreate[] = "ファイルが作成できません";
constexpr char kCheckDiskAndPath[] = "ディスク、パス名を確認してください。";

}  // namespace

// Each entry defines the accessor of that name declared in messages.h, which gives the text in
// Shift-JIS; the two file messages below are built from the shared pieces, so their bytes match
// the fixed wording exactly.
SJIS_FIXED_TEXT(MissingConfig, "初期設定用ファイルがありません")
SJIS_FIXED_TEXT(MissingItemFile, "Varentaの項目ファイルがありません")
SJIS_FIXED_TEXT(EmptyFileName, "ファイル名が入力されていません")
SJIS_FIXED_TEXT(BadFileName, "ファイル名に誤りがあります")
// The first line ends in a blank; LF CR between the lines in varenta's
// remarks message, CR LF in sheetrun's write message.
SJIS_FIXED_TEXT(UnreadableRemarks, std::string(kCannotRead) + "！ \n\r" + kCheckDiskAndPath)
SJIS_FIXED_TEXT(CannotWriteFile, std::string(kCannotCreate) + "！ \r\n" + kCheckDiskAndPath)
SJIS_FIXED_TEXT(FileTrouble, "ファイルの入出力でエラーが発生しました。")
SJIS_FIXED_TEXT(NoHelpFile, "ヘルプファイル MAIN.HLP はインストールされていません。")
SJIS_FIXED_TEXT(AppCaption, "ヴァレンタシステム")

namespace {

// Strict conversion, used only for our own wording; user-supplied names are converted separately
// so that the wording is never run through the lenient path.
std::string toSjis(const std::string& utf8) { return sjis::FromUtf8(utf8); }

// What the user is told could not be done to the file.
const char* FailedVerb(common::IoOperation operation)
{
    // Open is grouped with read, and every operation that writes or moves the file shares the
    // "cannot create" verb; an IoError's operation picks only the verb, never the layout.
    switch (operation) {
    case common::IoOperation::kOpen:
    case common::IoOperation::kRead:
        return kCannotRead;
    case common::IoOperation::kDelete:
        return kCannotDelete;
    case common::IoOperation::kCreate:
    case common::IoOperation::kWrite:
    case common::IoOperation::kClose:
    case common::IoOperation::kRename:
        return kCannotCreate;
    }
    // Reached only by an operation value that the switch does not list.
    return kCannotCreate;
}

// The reason line of a failure ("（理由：ファイル）" for a file error).
std::string detail(const std::exception& failure)
{
    if (auto io = dynamic_cast<const common::IoError*>(&failure)) {
        // Error 0 means there is no system error number, so the line carries the path alone, e.g.
        // "（<path>）".
        if (io->error() == 0)
            return toSjis("（") + sjis::FromUtf8Lenient(io->path()) + toSjis("）");
        return toSjis("（" + common::ErrorReason(io->error()) + "：") + sjis::FromUtf8Lenient(io->path()) +
               toSjis("）");
    }
    // For bad content the file's kind takes the place of the reason, e.g. "（解答ファイル：<path>）"; the
    // line number is not shown here.
    if (auto content = dynamic_cast<const common::ContentError*>(&failure))
        return toSjis("（" + content->kind() + "：") + sjis::FromUtf8Lenient(content->path()) + toSjis("）");
    // Any other exception gives no reason line, which WithReason relies on to return the fixed
    // message untouched.
    return {};
}

}  // namespace

std::string DescribeFailure(const std::exception& failure)
{
    if (auto io = dynamic_cast<const common::IoError*>(&failure)) {
        // The path is converted on its own, leniently, and appended after the colon, e.g.
        // "ファイルが削除できません：<path>".
        std::string text =
            toSjis(std::string(FailedVerb(io->operation())) + "：") + sjis::FromUtf8Lenient(io->path());
        // The reason goes on a second line only when a system error number was recorded.
        if (io->error() != 0)
            text += toSjis("\n（" + common::ErrorReason(io->error()) + "）");
        return text;
    }
    if (auto content = dynamic_cast<const common::ContentError*>(&failure)) {
        std::string where = content->kind();
        if (content->line() > 0)
            where += "の" + std::to_string(content->line()) + "行目";
        return toSjis(where + "：" + content->problem() + "\nファイル：") +
               sjis::FromUtf8Lenient(content->path());
    }
    // The direction decides the wording: text that could not be written out in Shift-JIS, or bytes
    // that could not be read as Shift-JIS.
    if (auto encoding = dynamic_cast<const common::EncodingError*>(&failure)) {
        return toSjis(encoding->direction() == common::EncodingError::kToShiftJis
                        ? "シフトJISで表せない文字があります。"
                        : "シフトJISとして読めない文字があります。");
    }
    if (dynamic_cast<const common::InputError*>(&failure))
        return toSjis("ファイルの内容に誤りがあります。");
    // Anything unrecognised is reported as an internal error, with what() passed through the
    // strict converter.
    return toSjis(std::string("内部エラーが発生しました。\n（") + failure.what() + "）");
}

std::string WithReason(const std::string& fixedMessage, const std::exception& failure)
{
    const std::string reason = detail(failure);
    // An empty reason keeps the fixed message byte for byte; otherwise the reason follows on its
    // own line.
    if (reason.empty())
        return fixedMessage;
    return fixedMessage + "\n" + reason;
}

namespace {

// Shift-JIS text of a UTF-8 message that names a native path; without the
// path when Shift-JIS cannot hold it.
std::string MessageNaming(const std::string& before, const std::string& path, const std::string& after)
{
    // The path is kept only when the whole message converts; otherwise the message is rebuilt
    // without it, so the user still sees the sentence.
    if (auto text = sjis::TryFromUtf8(before + path + after))
        return *text;
    return sjis::FromUtf8(before + after);
}

}  // namespace

std::string NoHandOffFile(const std::string& handOffName)
{
    return MessageNaming("引き継ぎファイル ", handOffName, " が見つかりません。\n処理する被験者がないため終了します。");
}

std::string NoAnswerFileToScore(const std::string& answerPath)
{
    return MessageNaming("解答ファイルがありません：", answerPath, "\n性別を尋ねる人がいないため終了します。");
}

std::string CannotCreatePdf(const std::string& path)
{
    // Unlike MessageNaming, a path Shift-JIS cannot hold falls back to the general file-trouble
    // message, because the sentence is only the path.
    if (auto text = sjis::TryFromUtf8("PDF " + std::string(kCannotCreate) + "：" + path))
        return *text;
    return FileTrouble();
}

std::string PageDesignRefused(const std::vector<std::string>& refused)
{
    std::string values;
    for (const std::string& value : refused)
        values += (values.empty() ? "" : "、") + value;
    return sjis::FromUtf8Lenient("[Page Design] の値（" + values +
                                 "）は使えません（負の値か、本文の入る余地が残りません）。既定の紙面設計で印刷します。");
}

SJIS_FIXED_TEXT(NoJapaneseFont, "日本語の等幅フォントが見つからないため、報告書を印刷できません。")

std::string FontNotFound(const std::string& wanted, const std::string& used)
{
    return sjis::FromUtf8Lenient("フォント「" + wanted + "」が見つからないため、" + used + " で印刷します。");
}

SJIS_FIXED_TEXT(ReportNotPrinted, "報告書を印刷できませんでした。")
SJIS_FIXED_TEXT(NoDefaultQueue, "既定のプリンタがないため、報告書を印刷できませんでした。")
SJIS_FIXED_TEXT(PrintServiceSilent, "印刷サービスが応答しません。報告書を印刷できませんでした。")
SJIS_FIXED_TEXT(PdfNotKept, "報告書の PDF を保存できませんでした。")

std::string QueueMissing(const std::string& queue)
{
    return sjis::FromUtf8Lenient("プリンタ「" + queue + "」がないため、報告書を印刷できませんでした。");
}

std::string QueueRefused(const std::string& queue)
{
    return sjis::FromUtf8Lenient("プリンタ「" + queue + "」が印刷を受け付けなかったため、報告書を印刷できませんでした。");
}

std::string CannotCreateFileNamed(const std::string& reason, const std::string& path)
{
    // Left in UTF-8 with no conversion, because the text goes to a console; a reason and path
    // given in another encoding are passed through as they are.
    return std::string(kCannotCreate) + "：" + reason + "\n" + path;
}

std::string WorkDirectoryInUse(const std::string& directory)
{
    // The directory is converted leniently between two strictly converted pieces of wording.
    return toSjis("作業フォルダー ") + sjis::FromUtf8Lenient(directory) +
           toSjis(" は、別のカード読み取り（sheetrun）が使用中です。\n"
                  "同じフォルダーで二つの読み取りは同時に行えません。その読み取りが終わってから、もう一度実行してください。");
}

namespace content {

// UTF-8, to be converted when the failure is described; AnswerNotWhole(3) gives
// "3番目の解答が整数ではありません".
std::string AnswerNotWhole(int answer) { return std::to_string(answer) + "番目の解答が整数ではありません"; }

std::string NameTooLong(std::size_t maxBytes)
{
    return "ファイル名が長すぎます（" + std::to_string(maxBytes) + "バイトまで）";
}

std::string LineTooLong(std::size_t maxBytes) { return "行が長すぎます（" + std::to_string(maxBytes) + "バイトまで）"; }

// TooFewItems(65, 70) gives "項目が65行しかありません（70行必要です）".
std::string TooFewItems(std::size_t lines, int needed)
{
    return "項目が" + std::to_string(lines) + "行しかありません（" + std::to_string(needed) + "行必要です）";
}

}  // namespace content

}  // namespace varenta::messages
