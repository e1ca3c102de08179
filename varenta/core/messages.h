#pragma once
// The run driver's fixed messages (Shift-JIS) and the wording of failures
// that the driver reports on the spot.
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

namespace varenta::messages {

const std::string& MissingConfig();       // 初期設定用ファイルがありません
const std::string& MissingItemFile();     // Varentaの項目ファイルがありません
const std::string& EmptyFileName();       // ファイル名が入力されていません
const std::string& BadFileName();         // ファイル名に誤りがあります
const std::string& UnreadableRemarks();   // ファイルが読めません！ LF CR ディスク、…
const std::string& CannotWriteFile();     // ファイルが作成できません！ CR LF ディスク、…
const std::string& FileTrouble();         // a file message that cannot name its file
const std::string& NoHelpFile();          // help file not installed
const std::string& AppCaption();          // ヴァレンタシステム, every form's caption

// A Japanese description of an I/O, input or internal failure, naming the
// file as the user gave it and the system's reason in our own wording
// (common::ErrorReason), never the C library's English text:
//   I/O:      "ファイルが読めません：<path>" LF "（<reason>）" (が削除できません,
//             が作成できません for the other operations)
//   content:  "解答ファイルの2行目：<problem>" LF "ファイル：<path>"
std::string DescribeFailure(const std::exception& failure);

// A fixed message followed, on a line of its own, by the reason and the
// file of failure: "（<reason>：<path>）" for an I/O failure, "（<kind>：
// <path>）" for bad content; the fixed message alone for anything else.
// For messages whose wording is fixed ("ファイルが読めません！ ..."), so
// that they keep their bytes and still say why.
std::string WithReason(const std::string& fixedMessage, const std::exception& failure);

// A PDF copy of the report that could not be made (path native, UTF-8):
// "PDF ファイルが作成できません：<path>", the general file message when
// Shift-JIS cannot hold the path.
std::string CannotCreatePdf(const std::string& path);

// The printed copy's page design and font (names UTF-8; Shift-JIS text):
// refused [Page Design] values ("sidemargin=-5", listed with "、"), no
// Japanese fixed-pitch font at all, the font asked for not installed.
std::string PageDesignRefused(const std::vector<std::string>& values);
const std::string& NoJapaneseFont();
std::string FontNotFound(const std::string& wanted, const std::string& used);

// The print job (queue names UTF-8; Shift-JIS text, a name Shift-JIS
// cannot hold shown with "?"): the report not printed, no default queue, the
// named queue missing or refusing the job, the print service silent, the
// PDF copy not kept.
const std::string& ReportNotPrinted();
const std::string& NoDefaultQueue();
std::string QueueMissing(const std::string& queue);
std::string QueueRefused(const std::string& queue);
const std::string& PrintServiceSilent();
const std::string& PdfNotKept();

// For a console (UTF-8): "ファイルが作成できません：<reason>" LF "<path>".
std::string CannotCreateFileNamed(const std::string& reason, const std::string& path);

// Hand-off runs that end at once (names native, UTF-8; left out when
// Shift-JIS cannot hold them): no hand-off file, or no answer file to score.
std::string NoHandOffFile(const std::string& handOffName);
std::string NoAnswerFileToScore(const std::string& answerPath);

// A working directory that another reading run holds (both programs):
// "作業フォルダー <directory> は、別のカード読み取りが使用中です。…"
std::string WorkDirectoryInUse(const std::string& directory);

// What is wrong with the content of a file the system reads (UTF-8, as
// kind and problem of common::ContentError): the files as the user knows
// them, and the problems found in them.
namespace content {
inline constexpr char kAnswerFile[] = "解答ファイル";
inline constexpr char kRemarksFile[] = "備考ファイル";
inline constexpr char kHandOffFile[] = "引き継ぎファイル";
inline constexpr char kItemFile[] = "項目ファイル";
inline constexpr char kReportWorkFile[] = "レポートの作業ファイル";

// Answer file: the n-th answer (1 for the first) is not a whole number; no
// sex on the first line.
std::string AnswerNotWhole(int answer);
inline constexpr char kNoSex[] = "性別がありません";
// Remarks file: the age line does not begin with a number.
inline constexpr char kAgeNotANumber[] = "年齢が数字で始まっていません";
// Hand-off file: no name, a control character, bytes that are not
// Shift-JIS, a name longer than maxBytes.
inline constexpr char kNoSubjectFileName[] = "被験者のファイル名がありません";
inline constexpr char kControlCharacterInName[] = "ファイル名に制御文字があります";
inline constexpr char kNotShiftJis[] = "シフトJISとして読めない文字があります";
std::string NameTooLong(std::size_t maxBytes);
// Item file: a line longer than maxBytes; fewer lines than the form's items.
std::string LineTooLong(std::size_t maxBytes);
std::string TooFewItems(std::size_t lines, int needed);
}  // namespace content

}  // namespace varenta::messages
