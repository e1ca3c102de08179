#pragma once
// varenta-export's own messages (UTF-8, for the console it writes to).
#include <string>
#include <vector>

namespace varenta::table::export_messages {

// Said after any failure that leaves the earlier outputs as they were.
inline constexpr char kOldOutputsKept[] = "出力ファイルは元のままです。";
inline constexpr char kNothingWritten[] = "何も書き出していません。出力ファイルは元のままです。";
// Written from the signal handler (a plain array: no allocation there).
inline constexpr char kInterrupted[] = "\n書き出しを中断しました。出力ファイルは元のままです。\n";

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
