/*
 * Builds sheetrun's user-facing texts: the fixed messages that messages.h declares, and the ones
 * filled in with counts, card labels, paths and reasons. Texts are composed in UTF-8, and most
 * pass through sjis::FromUtf8 or sjis::FromUtf8Lenient on the way out, so the results are
 * Shift-JIS. A few stay UTF-8 and must be converted by the message that carries them: the labels
 * and parts that other messages embed (CardLabel, ScannerPage, PageOfFile, FieldInWords,
 * UncertainCellLine), and CardLayoutUnusable. CardSetAside is the one mix: its problems are
 * already Shift-JIS and are appended unconverted between converted pieces.
 */
#include "messages.h"

#include "common/sjis.h"

#include <cmath>

namespace sheetrun::messages {

// Each SJIS_FIXED_TEXT line supplies one of the fixed texts that messages.h declares, under the
// same name, as a function returning const std::string&.
SJIS_FIXED_TEXT(WrongCardType, "マークカードが違います！ ")
SJIS_FIXED_TEXT(BadFileNumberMarks, "ファイル番号欄のマークが正しくありません！")
SJIS_FIXED_TEXT(BadAgeMarks, "年齢欄のマークが正しくありません！")
SJIS_FIXED_TEXT(BadFileName, "ファイル名が正しくありません！")
SJIS_FIXED_TEXT(MissingAgeMark, "年齢欄のマークに欠落があります！")
SJIS_FIXED_TEXT(BadSexMarks, "性別欄のマークが正しくありません！")
SJIS_FIXED_TEXT(CannotOpenReader, "ＯＭＲデバイスを開けませんでした。")
SJIS_FIXED_TEXT(ReadingMethodRefused, "読み取り方式の設定に失敗しました。")
SJIS_FIXED_TEXT(ColumnCountRefused, "読み取り行数の設定に失敗しました。")
SJIS_FIXED_TEXT(FeedFailed, "シート送りに失敗しました。")
SJIS_FIXED_TEXT(NoMarkCard, "マークカードがありません。")
SJIS_FIXED_TEXT(ReaderDidNotAnswer, "マークカードリーダーが応答しません。")
SJIS_FIXED_TEXT(Prompt, "マークカードをセットしてください。")

std::string AllCardsRead(int count)
{
    // Both halves are converted once, on the first call, and kept in function-local statics. Only
    // the decimal count, which is ASCII, is added on each call: count 12 gives the first half,
    // then "12", then " 枚）。".
    static const std::string before = sjis::FromUtf8("すべてのカードを読み取りました（");
    static const std::string after = sjis::FromUtf8(" 枚）。");
    return before + std::to_string(count) + after;
}

std::string DoubleMarkedItem(int item)
{
    // Same split as AllCardsRead: item 7 puts the digits "7" between the two halves that were
    // converted once.
    static const std::string before = sjis::FromUtf8("第 ");
    static const std::string after = sjis::FromUtf8(" 項目の[ﾊｲ]と[ｲｲｴ]の両方にマークがあります！");
    return before + std::to_string(item) + after;
}

}  // namespace sheetrun::messages

