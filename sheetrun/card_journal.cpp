/*
 * Keeps the card journal as one file of five CR LF lines. Record replaces it atomically with the
 * step word, card number, base path, origin and exit status. Unfinished reads it back when the
 * next run starts, and Remove deletes it. A step word's index in kStepWords is its JournalStep
 * value in both directions, so the array must follow the enum's order.
 */
#include "card_journal.h"

#include "common/bounded_read.h"
#include "varenta/core/subject_files.h"

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "messages.h"

#include <array>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace sheetrun {

namespace {

constexpr std::array<const char*, 4> kStepWords = {"read", "written", "started", "ended"};

}  // namespace

std::string CardJournal::PathBeside(const std::string& handOffPath)
{
    return common::JoinPath(common::DirectoryOf(handOffPath), "CARD.JNL");
}

std::optional<JournalEntry> CardJournal::Unfinished() const
{
    struct stat st {};
    // Only a journal that is surely absent means no trace. Any other lstat failure goes on to the
    // read, which then decides.
    if (::lstat(path_.c_str(), &st) != 0 && errno == ENOENT)
        return std::nullopt;
    JournalEntry entry;
    std::vector<std::string> lines;
    try {
        // Its five lines, each no longer than a path: a link under the name
        // or anything but a regular file is an unreadable journal.
        common::BoundedReader reader(path_, common::LinkRule::kRefuse);
        std::string line;
        while (lines.size() < 5 && reader.NextLine(line, varenta::kHandOffLineMaxBytes))
            lines.push_back(line);
    } catch (const common::IoError&) {
        return entry;
    }
    // Missing lines become empty, so a short or cut-off file fails the checks below instead of
    // being indexed past its end.
    lines.resize(5);
    int step = -1;
    for (std::size_t i = 0; i < kStepWords.size(); ++i)
        if (lines[0] == kStepWords[i])
            step = static_cast<int>(i);
    const auto card = common::ParseWholeNumber(lines[1]);
    if (step < 0 || !card || lines[2].empty())
        return entry;
    entry.step = static_cast<JournalStep>(step);
    if (entry.step == JournalStep::kEnded)
        return std::nullopt;
    entry.card = *card;
    entry.basePath = sjis::ToUtf8Lenient(lines[2]);
    entry.origin = sjis::ToUtf8Lenient(lines[3]);
    // The status line is not read back, so status stays 0.
    return entry;
}

void CardJournal::Record(const JournalEntry& entry)
{
    common::WriteFileAtomically(
        path_, common::JoinCrLfLines({kStepWords[static_cast<std::size_t>(entry.step)], std::to_string(entry.card),
                                      sjis::FromUtf8(entry.basePath), sjis::FromUtf8Lenient(entry.origin),
                                      std::to_string(entry.status)}),
        common::NewFileAccess::kOwnerOnly, common::LinkRule::kRefuse);
}

void CardJournal::Remove() noexcept
{
    ::unlink(path_.c_str());
}

}  // namespace sheetrun
