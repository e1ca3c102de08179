/*
 * Builds the SubjectList from the command-line inputs. CollectSubjects sorts each input into one
 * of three kinds and hands it to a single Collector: a directory to list, an answer file named
 * with its suffix, or a base path whose answer file exists. The Collector knows directories by
 * device and inode, so each is listed once, and entries refer to a directory by index. Each
 * regular file in a directory whose name ends in the answer suffix becomes an entry, with the
 * suffix removed. Finish must come last: it sorts and deduplicates the entries and reports base
 * names found in several directories. Every problem also sets the shared `failed` flag.
 */
#include "subject_list.h"

#include "common/errors.h"
#include "common/text_file.h"
#include "varenta/core/subject_files.h"
#include "varenta/export/export_messages.h"

#include <algorithm>
#include <dirent.h>
#include <map>
#include <ostream>
#include <sys/stat.h>
#include <tuple>
#include <utility>

namespace varenta::table {

namespace {

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// "d/" and "d//" are "d"; "/" stays the root.
std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Looked up only for entries whose type the listing does not tell (a link,
// or a file system without types).
bool IsRegularFile(const std::string& directory, std::string_view name)
{
    struct stat st {};
    // Joining a name under the root gives "/name", not "//name".
    const std::string path = (directory == "/" ? "" : directory) + "/" + std::string(name);
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class Collector {
public:
    Collector(std::ostream& errors, bool& failed) : errors_(errors), failed_(failed) {}

    void AddDirectory(const std::string& input)
    {
        const std::string spelled = WithoutTrailingSlashes(input);
        std::uint32_t index = 0;
        if (!Directory(spelled, index))
            return;  // the same directory under another spelling: read once
        DIR* dir = ::opendir(spelled.c_str());
        if (!dir) {
            Refuse(spelled, errno);
            return;
        }
        std::size_t found = 0;
        // errno is cleared before readdir and after each entry is handled. readdir returns null
        // both at the end and on an error, and only errno tells the two apart; the stat in
        // IsRegularFile may also have set it.
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            // A name that is only the suffix would give an empty base name, so it is skipped.
            if (!EndsWith(name, kAnswerSuffix) || name.size() == kAnswerSuffix.size())
                continue;
            // A dangling link, an entry that vanished or a directory named
            // like an answer file is no subject; it does not stop the listing.
            if (entry->d_type != DT_REG && !IsRegularFile(spelled, name)) {
                errno = 0;
                continue;
            }
            // The entry holds the name without the answer suffix, tied to this directory's index.
            list_.entries.push_back(
                {std::string(name.substr(0, name.size() - kAnswerSuffix.size())), index});
            ++found;
            errno = 0;
        }
        // errno is read before closedir can change it.
        const int readError = errno;
        ::closedir(dir);
        // A read error is reported even when some answer files were found; the entries already
        // found stay in the list.
        if (readError != 0)
            Refuse(spelled, readError);
        else if (found == 0) {
            errors_ << export_messages::NoSubjectsIn(spelled) << "\n";
            failed_ = true;
        }
    }

    // A subject named on its own gets its directory's index through Directory, but that directory
    // is not listed. The caller has already checked its answer file. Named twice, or also found by
    // listing its directory, it is removed as a duplicate in Finish.
    void AddSubject(const std::string& basePath)
    {
        std::uint32_t index = 0;
        Directory(common::DirectoryOf(basePath), index);
        list_.entries.push_back({common::FileNameOf(basePath), index});
    }

    SubjectList Finish()
    {
        using Entry = SubjectList::Entry;
        // Entries compare by base name first and then by directory spelling, so equal base names
        // end up next to each other for the report below.
        auto key = [&](const Entry& e) {
            return std::tie(e.file, list_.directories[e.directory]);
        };
        std::sort(list_.entries.begin(), list_.entries.end(),
                  [&](const Entry& l, const Entry& r) { return key(l) < key(r); });
        // unique removes entries that have the same base name and the same directory index, so a
        // subject named twice, or named and also listed, remains once.
        list_.entries.erase(std::unique(list_.entries.begin(), list_.entries.end(),
                                        [](const Entry& l, const Entry& r) {
                                            return l.file == r.file && l.directory == r.directory;
                                        }),
                            list_.entries.end());
        ReportNumbersInSeveralDirectories();
        return std::move(list_);
    }

private:
    // Sorted by name, a subject number left in more than one directory
    // stands in consecutive entries: each is named with its directories.
    void ReportNumbersInSeveralDirectories()
    {
        const auto& entries = list_.entries;
        // For example, with entries 12 in a, 12 in b and 13 in a, the first group spans two
        // entries and reports 12 with a and b; 13 stands alone and is no problem.
        for (std::size_t first = 0; first < entries.size();) {
            std::size_t end = first + 1;
            while (end < entries.size() && entries[end].file == entries[first].file)
                ++end;
            if (end - first > 1) {
                std::vector<std::string> directories;
                for (std::size_t i = first; i < end; ++i)
                    directories.push_back(list_.directories[entries[i].directory]);
                errors_ << export_messages::SubjectInSeveralDirectories(entries[first].file, directories) << "\n";
                failed_ = true;
            }
            first = end;
        }
    }

    void Refuse(const std::string& directory, int error)
    {
        errors_ << export_messages::DirectoryNotRead(directory, common::ErrorReason(error)) << "\n";
        failed_ = true;
    }

    // The index of the directory `spelled` names; true when it was not
    // known before. A directory that cannot be looked at is listed under
    // its spelling alone (reading it then reports why).
    bool Directory(const std::string& spelled, std::uint32_t& index)
    {
        struct stat st {};
        std::pair<dev_t, ino_t> id{0, 0};
        // An empty spelling is the working directory, so "." is looked at for it.
        if (::stat(spelled.empty() ? "." : spelled.c_str(), &st) == 0)
            id = {st.st_dev, st.st_ino};
        // When stat fails the identity stays zero, so the directory is never merged with another
        // spelling and gets a new index each time it is named.
        if (id.second != 0) {
            // The index offered is the current directory count, which is the position of the
            // push_back below.
            auto [it, added] = byIdentity_.try_emplace(
                id, static_cast<std::uint32_t>(list_.directories.size()));
            index = it->second;
            if (!added)
                return false;
        } else {
            index = static_cast<std::uint32_t>(list_.directories.size());
        }
        list_.directories.push_back(spelled);
        return true;
    }

    std::ostream& errors_;
    bool& failed_;
    SubjectList list_;
    std::map<std::pair<dev_t, ino_t>, std::uint32_t> byIdentity_;
};

}  // namespace

// Joins the directory spelling and the base name: with file 7, "" gives "7", "/" gives "/7" and
// "d" gives "d/7".
std::string SubjectList::BasePath(std::size_t i) const
{
    const std::string& dir = directories[entries[i].directory];
    if (dir.empty())
        return entries[i].file;
    return (dir == "/" ? dir : dir + "/") + entries[i].file;
}

// Each input is tried in this order: an existing directory; then a name ending in the answer
// suffix whose file exists; then a base path whose answer file exists. Anything else is reported
// and sets `failed`, but collection goes on with the next input.
SubjectList CollectSubjects(const std::vector<std::string>& inputs, std::ostream& errors,
                            bool& failed)
{
    Collector collector(errors, failed);
    for (const std::string& input : inputs) {
        struct stat st {};
        if (::stat(input.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            collector.AddDirectory(input);
        else if (EndsWith(input, kAnswerSuffix) && common::FileExists(input))
            collector.AddSubject(input.substr(0, input.size() - kAnswerSuffix.size()));
        else if (common::FileExists(AnswerPath(input)))
            collector.AddSubject(input);
        else {
            errors << export_messages::NeitherDirectoryNorAnswerFile(input) << "\n";
            failed = true;
        }
    }
    return collector.Finish();
}

}  // namespace varenta::table
