#pragma once
// The printed copy of a report, laid out without Qt: which lines are
// printed, how long lines wrap, which lines go on which page, and where the
// text, header and footer sit on the sheet.
//
// Directive lines (each alone on its line) steer the printed copy and are
// never printed themselves:
//   "\newpage"    the next printed line starts a new page;
//   "\skipprint"  the lines from here on are left out;
//   "\startprint" printing resumes with the next line.
// "\newpage" on a page without a printed line does nothing, a page that
// would hold only empty lines is dropped, and a "\skipprint" without its
// "\startprint" leaves out the rest of the report.
//
// Columns: a half-width character (ASCII, half-width katakana) takes one
// column, every other character two, as the bytes of Shift-JIS count them.
// A line that fits the text width is printed as it is, so the fixed-layout
// parts (separators, title box, tables, text chart) keep their columns. A
// longer line is running text: it wraps at the text width, never inside a
// run of half-width letters or figures where it can be helped, and by the
// Japanese line-breaking rules (no line starts with 。、」） small kana and
// the like, no line ends with 「（ and the like), and the last line of a
// Japanese paragraph holds at least three characters (never 「う。」 alone).
// Its continuation lines keep the block's indent (the leading half-width
// spaces); a full-width space indents the first line only, and a line that
// opens with a label ("実 施 者：") hangs its continuation under the text
// after the label.
//
// Tables: the rows under a line of column headings (indented by at least
// kMinTableHeaderIndent spaces, no figures) have their figures moved so that
// the first figure ends where the first heading ends, whatever the width of
// the row's label; the report's two score tables then print in the same
// columns, although their labels differ by one byte.
//
// A section (the lines up to "\newpage") that is a few lines too long for
// one page but fits once its blank lines are shortened is printed on one
// page: its runs of blank lines shrink, the longest first. So the face
// sheet stays on one page even when every record line wraps.
#include "varenta/core/run_state.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varenta::printing {

inline constexpr std::string_view kNewPageDirective = "\\newpage";
inline constexpr std::string_view kSkipPrintDirective = "\\skipprint";
inline constexpr std::string_view kStartPrintDirective = "\\startprint";

// The lines of a report file's bytes. CR LF ends a line, and so do the two
// bytes LF CR with which interpretive texts separate their paragraphs; a
// lone CR or LF also breaks the line. A last line without a line end is
// still a line.
std::vector<std::string> ReportLines(std::string_view bytes);

int CharColumns(char32_t c);
int TextColumns(std::u32string_view text);

// line cut into printed lines of at most `columns` columns (trailing spaces
// dropped). columns below 2 count as 2.
std::vector<std::u32string> WrapLine(std::u32string_view line, int columns);

// The column where a table's first heading ends, when line is a line of
// column headings; nothing otherwise.
inline constexpr std::size_t kMinTableHeaderIndent = 20;
std::optional<int> TableHeadingEnd(std::u32string_view line);
// A table row ("label  filler  raw  standard  ***") with its figures moved
// so that the first ends at column headingEnd (half-width spaces of the
// filler are added or taken, one always stays); nothing when line is no
// such row.
std::optional<std::u32string> AlignedTableRow(std::u32string_view row, int headingEnd);

struct PrintedPage {
    std::vector<std::u32string> lines;
    bool profile = false;  // the page holds the graphic profile instead
    bool operator==(const PrintedPage&) const = default;
};

// The pages of a printed copy. With withProfile a page of its own for the
// graphic profile follows the page that the report's first "\newpage" ends
// (the face sheet), or the last page when there is none. linesPerPage
// below 1 counts as 1.
std::vector<PrintedPage> LayOutPages(const std::vector<std::u32string>& lines, int columns,
                                     int linesPerPage, bool withProfile);

// The sheet, in points (1/72 inch), origin top-left. [Page Design] values
// are points:
//   sidemargin  left and right margin of text, header and footer
//   topmargin   from the top edge to the header, and from the footer to the
//               bottom edge
//   headheight  the header's height (the header is left blank)
//   headsep     between the header and the text
//   footskip    between the text and the footer
//   footheight  the footer's height (file name left, "n / N ページ" right)
//   columnsep   the report is set in one column: read and checked only
struct PageFrame {
    double pageWidth = 0;
    double pageHeight = 0;
    double textLeft = 0;
    double textTop = 0;
    double textWidth = 0;
    double textHeight = 0;
    double footerTop = 0;
    double footerHeight = 0;
};

// The text, header and footer must leave at least this much room.
inline constexpr double kMinTextWidth = 144;   // two inches
inline constexpr double kMinTextHeight = 144;

struct PageDesign {
    PageFrame frame;
    // "key=value" of every [Page Design] value that was refused (negative,
    // or leaving less than the minimum text area); the defaults were used.
    std::vector<std::string> refused;
};

// The frame for an A4 portrait sheet (595.28 x 841.89 points) or the given
// size. A refused value makes the whole design fall back to the defaults.
PageDesign DesignPage(const Settings& settings, double pageWidth = 595.28,
                      double pageHeight = 841.89);

// Columns across the text width: number_of_letters, but never fewer than
// the face sheet's title box and margins need (kMinPrintColumns).
inline constexpr int kMinPrintColumns = 72;
int PrintColumns(const Settings& settings);

// Type size and line pitch of the body text, in points: a full-width
// character is two columns wide.
struct TextMetrics {
    double em = 0;
    double linePitch = 0;
    int linesPerPage = 0;
};
TextMetrics BodyText(const PageFrame& frame, int columns);

}  // namespace varenta::printing
