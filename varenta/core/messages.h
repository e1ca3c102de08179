#pragma once
// The run driver's fixed messages (Shift-JIS) and the wording of failures
// that the driver reports on the spot.
#include <exception>
#include <string>

namespace varenta::messages {

const std::string& MissingConfig();       // 初期設定用ファイルがありません
const std::string& MissingItemFile();     // Varentaの項目ファイルがありません
const std::string& EmptyFileName();       // ファイル名が入力されていません
const std::string& BadFileName();         // ファイル名に誤りがあります
const std::string& UnreadableRemarks();   // ファイルが読めません！ LF CR ディスク、…
const std::string& CannotWriteFile();     // ファイルが作成できません！ CR LF ディスク、…
const std::string& FileTrouble();         // a file message that cannot name its file
const std::string& NoHelpFile();          // help file not installed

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

// For a console (UTF-8): "ファイルが作成できません：<reason>" LF "<path>".
std::string CannotCreateFileNamed(const std::string& reason, const std::string& path);

// Hand-off runs that end at once (names native, UTF-8; left out when
// Shift-JIS cannot hold them): no hand-off file, or no answer file to score.
std::string NoHandOffFile(const std::string& handOffName);
std::string NoAnswerFileToScore(const std::string& answerPath);

// A working directory that another reading run holds (both programs):
// "作業フォルダー <directory> は、別のカード読み取りが使用中です。…"
std::string WorkDirectoryInUse(const std::string& directory);

}  // namespace varenta::messages
