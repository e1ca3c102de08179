#pragma once
// The card journal: where the card in hand stands, kept in the working
// directory ("CARD.JNL" beside the hand-off file), so that a run that was
// killed or lost its power between reading a card and the end of its
// varenta leaves a trace. Each step replaces the journal atomically:
//
//   read     the card was decoded and may be written (nothing of it yet)
//   written  its answer and remarks files are complete
//   started  the hand-off file is written and varenta is being started
//   ended    varenta ended (with its exit status)
//
// The next run looks at the journal before its first card: a card that
// did not reach "ended" is finished there (varenta run for it, when its
// files are whole) or named to the examiner. The journal is removed when a
// run ends by itself.
//
// File: Shift-JIS, CR LF; lines: step, card number in its run, base path,
// the page the card came from (empty for the reader), exit status.
#include <optional>
#include <string>

namespace sheetrun {

enum class JournalStep { kRead, kWritten, kStarted, kEnded };

struct JournalEntry {
    JournalStep step = JournalStep::kRead;
    int card = 0;           // n枚目 of its run
    std::string basePath;   // native; empty when the journal was unreadable
    std::string origin;     // UTF-8; empty for the reader
    int status = 0;         // varenta's exit status (kEnded)
};

class CardJournal {
public:
    explicit CardJournal(std::string path) : path_(std::move(path)) {}

    // Beside the hand-off file.
    static std::string PathBeside(const std::string& handOffPath);

    // The card an earlier run left before "ended", if any. A journal that
    // exists but cannot be read or understood gives an entry without a
    // base path (something was left, nobody knows which card).
    std::optional<JournalEntry> Unfinished() const;

    // Replaces the journal. Throws common::IoError, common::InputError (a
    // base path Shift-JIS cannot hold).
    void Record(const JournalEntry& entry);

    // Removes it; a journal that cannot be removed stays (it names only a
    // finished card).
    void Remove() noexcept;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace sheetrun
