/*
 * Builds the fixed Japanese texts of the administration forms as Shift-JIS strings. The fixed
 * messages and the instruction lines are converted from UTF-8 on first use and kept in
 * function-local statics. The record-field, progress and unstorable-field texts are built anew on
 * each call from the numbers they are given. A line number outside its range throws
 * common::InternalError rather than reading past the table.
 */
#include "administration_texts.h"

#include "common/errors.h"
#include "common/sjis.h"
#include "varenta/core/run_state.h"

#include <array>

namespace varenta::texts {

const std::string& InstructionLine(int line)
{
    // Converted once, on the first call, and kept for the program's life, so the returned
    // reference stays valid between calls.
    static const std::array<std::string, kInstructionLines> lines = {
        sjis::FromUtf8("　だいたい自分にあてはまるときは「はい」を、そうでない"),
        sjis::FromUtf8("ときは「いいえ」を選んでください。深く考えこまないで、"),
        sjis::FromUtf8("感じたままを選んでください。どうしても決められないときは"),
        sjis::FromUtf8("「？」を選んでください。マウスの左ボタンか、キーボードの"),
        sjis::FromUtf8("Y N ? を押します。わからない人は先生に聞きましょう。"),
        sjis::FromUtf8("　途中でやめたいときは、「中断」を選んでください。"),
        sjis::FromUtf8("  質問を始めたいと思いますが、よろしいでしょうか？"),
    };
    if (line < 1 || line > kInstructionLines)
        throw common::InternalError("instruction line " + std::to_string(line) + " outside 1..7");
    return lines[static_cast<std::size_t>(line - 1)];
}

// Defines UndecidedMessage() as the header declares it. Its lines are joined by LF CR, the reverse
// of the CR LF used by the messages below.
SJIS_FIXED_TEXT(UndecidedMessage,
             "申し訳ありませんが、\n\r"
             "あなたの答えには「？」が多いようです。\n\r"
             "これから「？」と答えた質問だけを、もう一度出します。\n\r"
             "「はい」か「いいえ」で答えられないか、\n\r"
             "どうかよく考えてください。")

SJIS_FIXED_TEXT(InterruptionQuestion,
             "中断すると今の質問までの回答しか保存しません。\r\n"
             "Varentaの実施を中断してよろしいですか？")

SJIS_FIXED_TEXT(CompleteEndText,
             "質問はこれで終りです。\r\n"
             "長時間、ご協力ありがとうございました。")

SJIS_FIXED_TEXT(InterruptedEndText,
             "Varentaの実施を中断しました。\r\n"
             "作業結果は保存しましたから、\r\n"
             "別の機会にこの続きができます。")

SJIS_FIXED_TEXT(AnswersNotSavedText,
             "回答を保存できませんでした。\r\n"
             "検査者に知らせてください。")

SJIS_FIXED_TEXT(EnterAgeMessage, "年齢を入力してください")
SJIS_FIXED_TEXT(AgeNotNumberMessage, "年齢は数字で入力してください")
SJIS_FIXED_TEXT(ChooseSexMessage, "男性か女性か、選択してください")

std::string UnstorableFieldMessage(int line)
{
    // The field names of the ten remarks lines, in line order, kept as UTF-8 and converted
    // together with the whole message on each call.
    static const std::array<const char*, 10> names = {
        "氏名", "年齢", "実施日", "実施者", "住所", "学歴", "職業", "婚姻状態", "兄弟姉妹", "主症状",
    };
    if (line < 1 || line > static_cast<int>(names.size()))
        throw common::InternalError("record line " + std::to_string(line) + " outside 1..10");
    return sjis::FromUtf8(std::string("「") + names[static_cast<std::size_t>(line - 1)] +
                          "」に使えない文字があります。別の文字で入力してください");
}

std::string RecordRoomText(int bytesLeft)
{
    // Full-width characters take two bytes each, so the character count is half the bytes, rounded
    // down: 53 bytes left reads 全角 26 字.
    return sjis::FromUtf8("残り " + std::to_string(bytesLeft) + " バイト（全角 " +
                          std::to_string(bytesLeft / 2) + " 字）");
}

std::string RecordFieldFullText()
{
    // The limit is read from kRemarkBytes, so this text follows any change to it.
    return sjis::FromUtf8("これ以上は入りません（" + std::to_string(kRemarkBytes) + " バイト）");
}

std::string RecordFieldRuleText()
{
    // Built from the same kRemarkBytes as the full-field text, so the tool tip and the limit
    // agree.
    return sjis::FromUtf8("1 行 " + std::to_string(kRemarkBytes) +
                          " バイトまで（全角は 1 字 2 バイト、半角は 1 字 1 バイト）");
}

std::string ProgressText(const ItemView& view)
{
    // In the repeat pass the item number means little, so the text shows the count of undecided
    // items still left instead.
    if (view.repeatPass)
        return sjis::FromUtf8("もう一度：残り " + std::to_string(view.itemsLeft) + " 問");
    // Digits, spaces and the slash are the same bytes in Shift-JIS, so no conversion is needed:
    // item 12 gives "12 / " followed by kItemCount.
    return std::to_string(view.item) + " / " + std::to_string(kItemCount);
}

}  // namespace varenta::texts
