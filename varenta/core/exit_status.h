#pragma once
// How a varenta run ends, as its exit status, and what sheetrun tells the
// varenta runs it starts: the contract between the two programs (beside
// the hand-off file "CARD.$$$", subject_files.h). sheetrun reads only the
// exit status; what varenta writes to standard error is for people.
namespace varenta {

enum class ExitStatus : int {
    kDone = 0,    // the run did what was asked (or nothing was asked)
    kFailed = 1,  // after a failure message
    // The report and its PDF were made, but the print service did not
    // answer in time, so no print job was sent (or, with
    // kSkipPrintQueueVariable, none was asked for).
    kPrintServiceSilent = 3,
    // A hand-off run only: the report and its PDF were made, but the print
    // queue could not be used (no default queue, the named queue missing
    // or refusing the job), so the report exists only as the PDF beside
    // the subject's files. The reason went to standard error, not to a
    // box: a card batch does not stop for it. sheetrun lists such cards
    // (and those of kPrintServiceSilent) in one notice at the end of the
    // stack; they are not failed cards. A printed copy that left no copy
    // at all (no PDF either) is kFailed.
    kPdfOnly = 4,
};

// Set to "1" in a varenta's environment: make no print job, as with
// [Print] printer "OFF" (sheetrun's later cards after the print service
// stopped answering).
inline constexpr const char* kSkipPrintQueueVariable = "VARENTA_SKIP_PRINT_QUEUE";

}  // namespace varenta
