#pragma once
// The reading run: open and set up the reader, then per card feed, read,
// show, decode, write the subject files and the hand-off file, run Varenta
// and pause, until the reader reports a failure (normally the end of the
// stack), a card is rejected or a file cannot be written.
//
// The device is reached through libmarklink's exported functions; what the
// run shows and how it waits is the ReadingUi's (the form, or a test).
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
#include "card.h"
#include "settings.h"
#include "varenta/core/run_state.h"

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
};

enum class RunEnd {
    kStackEnded,     // the reader reported "Sheet Empty"
    kFeedFailed,     // any other feed failure (jam, double feed, line fault, no answer)
    kNoMarks,        // no marks, not 25 rows, or no answer to the marks query
    kCardRejected,   // CardError after the whole card was examined
    kCardFatal,      // wrong card type or a fatal age fault: ends at once
    kFileFailed,     // an answer, remarks or hand-off file not written
    kReaderNotReady, // not opened, reading method or column count refused
};

// Exit status of an unattended run: 0 end of the stack; 1 card rejected
// (also the immediate ends) or a file not written; 2 reader not opened or
// not set up; 3 the reader failed during the run (jam, double feed, no
// marks). A run that reached the end of the stack but left a card without
// its report (a varenta that failed or could not be started) ends with 1;
// the other statuses tell how the run stopped and stay as they are.
int ExitStatus(RunEnd end, int failedReports = 0);

// Receive timeouts of the steps of a run, in milliseconds. A feed moves a
// sheet through the reader; the set-up commands and the marks query are
// answered at once (the marks of one card take about 0.35 s at 9600 baud).
struct ReaderTimeouts {
    int setupMs = 5000;
    int feedMs = 10000;
    int marksMs = 5000;
};

// Mark buffer size and the capacity announced in OmrMarkInfo.
inline constexpr int kMarkBufferBytes = 7441;
inline constexpr int kInfoRows = 25;
inline constexpr int kInfoColumns = 12;

class ReadingRun {
public:
    ReadingRun(varenta::RunState& state, const ReaderSettings& settings, ReadingUi& ui,
               std::string handOffPath);

    // The whole run, StopReading included (hopper returned and the device
    // closed, except after an immediate end). Returns how it ended.
    RunEnd Run();

    int CardCount() const { return cardCount_; }
    // Cards of this run whose varenta failed or could not be started.
    int FailedReports() const { return static_cast<int>(failedCards_.size()); }

    void SetTimeouts(const ReaderTimeouts& timeouts) { timeouts_ = timeouts; }

private:
    RunEnd readCards();
    void runVarenta();
    bool OpenReader(RunEnd& end);
    bool OpenDevice() const;
    // The step's message, with the reader's silence named when the last
    // exchange ran out of time.
    std::string StepFailed(const std::string& stepMessage) const;
    bool ReadCard(RunEnd& end);
    bool WriteCard(RunEnd& end);
    void StopReading(bool returnHopper);

    varenta::RunState& state_;
    const ReaderSettings& settings_;
    ReadingUi& ui_;
    std::string handOffPath_;
    ReaderTimeouts timeouts_;
    int cardCount_ = 0;
    bool cardError_ = false;
    std::vector<std::string> failedCards_;  // "2枚目（102）", UTF-8
    std::vector<unsigned char> buffer_;
    MarkGrid grid_;
};

}  // namespace sheetrun
