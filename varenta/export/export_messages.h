#pragma once
// varenta-export's own messages (UTF-8, for the console it writes to).
#include <string>

namespace varenta::table::export_messages {

// Said after any failure that leaves the earlier outputs as they were.
inline constexpr char kOldOutputsKept[] = "出力ファイルは元のままです。";
inline constexpr char kNothingWritten[] = "何も書き出していません。出力ファイルは元のままです。";
// Written from the signal handler (a plain array: no allocation there).
inline constexpr char kInterrupted[] = "\n書き出しを中断しました。出力ファイルは元のままです。\n";

// A subject left out of the table: "被験者 <base> を書き出せません。<reason>".
std::string SubjectNotWritten(const std::string& basePath, const std::string& reason);
// The reason for a remarks file whose age line is not a whole number.
std::string AgeNotWhole(const std::string& remarksPath);
// The reason for a field the output encoding cannot hold.
std::string ColumnNotHeld(const std::string& column, const std::string& encodingName);

}  // namespace varenta::table::export_messages
