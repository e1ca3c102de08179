#pragma once
// Sheetrun's fixed messages, Shift-JIS.
#include "sheetrun/card.h"
#include "varenta/core/messages.h"

#include <string>
#include <vector>

namespace sheetrun::messages {

// The command line, for --help on a console (UTF-8).
inline constexpr char kUsage[] =
    "使い方: sheetrun [--images フォルダー | --scanner 装置 [--scanner-option 名前=値]...] [--start]\n"
    "        sheetrun --blank-card 出力.pdf\n"
    "        sheetrun --version\n";

const std::string& WrongCardType();        // マークカードが違います！
const std::string& BadFileNumberMarks();   // ファイル番号欄のマークが正しくありません！
const std::string& BadAgeMarks();          // 年齢欄のマークが正しくありません！
const std::string& BadFileName();          // ファイル名が正しくありません！
const std::string& MissingAgeMark();       // 年齢欄のマークに欠落があります！
const std::string& BadSexMarks();          // 性別欄のマークが正しくありません！
std::string DoubleMarkedItem(int item);    // 第 n 項目の[ﾊｲ]と[ｲｲｴ]の両方に…
using varenta::messages::CannotWriteFile;  // two lines joined by CR LF
const std::string& CannotOpenReader();
const std::string& ReadingMethodRefused();
const std::string& ColumnCountRefused();
const std::string& FeedFailed();
const std::string& NoMarkCard();
const std::string& ReaderDidNotAnswer();   // マークカードリーダーが応答しません。
std::string AllCardsRead(int count);       // すべてのカードを読み取りました（n 枚）。
using varenta::messages::MissingConfig;    // 初期設定用ファイルがありません
const std::string& Prompt();               // マークカードをセットしてください。

// The label of a card in every message that names one (UTF-8): its place in
// the run and its origin (file number, page file), "2枚目（102）".
std::string CardLabel(int count, const std::string& origin);
// The same for the card an earlier, interrupted run was working on:
// "前回の 2枚目（102）".
std::string EarlierCardLabel(int count, const std::string& origin);

// A card whose report failed; card is "2枚目（102）" (UTF-8).
std::string ReportFailed(const std::string& card, int exitStatus);
std::string VarentaNotStarted(const std::string& card);
// A varenta of an unattended run that was ended after `seconds`.
std::string VarentaTimedOut(const std::string& card, int seconds);
// The print service did not answer for card (UTF-8): from it on no print
// job was sent; the PDFs lie beside the subjects' files.
std::string PrintQueueSkipped(const std::string& card);
// The cards of the run left without a report, shown when the run ends.
std::string FailedCards(const std::vector<std::string>& cards);
// The cards whose report exists only as its PDF ("2枚目（102）：/data/102.pdf",
// UTF-8, one a line), shown when the run ends.
std::string PdfOnlyCards(const std::vector<std::string>& cards);
// What became of the cards when the run ends: of the reader's cards, and of
// scanned pages.
std::string RunSummaryCards(int read, int written, int setAside, int refused);
std::string RunSummaryPages(int pages, int written, int setAside, int refused);

// Where a scanned card came from (UTF-8): the n-th page of the scanner
// ("スキャナーの 3 ページ目"), the n-th page of a file of several pages
// ("stack.tif（2ページ目）").
std::string ScannerPage(int page);
std::string PageOfFile(const std::string& fileName, int page);

// A scanned page that was not read as a card; card is "3枚目（scan003.png）",
// reason a sentence (UTF-8).
std::string PageNotRead(const std::string& card, const std::string& reason);
// A scanner that takes no resolution of leastDpi or more; tookDpi is the
// resolution it keeps (0: unknown).
std::string ScannerResolutionRefused(int leastDpi, double tookDpi);
// The scanner: SANE not started, the device not opened, a jam, a failed scan.
const std::string& ScannerNotReady();
std::string ScannerNotOpened(const std::string& device);
const std::string& ScannerJammed();
const std::string& ScannerNotRead();
// A backend option named for the scanner that it does not take.
std::string ScannerOptionRefused(const std::string& name, const std::string& value);
// A scanner without a feeder has read its sheet: the question for the next
// one, and its two answers (UTF-8).
const std::string& NextSheetQuestion();
inline constexpr const char* kScanNextSheet = "読み取り";
inline constexpr const char* kEndScanning = "終了";
// The run's progress while card (or page) count is read.
std::string ReadingCard(int count);
// The folder of scans (reason common::ErrorReason's, folder and path native):
// not opened, holding no page, or its card layout file not read.
std::string ImageFolderNotOpened(const std::string& reason, const std::string& folder);
std::string NoImagesInFolder(const std::string& folder);
std::string CardLayoutNotRead(const std::string& reason, const std::string& path);
// The module that reads scans (scan/scan_module.h) could not be loaded;
// reason is the loader's own text, module its path.
std::string ScanModuleNotLoaded(const std::string& reason, const std::string& module);
// Its reason when the file is there but of another build (UTF-8).
inline constexpr const char* kScanModuleOfAnotherBuild = "この sheetrun とは別の版のモジュールです";
// Reasons a scanned page is not read as a card (UTF-8), for PageNotRead.
namespace reasons {
inline constexpr const char* kNotAnImage = "画像ファイルではないため、読み飛ばしました。";
inline constexpr const char* kUnreadable = "ファイルを読み込めませんでした。";
inline constexpr const char* kDamaged = "画像ファイルが壊れているため、このページを読み取れませんでした。";
inline constexpr const char* kBrokenOff =
    "画像ファイルが途中で壊れているため、このページから先を読み取れませんでした。";
inline constexpr const char* kTooLarge =
    "画像が大きすぎるため、解答用紙のページとして読み取りませんでした（一辺 12000 画素、全体で 1 億 5000 万画素まで）。";
inline constexpr const char* kUnsupported = "この画像の色の形式には対応していません。グレーかカラーで読み取ってください。";
inline constexpr const char* kTooSmall =
    "画像が小さすぎて、マーク欄を読み取れません。150 dpi 以上で読み取ってください。";
inline constexpr const char* kNoCornerMarks =
    "四隅の位置合わせマークが見つかりません。白紙か、この解答用紙ではないページです。";
inline constexpr const char* kNotThisCard = "この解答用紙のページではありません。";
inline constexpr const char* kNoMarks = "マークが一つもありません。";
inline constexpr const char* kScannerImageUnreadable = "スキャナーの画像の形式を読み取れません。";
}  // namespace reasons
// A scanned card that the card decoding rejects, set aside; problems are
// the decoding's messages (Shift-JIS), card is "4枚目（scan004.png）" (UTF-8).
std::string CardSetAside(const std::string& card, const std::vector<std::string>& problems);
// The end of a run over scanned pages: every page of the run, the cards
// written, the cards set aside and the pages not read as cards.
std::string PagesRead(int pages, int written, int setAside, int refused);
// A scanned card with uncertain cells that nobody decided; one line per cell
// (UTF-8, "問 21：はい（13 行 10 位置）").
std::string UncertainCardNotWritten(const std::string& card, const std::vector<std::string>& cells);
// What a cell of the card means, in words (UTF-8): "問 37：はい",
// "ファイル番号 2 けた目：5", "年齢 十の位：3", "性別：男"; "" for the card
// type cell and cells outside the layout.
std::string FieldInWords(const CellMeaning& meaning);
// One cell in words (UTF-8): the field it belongs to first when it has one,
// then its row and position and what more is said ("問 37：はい（11 行 3
// 位置、読み取り値 2）").
std::string UncertainCellLine(int row, int position, const std::string& field,
                              const std::string& more = "");
// The pages of the run that were not written, shown when the run ends.
std::string PagesNotWritten(const std::vector<std::string>& cards);

// The review window of a scanned card (UTF-8). Its outline colours and
// their legend: a cell the examiner leaves marked, one left blank, and the
// cell chosen in the list.
namespace review {
inline constexpr const char* kTitle = "マークの確認";
inline constexpr const char* kUncertain =
    "枠で囲んだ欄は読み取りが確かではありません。用紙を見て、マークの有無を確かめてください"
    "（Space キーかクリックでマークの有無を切り替えます）。";
// %1: the decoding's reasons.
inline constexpr const char* kRejected =
    "このカードはこのままでは書き出せません：%1\n枠で囲んだ欄を用紙と見比べて、マークを正しく付け直してください。";
inline constexpr const char* kLegendMarked = "赤枠：マークあり";
inline constexpr const char* kLegendBlank = "橙枠：マークなし";
inline constexpr const char* kLegendChosen = "太枠：一覧で選んでいる欄";
inline constexpr const char* kMarkColumn = "マーク";
inline constexpr const char* kFieldColumn = "欄";
// After a row's coordinates: what the reader read there (0..9).
inline constexpr const char* kReading = "読み取り値 ";
inline constexpr const char* kConfirm = "確定";
inline constexpr const char* kSetAside = "保留（書き出さない）";
inline constexpr const char* kZoomIn = "拡大";
inline constexpr const char* kZoomOut = "縮小";
inline constexpr const char* kWholePage = "ページ全体";
// Escape or the window's close: asked before the card is set aside.
inline constexpr const char* kSetAsideQuestion = "このカードを保留にしますか？\n保留にしたカードは書き出されません。";
inline constexpr const char* kSetAsideYes = "保留にする";
inline constexpr const char* kSetAsideNo = "確認に戻る";
}  // namespace review

// Subject files of the card's number hold another subject (card is
// "2枚目（102）" or "2枚目（scan002.png）", number the file number; UTF-8):
// the question of an attended run (上書きする / 読み飛ばす), and the line of
// a card set aside.
std::string OverwriteQuestion(const std::string& card, const std::string& number);
std::string CardSetAsideForExistingSubject(const std::string& card, const std::string& number);
// A name file that is a symbolic link or not a regular file; nameFile its
// path (UTF-8).
std::string NameFileIgnored(const std::string& card, const std::string& nameFile);

// A card of an earlier run that was read but never handed over (card is
// "前回の 2枚目（102）"): its report made now, or its files not whole.
std::string InterruptedCardFinished(const std::string& card);
std::string InterruptedCardNotWritten(const std::string& card);
// A journal that cannot be read (journal its path, UTF-8).
std::string InterruptedCardUnknown(const std::string& journal);

// The card layout file of the printable card that cannot be used, for the
// console (UTF-8): "<kind>：<problem>" LF "<path>".
std::string CardLayoutUnusable(const std::string& kind, const std::string& problem, const std::string& path);

// Another reading run holds the working directory.
using varenta::messages::WorkDirectoryInUse;

}  // namespace sheetrun::messages
