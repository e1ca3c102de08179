#pragma once
// The subjects an export reads: every answer file (.VRT) of the named data
// directories and the answer files named one by one, each subject once.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace varenta::table {

// Sorted by base name (then by directory). Only names are held: a base name
// (short enough to live inside its string) and the index of its directory
// per subject. A directory is known by its device and inode, so one given
// as "d", "d/", "./d" or by its absolute path is one directory, listed
// under the spelling that came first.
struct SubjectList {
    struct Entry {
        std::string file;
        std::uint32_t directory;
    };
    std::vector<std::string> directories;  // "" is the working directory
    std::vector<Entry> entries;

    std::size_t size() const { return entries.size(); }
    std::string BasePath(std::size_t i) const;
};

// Reports on `errors` (UTF-8, Japanese), and makes `failed` true for, an
// input that is neither a directory nor an answer file (with or without
// ".VRT"), a directory that cannot be read, a directory without a single
// answer file, and a subject number (base name) found in more than one
// directory (shards of one programme read into separate data directories
// must not number two subjects alike; the table's `file` column could not
// tell them apart). The same file named twice is one subject.
SubjectList CollectSubjects(const std::vector<std::string>& inputs, std::ostream& errors,
                            bool& failed);

}  // namespace varenta::table