namespace sheetrun::messages {

// Stays UTF-8 because it is embedded in other messages, which convert the whole sentence.
// Converting it here would convert it twice.
std::string CardLabel(int count, const std::string& origin)
{
    return std::to_string(count) + "枚目（" + origin + "）";
}

std::string EarlierCardLabel(int count, const std::string& origin)
{
    // The prefix tells a card finished from the journal apart from a card of this run that has the
    // same count.
    return "前回の " + CardLabel(count, origin);
}

std::string ReportFailed(const std::string& card, int exitStatus)
{
    // card must still be UTF-8 here: the label and the sentence around it are converted together,
    // once.
    return sjis::FromUtf8(card + "：varenta が報告書を作成できませんでした（終了コード " +
                          std::to_string(exitStatus) + "）。");
}

std::string VarentaNotStarted(const std::string& card)
{
    return sjis::FromUtf8(card + "：varenta を起動できませんでした。報告書は作成されていません。");
}

std::string VarentaTimedOut(const std::string& card, int seconds)
{
    return sjis::FromUtf8(card + "：varenta が " + std::to_string(seconds) +
                          " 秒たっても終わらないため終了させました。報告書は作成されていません。");
}

std::string PrintQueueSkipped(const std::string& card)
{
    return sjis::FromUtf8("印刷サービスが応答しないため、" + card +
                          "から後のカードは印刷ジョブを送っていません。報告書の PDF は"
                          "各被験者のファイルと同じフォルダーにあります。");
}

std::string FailedCards(const std::vector<std::string>& cards)
{
    // The separator goes only between labels: {"2枚目（102）", "5枚目（105）"} gives "2枚目（102）、5枚目（105）".
    // An empty list leaves only the heading.
    std::string list;
    for (const auto& card : cards)
        list += (list.empty() ? "" : "、") + card;
    return sjis::FromUtf8("報告書を作成できなかったカードがあります：" + list);
}

std::string PdfOnlyCards(const std::vector<std::string>& cards)
{
    // After the heading, each card gets its own line: CR LF, then an indenting full-width space.
    // Like the other messages that carry paths, it goes through FromUtf8Lenient.
    std::string text = "印刷できなかったカードがあります。報告書は PDF として保存してあります。"
                       "プリンタの設定を確かめて、PDF を印刷してください：";
    for (const auto& card : cards)
        text += "\r\n　" + card;
    return sjis::FromUtf8Lenient(text);
}

std::string RunSummaryCards(int read, int written, int setAside, int refused)
{
    // The counts are printed as given; nothing here checks that written, set aside and refused add
    // up to read.
    return sjis::FromUtf8("読み取り終了：カード " + std::to_string(read) + " 枚（書き出し " + std::to_string(written) +
                          " 枚、保留 " + std::to_string(setAside) + " 枚、受け付けなかったカード " +
                          std::to_string(refused) + " 枚）");
}

std::string RunSummaryPages(int pages, int written, int setAside, int refused)
{
    return sjis::FromUtf8("読み取り終了：" + std::to_string(pages) + " ページ（書き出し " + std::to_string(written) +
                          " 枚、保留 " + std::to_string(setAside) + " 枚、読み取れなかったページ " +
                          std::to_string(refused) + " 枚）");
}

std::string ScannerResolutionRefused(int leastDpi, double tookDpi)
{
    // A tookDpi of 0 (unknown) or less drops the parenthesis. Otherwise the value is rounded to
    // whole dots per inch, so 299.6 shows as 300.
    std::string text = "スキャナーを " + std::to_string(leastDpi) + " dpi 以上で読み取るように設定できませんでした";
    if (tookDpi > 0)
        text += "（スキャナーの解像度：" + std::to_string(static_cast<int>(std::lround(tookDpi))) + " dpi）";
    return sjis::FromUtf8(text + "。");
}

SJIS_FIXED_TEXT(ScannerNotReady, "スキャナーを使う準備ができませんでした（SANE）。")
SJIS_FIXED_TEXT(ScannerJammed, "スキャナーで用紙が詰まりました。")
SJIS_FIXED_TEXT(ScannerNotRead, "スキャナーから読み取れませんでした。")
SJIS_FIXED_TEXT(NextSheetQuestion, "次の用紙をセットして［読み取り］、終わりなら［終了］を押してください。")

std::string ScannerOptionRefused(const std::string& name, const std::string& value)
{
    return sjis::FromUtf8Lenient("スキャナーの設定 " + name + " を「" + value + "」にできませんでした。");
}

std::string ReadingCard(int count)
{
    return sjis::FromUtf8(std::to_string(count) + " 枚目を読み取り中");
}

std::string ScannerNotOpened(const std::string& device)
{
    return sjis::FromUtf8Lenient("スキャナーを開けませんでした：" + device);
}

// Left UTF-8 and unconverted: it is an origin for CardLabel and is converted later with the
// message around it.
std::string ScannerPage(int page) { return "スキャナーの " + std::to_string(page) + " ページ目"; }

std::string PageOfFile(const std::string& fileName, int page)
{
    return fileName + "（" + std::to_string(page) + "ページ目）";
}

std::string ImageFolderNotOpened(const std::string& reason, const std::string& folder)
{
    return sjis::FromUtf8Lenient("画像フォルダーを開けませんでした：" + reason + "\r\n" + folder);
}

std::string ScanModuleNotLoaded(const std::string& reason, const std::string& module)
{
    return sjis::FromUtf8Lenient("画像を読み取るモジュールを読み込めませんでした：" + reason + "\r\n" + module +
                                 "\r\nsheetrun と一緒にインストールし直してください。");
}

std::string NoImagesInFolder(const std::string& folder)
{
    return sjis::FromUtf8Lenient("画像フォルダーに読み取るファイルがありません。\r\n" + folder);
}

std::string CardLayoutNotRead(const std::string& reason, const std::string& path)
{
    return sjis::FromUtf8Lenient("用紙定義ファイルを読み込めませんでした：" + reason + "\r\n" + path);
}

std::string PageNotRead(const std::string& card, const std::string& reason)
{
    return sjis::FromUtf8Lenient(card + "：" + reason);
}

std::string CardSetAside(const std::string& card, const std::vector<std::string>& problems)
{
    // card is converted on its own. The problems are appended as they come, because the decoding
    // already gives them in Shift-JIS. The closing sentence is converted separately, so converting
    // the joined text as a whole would convert the problems twice.
    std::string text = sjis::FromUtf8Lenient(card + "：");
    for (const std::string& problem : problems)
        text += problem;
    return text + sjis::FromUtf8("　このカードは書き出しませんでした。");
}

std::string PagesRead(int pages, int written, int setAside, int refused)
{
    // Same four counts as RunSummaryPages, but worded as the closing message of a run over pages.
    return sjis::FromUtf8("すべてのページを読み取りました（" + std::to_string(pages) + " ページ：書き出したカード " +
                          std::to_string(written) + " 枚、保留 " + std::to_string(setAside) +
                          " 枚、読み取れなかったページ " + std::to_string(refused) + " 枚）。");
}

std::string UncertainCardNotWritten(const std::string& card, const std::vector<std::string>& cells)
{
    // One indented line per cell follows the heading, each after CR LF. The cells come from
    // UncertainCellLine and stay UTF-8 until the whole text is converted.
    std::string text = card + "：確認の必要なマークがあるため、このカードは書き出しませんでした。";
    for (const std::string& cell : cells)
        text += "\r\n　" + cell;
    return sjis::FromUtf8Lenient(text);
}

std::string FieldInWords(const CellMeaning& m)
{
    switch (m.field) {
    case CardField::kFileNumber:
        return "ファイル番号 " + std::to_string(m.place) + " けた目：" + std::to_string(m.digit);
    case CardField::kAgeTens:
        return "年齢 十の位：" + std::to_string(m.digit);
    case CardField::kAgeUnits:
        return "年齢 一の位：" + std::to_string(m.digit);
    case CardField::kMale:
        return "性別：男";
    case CardField::kFemale:
        return "性別：女";
    case CardField::kAnswerYes:
        return "問 " + std::to_string(m.item) + "：はい";
    case CardField::kAnswerNo:
        return "問 " + std::to_string(m.item) + "：いいえ";
    // The card type cell and kNone leave the switch and get the empty string. UncertainCellLine
    // reads that as no field and shows the position alone.
    case CardField::kCardType:
    case CardField::kNone:
        break;
    }
    return "";
}

std::string UncertainCellLine(int row, int position, const std::string& field, const std::string& more)
{
    // more is joined with "、" only when it is non-empty. Row 4, position 7, with empty field and
    // empty more, gives just "4 行 7 位置".
    const std::string where =
        std::to_string(row) + " 行 " + std::to_string(position) + " 位置" + (more.empty() ? "" : "、" + more);
    return field.empty() ? where : field + "（" + where + "）";
}

std::string PagesNotWritten(const std::vector<std::string>& cards)
{
    std::string list;
    // Joined like FailedCards: the separator goes only between labels.
    for (const auto& card : cards)
        list += (list.empty() ? "" : "、") + card;
    return sjis::FromUtf8Lenient("書き出さなかったページがあります：" + list);
}

std::string OverwriteQuestion(const std::string& card, const std::string& number)
{
    // card and number arrive in UTF-8. The text ends in the overwrite question that
    // ReadingRun::mayReplace puts to ConfirmOverwrite.
    return sjis::FromUtf8Lenient(card + "：ファイル番号 " + number +
                   " の被験者ファイルがすでにあり、このカードとは解答・性別・年齢が違います。\r\n"
                   "別の被験者の記録かもしれません。上書きしますか？");
}

std::string CardSetAsideForExistingSubject(const std::string& card, const std::string& number)
{
    return sjis::FromUtf8Lenient(card + "：ファイル番号 " + number +
                   " の被験者ファイルがすでにあり、このカードとは解答・性別・年齢が違うため、"
                   "このカードは書き出しませんでした。");
}

std::string NameFileIgnored(const std::string& card, const std::string& nameFile)
{
    return sjis::FromUtf8Lenient(card + "：名前ファイル " + nameFile +
                   " はシンボリックリンクか通常のファイルではないため、読みませんでした（氏名は空欄です）。");
}

std::string InterruptedCardFinished(const std::string& card)
{
    return sjis::FromUtf8Lenient(card + "：前回の読み取りが途中で終わっていたため、このカードの報告書を作成しました。");
}

std::string InterruptedCardNotWritten(const std::string& card)
{
    return sjis::FromUtf8Lenient(card + "：前回の読み取りが途中で終わり、被験者ファイルがそろっていません。"
                          "このカードをもう一度読み取ってください。");
}

std::string InterruptedCardUnknown(const std::string& journal)
{
    return sjis::FromUtf8Lenient("前回の読み取りが途中で終わっていますが、記録ファイル " + journal +
                   " が読めないため、どのカードかわかりません。最後に読み取ったカードを確認してください。");
}

std::string CardLayoutUnusable(const std::string& kind, const std::string& problem, const std::string& path)
{
    // Left UTF-8 and joined with a bare LF, since it is meant for the console and not a window.
    return kind + "：" + problem + "\n" + path;
}

}  // namespace sheetrun::messages
