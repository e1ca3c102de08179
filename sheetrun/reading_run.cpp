/*
 * Runs one reading session. It takes the working directory's lock, names the lock's descriptor in
 * the environment for each varenta, and finishes any card that an interrupted earlier run left in
 * the journal. It then loops over cards from the card source: each card is checked, reviewed where
 * cells are uncertain or fields rejected, decoded and compared with any existing subject. The card
 * is then written through the journal steps kRead, kWritten and kStarted and handed to varenta,
 * after which kEnded is recorded with varenta's status. Run resets the counters and the lists of
 * failed, unwritten and PDF-only cards; the loop fills them, and they become the closing summary
 * and messages.
 */
#include "reading_run.h"

#include "card_image.h"
#include "common/errors.h"
#include "messages.h"
#include "process.h"
#include "review_log.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "varenta/core/exit_status.h"
#include "varenta/core/messages.h"
#include "common/ini_file.h"
#include "varenta/core/subject_files.h"
#include "varenta/core/work_lock.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace sheetrun {

namespace {

// Puts an environment variable back as it was when the scope ends, however
// it ends: the variables a run sets for the varentas it starts must not
// outlive the run.
class RestoredVariable {
public:
    // The value is captured at construction, so the object must exist before the variable is first
    // changed. name must outlive the object, which is why Run builds lockVariable before
    // restoredLock.
    explicit RestoredVariable(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name))
            previous_ = value;
    }
    // A variable that was absent at construction is removed again rather than left set.
    ~RestoredVariable()
    {
        if (previous_)
            ::setenv(name_, previous_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Copies are deleted because two restorers of one variable would each write it back.
    RestoredVariable(const RestoredVariable&) = delete;
    RestoredVariable& operator=(const RestoredVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

// The answer file holds a sex and all kItemCount answers, and the remarks
// file an age: varenta can report on the subject.
bool SubjectFilesWhole(const std::string& basePath)
{
    // Any exception from reading or parsing either file counts as not whole. A damaged file
    // therefore puts the earlier card on the failed list instead of ending the run.
    try {
        const std::string answerPath = varenta::AnswerPath(basePath);
        const varenta::AnswerFileContent answers =
            varenta::ParseAnswerFile(varenta::ReadAnswerFileBytes(answerPath), answerPath);
        // There must be exactly kItemCount answers, and the sex must be spelled "MALE" or
        // "FEMALE"; anything else counts as not whole.
        if (answers.answers.size() != static_cast<std::size_t>(varenta::kItemCount) ||
            (answers.sex != "MALE" && answers.sex != "FEMALE"))
            return false;
        const auto remarks = varenta::ReadRemarksLines(varenta::RemarksPath(basePath));
        // The age is remarks line kAgeLine, counted from 1 (hence the -1), and it must parse as a
        // whole number.
        return common::ParseWholeNumber(remarks[varenta::kAgeLine - 1]).has_value();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int ExitStatus(RunEnd end, int failedReports)
{
    // Maps how the run ended to the process exit status. It is 0 only for a stack read to its end
    // with no failed report, 2 when the reader could not be made ready, and 3 for a failed feed or
    // a card without marks. Everything else is 1, including a value outside the enumeration.
    switch (end) {
    case RunEnd::kStackEnded:
        return failedReports > 0 ? 1 : 0;
    case RunEnd::kCardRejected:
    case RunEnd::kCardFatal:
    case RunEnd::kFileFailed:
    case RunEnd::kDirectoryInUse:
        return 1;
    case RunEnd::kReaderNotReady:
        return 2;
    case RunEnd::kFeedFailed:
    case RunEnd::kNoMarks:
        return 3;
    }
    return 1;
}

// Owns a MarklinkSource and reads through it. That source keeps a reference to settings, so
// settings must outlive the run. The journal lies beside the hand-off file.
ReadingRun::ReadingRun(varenta::RunState& state, const ReaderSettings& settings, ReadingUi& ui,
                       std::string handOffPath)
    : state_(state), settings_(settings), ui_(ui), handOffPath_(std::move(handOffPath)),
      reader_(std::make_unique<MarklinkSource>(settings)), source_(*reader_),
      journal_(CardJournal::PathBeside(handOffPath_))
{
}

// Reads from a source the caller owns and keeps alive. reader_ stays empty, so SetTimeouts has no
// effect on a run built this way.
ReadingRun::ReadingRun(varenta::RunState& state, const ReaderSettings& settings, ReadingUi& ui,
                       std::string handOffPath, CardSource& source)
    : state_(state), settings_(settings), ui_(ui), handOffPath_(std::move(handOffPath)), source_(source),
      journal_(CardJournal::PathBeside(handOffPath_))
{
}

ReadingRun::~ReadingRun() = default;

void ReadingRun::SetTimeouts(const ReaderTimeouts& timeouts)
{
    if (reader_)
        reader_->SetTimeouts(timeouts);
}

RunEnd ReadingRun::Run()
{
    // Counters and lists start afresh, so the same ReadingRun can run again.
    failedCards_.clear();
    notWritten_.clear();
    pdfOnly_.clear();
    noted_ = 0;
    refused_ = 0;
    read_ = 0;
    written_ = 0;
    // The working directory is this run's until it ends; each varenta it
    // starts shares the lock through the descriptor named in its
    // environment.
    const std::string directory = common::DirectoryOf(handOffPath_);
    varenta::WorkDirectoryLock lock;
    // A directory already in use ends the run before anything is read, written or taken from the
    // journal.
    if (lock.Take(directory) == varenta::WorkDirectoryLock::Outcome::kInUse) {
        ui_.ShowMessage(messages::WorkDirectoryInUse(varenta::DirectoryForMessages(directory)));
        return RunEnd::kDirectoryInUse;
    }
    const std::string lockVariable(varenta::kWorkLockVariable);
    const RestoredVariable restoredLock(lockVariable.c_str());
    // Without a descriptor the variable is removed, so a value inherited from the caller's
    // environment is not handed on to varenta. restoredLock puts the caller's value back when Run
    // returns.
    if (lock.Descriptor() >= 0)
        ::setenv(lockVariable.c_str(), std::to_string(lock.Descriptor()).c_str(), 1);
    else
        ::unsetenv(lockVariable.c_str());
    printQueueSkippedFrom_.clear();
    // pdfOnly may set the skip variable during the run; this restorer puts it back, or removes it,
    // when Run returns.
    const RestoredVariable restoredSkip(varenta::kSkipPrintQueueVariable);
    // The interrupted card is finished before the first new card, while the journal still holds
    // its entry. After that, readCards records over the entry.
    finishInterrupted();
    const RunEnd end = readCards();
    // The count stands in the window while the run's last messages are read.
    ui_.ShowProgress(summary(end));
    // The journal is removed once the run is over, however it ended. An entry left behind by a
    // crash is what finishInterrupted finds next time.
    journal_.Remove();
    if (!printQueueSkippedFrom_.empty())
        ui_.ListCardFailure(messages::PrintQueueSkipped(printQueueSkippedFrom_));
    if (end == RunEnd::kStackEnded && source_.PagesStandAlone()) {
        // readCards counted one more card for the Next call that reported the end, so 5 pages
        // leave cardCount_ at 6.
        const int pages = cardCount_ - 1;
        // Skipped pages are counted in refused_ as well as among the unwritten, so they are
        // subtracted to leave the cards set aside. For 5 pages with 3 unwritten, 1 of them
        // refused, that gives 2 set aside and 2 written.
        const int setAside = NotWritten() - refused_;
        ui_.ShowMessage(messages::PagesRead(pages, pages - setAside - refused_, setAside, refused_));
    }
    if (!notWritten_.empty())
        ui_.ShowMessage(messages::PagesNotWritten(notWritten_));
    if (!failedCards_.empty())
        ui_.ShowMessage(messages::FailedCards(failedCards_));
    if (!pdfOnly_.empty())
        ui_.ShowMessage(messages::PdfOnlyCards(pdfOnly_));
    return end;
}

std::string ReadingRun::summary(RunEnd end) const
{
    const int setAside = NotWritten() - refused_;
    if (source_.PagesStandAlone())
        return messages::RunSummaryPages(read_, written_, setAside, refused_);
    // The reader's stack stops at a card it refuses.
    const int refused = end == RunEnd::kCardRejected || end == RunEnd::kCardFatal ? 1 : 0;
    return messages::RunSummaryCards(read_, written_, setAside, refused);
}

RunEnd ReadingRun::readCards()
{
    // cardError_ is set only by the decoding of reader cards, and it ends the run at the first
    // card it marks.
    cardCount_ = 0;
    cardError_ = false;
    // A source that fails to open is still stopped, with the hopper returned.
    if (!source_.Open(ui_)) {
        source_.Stop(true);
        return RunEnd::kReaderNotReady;
    }
    const ShowMessage show = [this](const std::string& text) { ui_.ShowMessage(text); };
    for (;;) {
        // cardCount_ is raised before Next, so the card's progress line, label and journal entries
        // carry its place in the run.
        ++cardCount_;
        ui_.ShowProgress(messages::ReadingCard(cardCount_));
        SourcedCard card;
        RunEnd end = RunEnd::kStackEnded;
        const CardSource::Feed feed = source_.Next(cardCount_, card, end, ui_);
        // Every feed except the end counts as read, skipped pages included.
        if (feed != CardSource::Feed::kEnded)
            ++read_;
        if (feed == CardSource::Feed::kSkipped) {
            notWritten_.push_back(messages::CardLabel(cardCount_, card.origin));
            ++refused_;
            continue;
        }
        if (feed == CardSource::Feed::kEnded) {
            // A fatal card ends the run with the hopper kept; every other end returns it. The
            // source set end through Next.
            source_.Stop(end != RunEnd::kCardFatal);
            return end;
        }
        // The grid is rebuilt from the raw mark buffer. It is rebuilt again after any review,
        // because the examiner's decisions change card.marks.
        grid_ = MarkGrid::FromBuffer(card.marks.data());
        if (CheckCardType(grid_, show) == CardCheck::kEndAtOnce) {
            source_.Stop(false);
            return RunEnd::kCardFatal;
        }
        ui_.ShowCardImage(CardImageLines(grid_, cardCount_));
        // Uncertain cells are reviewed before any decoding. A card the examiner does not decide is
        // dropped without ending the run.
        if (!card.uncertain.empty()) {
            if (!Review(card))
                continue;
            grid_ = MarkGrid::FromBuffer(card.marks.data());
            ui_.ShowCardImage(CardImageLines(grid_, cardCount_));
        }
        // Scanned pages decode in DecodeScanned, where rejected fields go back to the examiner.
        // Reader cards decode straight into state_, and a fatal header stops the stack.
        if (source_.PagesStandAlone()) {
            if (!DecodeScanned(card))
                continue;
        } else if (DecodeHeader(grid_, state_, cardError_, show) == CardCheck::kEndAtOnce) {
            source_.Stop(false);
            return RunEnd::kCardFatal;
        }
        if (!source_.PagesStandAlone())
            DecodeAnswers(grid_, state_, cardError_, show);
        // cardError_ stays false for scanned pages, so only reader cards can end the run here.
        if (cardError_) {
            source_.Stop(true);
            return RunEnd::kCardRejected;
        }
        if (!mayReplace(card))
            continue;
        // origin_ is set before WriteCard because record puts it into every journal entry of the
        // card.
        origin_ = card.origin;
        if (!WriteCard(end)) {
            source_.Stop(true);
            return end;
        }
        runVarenta();
        // The pause between cards comes after varenta, so it also follows a failed report.
        ui_.Delay(settings_.delaytime);
    }
}

bool ReadingRun::DecodeScanned(SourcedCard& card)
{
    for (;;) {
        std::vector<std::string> problems;  // Shift-JIS
        // collect gathers the decoding's messages instead of showing them. The local rejected flag
        // keeps scanned cards apart from cardError_.
        const ShowMessage collect = [&problems](const std::string& text) { problems.push_back(text); };
        bool rejected = false;
        if (DecodeHeader(grid_, state_, rejected, collect) == CardCheck::kEndAtOnce)
            rejected = true;
        else
            DecodeAnswers(grid_, state_, rejected, collect);
        if (!rejected)
            return true;
        // The fields the decoding rejects go to the examiner, whose
        // corrections are decoded again; nobody there, or the examiner
        // setting the card aside, leaves it unwritten.
        card.problem.clear();
        for (const std::string& problem : problems)
            card.problem += sjis::ToUtf8(problem);
        card.uncertain.clear();
        for (const auto& [row, position] : RejectedFieldCells(grid_)) {
            // Cells are indexed row by row from 1, so row 2, position 3 is at kCardPositions + 2.
            // The cell's current level goes to the review with it.
            const std::uint8_t level = card.marks[static_cast<std::size_t>((row - 1) * kCardPositions + position - 1)];
            card.uncertain.push_back({row, position, level, 1.0});
        }
        // card.problem is filled now, so Review logs and lists a card the examiner does not decide
        // as set aside.
        if (!Review(card, problems))
            return false;
        grid_ = MarkGrid::FromBuffer(card.marks.data());
        ui_.ShowCardImage(CardImageLines(grid_, cardCount_));
    }
}

bool ReadingRun::Review(SourcedCard& card, const std::vector<std::string>& problems)
{
    const std::string label = messages::CardLabel(cardCount_, card.origin);
    const bool decided = ui_.ReviewCard(cardCount_, card);
    // A filled card.problem marks a card that was sent back for rejected fields. Such a card, left
    // undecided, gets one set-aside line instead of one line per cell.
    if (!decided && !card.problem.empty()) {
        // A card set aside for its fields: one line in the log, its reason.
        try {
            // The log is opened lazily in the data directory on the run's first entry and reused
            // after that.
            if (!reviewLog_)
                reviewLog_ = std::make_unique<ReviewLog>(ReviewLog::PathIn(state_.DataDirectory));
            reviewLog_->AddSetAside(card.origin, cardCount_, card.problem);
        } catch (const common::IoError& failure) {
            // A log that cannot be written is listed, but the card is still set aside.
            ui_.ListCardFailure(varenta::messages::WithReason(messages::CannotWriteFile(), failure));
        }
        ui_.ListCardFailure(messages::CardSetAside(label, problems));
        notWritten_.push_back(label);
        return false;
    }
    std::vector<std::string> cells;
    try {
        for (const UncertainCell& cell : card.uncertain) {
            const std::size_t at = static_cast<std::size_t>((cell.row - 1) * kCardPositions + cell.position - 1);
            // For an undecided card every cell is logged as kNotWritten. For a decided card the
            // examiner's result is logged: kMark if the level reaches kMarkThreshold, kNoMark
            // otherwise.
            const ReviewDecision decision = !decided ? ReviewDecision::kNotWritten
                                            : card.marks[at] >= kMarkThreshold ? ReviewDecision::kMark
                                                                               : ReviewDecision::kNoMark;
            if (!reviewLog_)
                reviewLog_ = std::make_unique<ReviewLog>(ReviewLog::PathIn(state_.DataDirectory));
            reviewLog_->Add(card.origin, cardCount_, cell, decision);
            cells.push_back(CellInWords(cell.row, cell.position));
        }
    } catch (const common::IoError& failure) {
        // The decisions stand; only their record is missing.
        ui_.ListCardFailure(varenta::messages::WithReason(messages::CannotWriteFile(), failure));
    }
    if (decided)
        return true;
    ui_.ListCardFailure(messages::UncertainCardNotWritten(label, cells));
    notWritten_.push_back(label);
    return false;
}

void ReadingRun::runVarenta()
{
    // The card's own files are written and sound whatever varenta does: a
    // card without its report is listed, and the run goes on.
    const int status = ui_.RunVarenta();
    try {
        record(JournalStep::kEnded, status);
    } catch (const std::exception& failure) {
        // The card is done; the next run only makes its report once more.
        ui_.ListCardFailure(varenta::messages::WithReason(messages::CannotWriteFile(), failure));
    }
    // The label uses the subject's file name, not the card's origin, so a scanned card is named by
    // its file number here.
    const std::string card = messages::CardLabel(cardCount_, common::FileNameOf(state_.BasePath));
    if (status == 0 || pdfOnly(status, card, state_.BasePath))
        return;
    failedCards_.push_back(card);
    ui_.ListCardFailure(failureMessage(card, status));
}

std::string ReadingRun::failureMessage(const std::string& card, int status) const
{
    // The two statuses that RunAndWait defines get their own wording; every other nonzero status
    // is shown as varenta's exit code.
    if (status == kNotStarted)
        return messages::VarentaNotStarted(card);
    if (status == kTimedOut)
        return messages::VarentaTimedOut(card, settings_.varentatimeout);
    return messages::ReportFailed(card, status);
}

bool ReadingRun::pdfOnly(int status, const std::string& card, const std::string& basePath)
{
    // A silent print service and a PDF-only result both leave the report as a PDF. Both are listed
    // as PDF only, and neither counts as failed.
    if (status == static_cast<int>(varenta::ExitStatus::kPrintServiceSilent)) {
        // The later cards skip the queue instead of each waiting for it
        // again.
        if (printQueueSkippedFrom_.empty()) {
            // Only the first card that met the silent service is remembered. Later varentas see
            // the variable set and skip the queue.
            printQueueSkippedFrom_ = card;
            ::setenv(varenta::kSkipPrintQueueVariable, "1", 1);
        }
    } else if (status != static_cast<int>(varenta::ExitStatus::kPdfOnly)) {
        return false;
    }
    std::error_code ignored;
    const std::filesystem::path pdf = basePath + std::string(varenta::kPdfSuffix);
    // On failure, absolute() reports through ignored and gives an empty path; the relative path is
    // then shown instead. Either way the path is normalized.
    const std::filesystem::path shown = pdf.is_absolute() ? pdf : std::filesystem::absolute(pdf, ignored);
    pdfOnly_.push_back(card + "：" + (shown.empty() ? pdf : shown).lexically_normal().string());
    return true;
}

bool ReadingRun::WriteCard(RunEnd& end)
{
    try {
        // The journal steps bracket the writes: kRead comes before any file, kWritten once answers
        // and remarks are down, and kStarted once the hand-off names the card. An interrupted run
        // leaves its last step for finishInterrupted.
        record(JournalStep::kRead);
        WriteCardAnswers(state_);
        // A false result means the name file was passed over. The card is still written, and
        // noted_ counts the notice that is listed.
        if (!WriteCardRemarks(state_)) {
            ++noted_;
            ui_.ListCardFailure(messages::NameFileIgnored(
                messages::CardLabel(cardCount_, origin_.empty() ? common::FileNameOf(state_.BasePath) : origin_),
                varenta::NameFilePath(state_.BasePath)));
        }
        record(JournalStep::kWritten);
        varenta::WriteHandOffFile(handOffPath_, state_.BasePath, cardCount_);
        record(JournalStep::kStarted);
        ++written_;
    } catch (const common::IoError& failure) {
        // Both failures end the run with kFileFailed. written_ is not raised, so the card counts
        // as not written.
        ui_.ShowMessage(varenta::messages::WithReason(messages::CannotWriteFile(), failure));
        end = RunEnd::kFileFailed;
        return false;
    } catch (const common::InputError&) {
        // A data directory whose name Shift-JIS cannot hold.
        ui_.ShowMessage(messages::CannotWriteFile());
        end = RunEnd::kFileFailed;
        return false;
    }
    return true;
}

void ReadingRun::record(JournalStep step, int status)
{
    // status means something only for kEnded. The observer sees each step after it is recorded,
    // and does not see a step if Record throws.
    journal_.Record({step, cardCount_, state_.BasePath, origin_, status});
    if (journalObserver_)
        journalObserver_(step);
}

bool ReadingRun::mayReplace(const SourcedCard& card)
{
    // Only an existing subject judged to be another person prompts the question; a new file number
    // or a matching subject goes ahead.
    if (CompareWithExisting(state_) != ExistingSubject::kOther)
        return true;
    const std::string number = common::FileNameOf(state_.BasePath);
    const std::string label = messages::CardLabel(cardCount_, card.origin.empty() ? number : card.origin);
    if (ui_.ConfirmOverwrite(messages::OverwriteQuestion(label, number)))
        return true;
    ui_.ListCardFailure(messages::CardSetAsideForExistingSubject(label, number));
    notWritten_.push_back(label);
    return false;
}

void ReadingRun::finishInterrupted()
{
    // An entry is there only when the earlier run stopped before its journal was removed.
    const std::optional<JournalEntry> entry = journal_.Unfinished();
    if (!entry)
        return;
    // An empty base path means the journal could not be read. The card is unknown, so a notice is
    // listed and nothing is retried.
    if (entry->basePath.empty()) {
        ++noted_;
        ui_.ListCardFailure(messages::InterruptedCardUnknown(journal_.Path()));
        return;
    }
    const std::string label = messages::EarlierCardLabel(
        entry->card, entry->origin.empty() ? common::FileNameOf(entry->basePath) : entry->origin);
    // Files that are not whole cannot be reported on; the card is listed as failed and must be
    // read again.
    if (!SubjectFilesWhole(entry->basePath)) {
        failedCards_.push_back(label);
        ui_.ListCardFailure(messages::InterruptedCardNotWritten(label));
        return;
    }
    // As in WriteCard, kStarted is recorded only after the hand-off file names the card. kEnded
    // follows with varenta's status.
    JournalEntry again = *entry;
    again.step = JournalStep::kStarted;
    try {
        varenta::WriteHandOffFile(handOffPath_, entry->basePath, entry->card);
        journal_.Record(again);
    } catch (const std::exception& failure) {
        failedCards_.push_back(label);
        ui_.ListCardFailure(varenta::messages::WithReason(messages::CannotWriteFile(), failure));
        return;
    }
    const int status = ui_.RunVarenta();
    again.step = JournalStep::kEnded;
    again.status = status;
    try {
        journal_.Record(again);
    } catch (const std::exception&) {
        // Removed at the run's end anyway.
    }
    // A finished earlier card is listed as a notice, not a failure, and is counted in noted_.
    if (status == 0 || pdfOnly(status, label, entry->basePath)) {
        ++noted_;
        ui_.ListCardFailure(messages::InterruptedCardFinished(label));
        return;
    }
    failedCards_.push_back(label);
    ui_.ListCardFailure(failureMessage(label, status));
}

}  // namespace sheetrun
