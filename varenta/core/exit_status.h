#pragma once
// How a varenta run ends, as its exit status, and what sheetrun tells the
// varenta runs it starts: the contract between the two programs.
namespace varenta {

enum class ExitStatus : int {
    kDone = 0,    // the run did what was asked (or nothing was asked)
    kFailed = 1,  // after a failure message
    // The report and its PDF were made, but the print service did not
    // answer in time, so no print job was sent.
    kPrintServiceSilent = 3,
};

// Set to "1" in a varenta's environment: make no print job, as with
// [Print] printer "OFF" (sheetrun's later cards after the print service
// stopped answering).
inline constexpr const char* kSkipPrintQueueVariable = "VARENTA_SKIP_PRINT_QUEUE";

}  // namespace varenta
