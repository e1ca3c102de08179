#pragma once
// varenta-export's own messages (UTF-8, for the console it writes to).
#include <string>
#include <vector>

namespace varenta::table::export_messages {

// The command line, shown after a usage error.
inline constexpr char kUsage[] =
    "使い方: varenta-export [-o 出力.csv|出力.xlsx|-] [--encoding utf-8|utf-8-bom|shift-jis]\n"
    "                       [--stats 統計.csv] [--items 項目.csv] データディレクトリ|解答ファイル...\n";

// Usage errors, each a line: an option without its value, an encoding not
// offered, an unknown option, no input, no output.
std::string ValueMissingAfter(const std::string& option);
std::string EncodingNotOffered(const std::string& name);
std::string UnknownOption(const std::string& option);
inline constexpr char kNoInput[] = "データディレクトリか解答ファイルを指定してください。\n";
inline constexpr char kNoOutput[] = "出力先を -o で指定してください（標準出力は -o -）。\n";

// Said after any failure that leaves the earlier outputs as they were.
inline constexpr char kOldOutputsKept[] = "出力ファイルは元のままです。";
inline constexpr char kNothingWritten[] = "何も書き出していません。出力ファイルは元のままです。";
// Written from the signal handler (a plain array: no allocation there).
inline constexpr char kInterrupted[] = "\n書き出しを中断しました。出力ファイルは元のままです。\n";

// An output that could not be written before any old output was replaced.
inline constexpr char kExportStopped[] = "書き出しを中止しました。";
// After a failed rename, each output named with what it now holds.
inline constexpr char kOutputIsNew[] = "：新しい内容です。\n";
inline constexpr char kOutputIsOld[] = "：元のままです。\n";

// Said while waiting for another export writing to the same outputs.
inline constexpr char kWaitingForOtherExport[] =
    "別の varenta-export が同じ出力先に書き出しています。終わるのを待ちます。\n";

// The inputs: a data directory without subjects or that cannot be read
// (reason common::ErrorReason's), a name that is neither kind of input.
std::string NoSubjectsIn(const std::string& directory);
std::string DirectoryNotRead(const std::string& directory, const std::string& reason);
std::string NeitherDirectoryNorAnswerFile(const std::string& input);
// One subject number (base name) in several data directories ("." for the
// working directory): never merged into one table.
std::string SubjectInSeveralDirectories(const std::string& subject, const std::vector<std::string>& directories);

// An output refused before anything is read: a subject's own file, a name
// of the subject files' kind, or the same file as another output.
std::string OutputIsSubjectsFile(const std::string& output, const std::string& subject);
std::string OutputHasSubjectFileName(const std::string& output);
std::string OutputsAreOneFile(const std::string& first, const std::string& second);

// A subject left out of the table: "被験者 <base> を書き出せません。<reason>".
std::string SubjectNotWritten(const std::string& basePath, const std::string& reason);
// The reason for a remarks file whose age line is not a whole number.
std::string AgeNotWhole(const std::string& remarksPath);
// The reason for a field the output encoding cannot hold.
std::string ColumnNotHeld(const std::string& column, const std::string& encodingName);

}  // namespace varenta::table::export_messages
