#pragma once
// The reading run: open and set up the card source, then per card take its
// marks, show, decode, write the subject files and the hand-off file, run
// Varenta and pause, until the source reports its end (normally the end of
// the stack), a card is rejected or a file cannot be written.
//
// The cards come from a CardSource: the mark reader through libmarklink's
// exported functions, or a folder of scanned pages; what the run shows and
// how it waits is the ReadingUi's (the form, or a test).
//
// Scanned cards add three things the reader never gives: a page that is no
// card (listed, nothing written, the run goes on); a card with uncertain
// cells, which the examiner reviews before it is decoded; and a card the
// decoding rejects (no age, no sex, no valid file number, an item marked
// yes and no), whose rejected fields the examiner corrects, since a page of
// a folder is no stack that has to stop. When nobody can decide
// (unattended), such a card is listed with its uncertain cells or its
// reason and not written, and the run goes on. Every such decision goes to
// the run's review log, scan-review.csv in the data directory, and the end
// of the pages counts the cards written, set aside and the pages refused.
//
// Decisions:
// - How a run ended is kept apart (RunEnd), so that unattended use can tell
//   the end of the stack (status "Sheet Empty") from a jam, a double feed
//   or a sheet without marks: the same message, a different exit status.
// - The library is linked at load time; it is not loaded a second time by
//   name for each run.
// - The reader is opened over USB, or over the serial port of the
//   settings when one is set.
// - Every step waits for the reader's answer as long as that step needs
//   (ReaderTimeouts), not the library's default minute; a step the reader
//   does not answer in time says so in its message ("マークカードリーダーが
//   応答しません。" after the step's own message, in place of "マークカードが
//   ありません。" for the marks). Where the reader did answer, the messages
//   are unchanged.
// - The end of the stack is reported as such: "シート送りに失敗しました。"
//   followed by how many cards were read.
// - A run holds the working directory (varenta/core/work_lock.h) from its
//   start to its end and hands the lock on to each varenta; a run in a
//   directory that another live run holds ends at once (kDirectoryInUse).
// - A card whose number holds another subject's answer or remarks file is
//   not written unless the examiner says so; the same subject read again
//   (answer file, sex and age identical) is written over.
// - In an unattended run a varenta that has not ended after [Reader]
//   varentatimeout seconds is ended (SIGTERM, then SIGKILL); its card is
//   listed as failed with that reason and the run goes on.
// - A varenta that made the report and its PDF but found the print service
//   silent (varenta::ExitStatus::kPrintServiceSilent) leaves no failed
//   card; every later varenta of the run gets VARENTA_SKIP_PRINT_QUEUE=1,
//   and the run's end lists one notice naming the card from which no
//   print job was sent.
// - A card whose report exists only as its PDF (varenta's status
//   kPrintServiceSilent or kPdfOnly: the print queue could not be used)
//   is no failed card either; the run's end shows one notice naming each
//   such card and its PDF. A card left without any copy is a failed card.
// - The run's end tells what became of the cards (ShowProgress): read,
//   written, set aside, refused; for scans, the pages.
// - Each card's steps go to the card journal (card_journal.h); a card an
//   earlier run left unfinished is dealt with before the first card.
#include "card.h"
#include "card_journal.h"
#include "card_source.h"
#include "marklink_source.h"
#include "review_log.h"
#include "settings.h"
#include "varenta/core/run_state.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sheetrun {

class ReadingUi {
public:
    virtual ~ReadingUi() = default;
    // A message (Shift-JIS); returns when it has been seen.
    virtual void ShowMessage(const std::string& sjisText) = 0;
    // Replaces the card image (Shift-JIS lines).
    virtual void ShowCardImage(const std::vector<std::string>& lines) = 0;
    // Starts Varenta and returns its exit status when it has ended, or
    // kNotStarted (process.h) when it could not be started.
    virtual int RunVarenta() = 0;
    // Lists a failure of one card (Shift-JIS) in the card list and on
    // standard error; waits for nobody, the run goes on.
    virtual void ListCardFailure(const std::string& sjisText) = 0;
    // Waits at least ms milliseconds, keeping the window responsive.
    virtual void Delay(int ms) = 0;
    // A scanned card with uncertain cells, before anything of it is
    // decoded: the examiner confirms or corrects each uncertain cell. true
    // when every one was decided (card.marks then holds the decisions: 9 a
    // mark, 0 none); false when nobody is there to decide (unattended) or
    // the examiner set the card aside: it is then not written.
    virtual bool ReviewCard(int /*cardCount*/, SourcedCard& /*card*/) { return false; }
    // The card's number holds another subject's files: true when the
    // examiner chose 上書きする; false (読み飛ばす, the default) sets the card
    // aside. Nobody is asked in an unattended run: false.
    virtual bool ConfirmOverwrite(const std::string& /*sjisQuestion*/) { return false; }
    // A source that holds one sheet at a time (a flatbed scanner) has read
    // its sheet: true when the examiner laid the next one on and chose
    // ［読み取り］, false for ［終了］. Nobody is asked in an unattended run:
    // false, the run ends normally.
    virtual bool NextSheet() { return false; }
    // The run's progress (Shift-JIS, "2 枚目を読み取り中"), shown while the
    // card is read; an empty text when the run has ended.
    virtual void ShowProgress(const std::string& /*sjisText*/) {}
};

