#pragma once
// The printer target's last step: once the report is closed, its printed
// copy goes where [Print] of varenta.ini says.
//
//   [Print] printer  empty: the system's default print queue; a queue name;
//                    "OFF": no print job.
//   [Print] pdf      "ON" (default; any value but "OFF"): the printed copy is
//                    also kept as BasePath + ".pdf", mode 0600, replaced
//                    atomically, whatever printer says. "OFF": no PDF.
// With both "OFF" only the work file "$$$" is left, as before.
//
// The job is the same PDF, handed to CUPS with every exchange bounded in
// time (print_service.h). A queue that does not exist, or that refuses the
// job, a print service that does not answer, a PDF that cannot be written,
// a font or page design that cannot be used: each is reported to the sink
// in Japanese, and the other copy is still made.
#include "page_renderer.h"
#include "varenta/core/run_state.h"

#include <optional>
#include <string>

namespace varenta::printing {

// BasePath + ".pdf".
std::string PdfPath(const RunState& state);

enum class CopiesOutcome {
    // Every copy asked for was made.
    kMade,
    // The default queue was asked for on a system that has none; the PDF
    // was kept (the message says so).
    kNoDefaultQueue,
    // The named queue is missing or refused the job; the PDF was kept (the
    // message says so).
    kQueueUnusable,
    // The PDF was kept, but the print service did not answer in time: no
    // print job (the message says so).
    kPrintServiceSilent,
    // A copy asked for was not made (after a message).
    kFailed,
};

// Prints the report file reportPath ("$$$") per [Print].
CopiesOutcome PrintReportCopies(const RunState& state, const std::string& reportPath,
                                const MessageSink& sink);

// The job as PDF bytes (pages fromPage..toPage, 0: to the end); nothing
// when it could not be drawn.
std::optional<std::string> RenderPdf(const PrintJob& job, int fromPage = 1, int toPage = 0);

}  // namespace varenta::printing
