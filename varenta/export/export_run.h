#pragma once
// varenta-export: every subject of the named data directories and answer
// files in one table, with group and item statistics.
#include "varenta/export/subject_list.h"
#include "varenta/export/table_text.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace varenta::table {

struct ExportOptions {
    std::vector<std::string> inputs;  // data directories and answer files
    std::string output;               // *.csv, *.xlsx or "-" (CSV on standard output)
    std::string statsPath;            // --stats, CSV
    std::string itemsPath;            // --items, CSV
    Encoding encoding = Encoding::kUtf8Bom;
    bool readOnly = false;            // --read-only: read the files, write nothing
};

// Parses argv[1..]; on a usage error returns nothing and sets message
// (UTF-8, Japanese).
std::optional<ExportOptions> ParseCommandLine(const std::vector<std::string>& args,
                                              std::string& message);

// Runs the export; messages (UTF-8) go to `errors`, a progress bar to
// standard error when it is a terminal. Returns the exit status:
// - 0 every subject was exported;
// - 1 a subject was left out (named; the others are exported), an input
//   could not be listed or holds no subject, or an output could not be
//   written (a full disk, a write error): then no output file is changed;
// - 2 an output is one of the files read or the same file as another
//   output: nothing is read or written.
// Outputs are staged in full and synced before the first replaces its old
// file; a failure before that leaves every old output as it was.
int RunExport(const ExportOptions& options, std::ostream& errors);

}  // namespace varenta::table