// Exit status of an unattended run: 0 end of the stack; 1 card rejected
// (also the immediate ends), a file not written or the working directory
// held by another run; 2 reader not opened or not set up; 3 the reader
// failed during the run (jam, double feed, no marks). A run that reached
// the end of the stack but left a card without its report (a varenta that
// failed or could not be started), a page unwritten (not a card, uncertain
// cells nobody decided, a scanned card set aside for what the decoding
// rejects, a number that holds another subject's files), a name file
// ignored, or that met a card of an interrupted earlier run ends with 1;
// the other statuses tell how the run stopped and stay as they are.
// A card whose varenta found the print service silent (status 3, report and
// PDF made) is no failed card and leaves the status as it is.
int ExitStatus(RunEnd end, int failedReports = 0);

class ReadingRun {
public:
    // A run over the mark reader.
    ReadingRun(varenta::RunState& state, const ReaderSettings& settings, ReadingUi& ui,
               std::string handOffPath);
    // A run over another source of cards (a folder of scans).
    ReadingRun(varenta::RunState& state, const ReaderSettings& settings, ReadingUi& ui,
               std::string handOffPath, CardSource& source);
    ~ReadingRun();

    // The whole run, the source's stop included (for the reader: hopper
    // returned and the device closed, except after an immediate end).
    // Returns how it ended.
    RunEnd Run();

    int CardCount() const { return cardCount_; }
    // Cards of this run whose varenta failed or could not be started.
    int FailedReports() const { return static_cast<int>(failedCards_.size()); }
    // Pages of this run that were not written: no card, uncertain cells
    // nobody decided, or a scanned card set aside.
    int NotWritten() const { return static_cast<int>(notWritten_.size()); }
    // Cards of an earlier, interrupted run that this run finished, and name
    // files that were ignored: told, and counted in the exit status.
    int Noted() const { return noted_; }
    // What ExitStatus gives for this run's end.
    int Status(RunEnd end) const { return ExitStatus(end, FailedReports() + NotWritten() + Noted()); }
    // Cards of this run whose report exists only as its PDF.
    int PdfOnly() const { return static_cast<int>(pdfOnly_.size()); }

    // Called after each step of a card has been recorded in the journal
    // (tests stop a run there, as a kill would).
    void SetJournalObserver(std::function<void(JournalStep)> observer) { journalObserver_ = std::move(observer); }

    // Timeouts of the mark reader's steps (a run over the reader only).
    void SetTimeouts(const ReaderTimeouts& timeouts);

private:
    RunEnd readCards();
    void runVarenta();
    // The card an earlier run left unfinished, finished or named.
    void finishInterrupted();
    // false when the card's number holds another subject's files and the
    // card is set aside.
    bool mayReplace(const SourcedCard& card);
    void record(JournalStep step, int status = 0);
    // Review of a card with uncertain cells, or of a scanned card whose
    // fields the decoding rejects (problems: its messages, Shift-JIS);
    // false when it is not written.
    bool Review(SourcedCard& card, const std::vector<std::string>& problems = {});
    // Decodes a scanned card into the run state; a card the decoding
    // rejects is corrected by the examiner or set aside (false).
    bool DecodeScanned(SourcedCard& card);
    bool WriteCard(RunEnd& end);
    // The card's message for a varenta that failed with status.
    std::string failureMessage(const std::string& card, int status) const;
    // true for a varenta that made the report and its PDF but printed
    // nothing (the card is noted with its PDF); when the print service was
    // silent, every later varenta skips the queue.
    bool pdfOnly(int status, const std::string& card, const std::string& basePath);
    // What became of the cards, for the end of the run.
    std::string summary(RunEnd end) const;

    varenta::RunState& state_;
    const ReaderSettings& settings_;
    ReadingUi& ui_;
    std::string handOffPath_;
    std::unique_ptr<MarklinkSource> reader_;
    CardSource& source_;
    int cardCount_ = 0;
    bool cardError_ = false;
    std::vector<std::string> failedCards_;  // "2枚目（102）", UTF-8
    std::vector<std::string> notWritten_;   // "3枚目（scan003.png）", UTF-8
    int refused_ = 0;                       // of notWritten_: pages not read as cards
    MarkGrid grid_;
    std::unique_ptr<ReviewLog> reviewLog_;  // made at the run's first uncertain card
    CardJournal journal_;
    std::function<void(JournalStep)> journalObserver_;
    std::string origin_;  // the page of the card in hand (UTF-8)
    int noted_ = 0;
    std::string printQueueSkippedFrom_;  // the first card whose print service was silent (UTF-8)
    std::vector<std::string> pdfOnly_;   // "2枚目（102）：/data/102.pdf", UTF-8
    int read_ = 0;                       // cards (pages) the source delivered
    int written_ = 0;                    // cards written and handed to varenta
};

}  // namespace sheetrun
