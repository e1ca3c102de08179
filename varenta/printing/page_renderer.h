#pragma once
// The one page renderer of the report: every printed copy (the printer,
// the PDF beside the subject's files, the preview's print and PDF) is drawn
// here, on an A4 portrait sheet in the page design of varenta.ini.
//
// Text is set in a fixed-pitch Japanese font sized so that the report's
// columns fill the text width (page_layout.h). With a profile the graphic
// profile stands on a page of its own after the face sheet, drawn as
// vector graphics by the same code as the profile window, under the
// subject's name, age, date of testing and examiner (the face sheet's
// lines) and above a legend of the scales' letters and Japanese names.
// Every page has a footer with the subject's file name and "n / N ページ".
#include "page_layout.h"
#include "varenta/core/run_state.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPagedPaintDevice;

namespace varenta::printing {

// Receives a Shift-JIS message for the examiner.
using MessageSink = std::function<void(const std::string& sjisText)>;

struct PrintJob {
    std::vector<std::u32string> lines;  // the report's lines, directives included
    const RunState* profile = nullptr;  // the run whose profile is printed, or none
    // The profile page's text above and below the picture (printed lines).
    std::vector<std::u32string> profileHeader;
    std::vector<std::u32string> profileLegend;
    QString fileName;                   // the footer's file name
    PageFrame frame;
    int columns = 80;
    QString fontFamily;
};

// A job for lines in the run's page design and font. Problems with the
// settings (a refused [Page Design] value, a font that is not installed)
// are reported to sink; the defaults stand in. Nothing, after a message,
// when no Japanese fixed-pitch font is installed at all.
// The profile page is printed when graphic is "ON".
std::optional<PrintJob> PrepareJob(const RunState& state, std::vector<std::u32string> lines,
                                   const MessageSink& sink);

// The profile page's texts for state, wrapped to columns: the face sheet's
// lines of name, age, date of testing and examiner; the legend, each scale's
// letter (and factor number) beside its Japanese name.
std::vector<std::u32string> ProfileHeader(const RunState& state, int columns);
std::vector<std::u32string> ProfileLegend();

// The report's lines as Shift-JIS bytes of a report file.
std::vector<std::u32string> LinesFromReport(std::string_view sjisBytes);

struct RenderOutcome {
    bool ok = true;  // false: the device could not be opened or written
    int pages = 0;   // pages drawn
};

// Draws the job on device (its page layout is set to A4 portrait, without
// margins: the page design places everything). fromPage..toPage (1-based,
// toPage 0 = to the end) selects pages; with nothing to print the device
// is not opened.
RenderOutcome RenderReport(QPagedPaintDevice& device, const PrintJob& job, int fromPage = 1,
                           int toPage = 0);

// Every character RenderReport may draw for job: its lines, the footer,
// the profile page's texts and the characters it measures the font by.
std::u32string JobCharacters(const PrintJob& job);

// The Japanese fixed-pitch family for fontname (Shift-JIS): fontname when
// installed, else the first installed of the fallbacks. Empty when none is.
QString ReportFontFamily(const std::string& fontname);

}  // namespace varenta::printing
