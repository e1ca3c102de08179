#pragma once
// varenta-export: every subject of the named data directories and answer
// files in one table, with group and item statistics.
#include "varenta/export/table_text.h"

#include <cstdint>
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

extern const char* const kUsage;

// The subjects to export, sorted by base name (then by directory), each
// once. Only names are held: a base name (short enough to live inside its
// string) and the index of its directory per subject.
struct SubjectList {
    struct Entry {
        std::string file;
        std::uint32_t directory;
    };
    std::vector<std::string> directories;
    std::vector<Entry> entries;

    std::size_t size() const { return entries.size(); }
    std::string BasePath(std::size_t i) const;
};

// An input that is neither a directory nor an answer file (with or without
// ".VRT") is reported on `errors` and makes `failed` true.
SubjectList CollectSubjects(const std::vector<std::string>& inputs, std::ostream& errors,
                            bool& failed);

// Runs the export; messages (UTF-8) go to `errors`, a progress bar to
// standard error when it is a terminal. Returns the exit status: 0 when
// every subject was exported, 1 when a subject was left out or an output
// could not be written (then no output file is changed).
int RunExport(const ExportOptions& options, std::ostream& errors);

}  // namespace varenta::table
