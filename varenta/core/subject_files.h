#pragma once
// The files that cross between Varenta runs and between Sheetrun and
// Varenta: answer file (.VRT), remarks file (.REM), hand-off file
// "CARD.$$$", name file (.TXT beside the subject) and the item file.
//
// All are written in Shift-JIS with CR LF line ends and read with CR LF, LF
// or a bare CR. Answer, remarks and hand-off files are replaced atomically,
// created readable and writable by their owner only (a replaced file keeps
// its mode). Both programs write them through these functions,
// so their bytes are identical for the same data.
#include "varenta/core/one_based.h"
#include "varenta/core/run_state.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varenta {

inline constexpr std::string_view kAnswerSuffix = ".VRT";
inline constexpr std::string_view kRemarksSuffix = ".REM";
inline constexpr std::string_view kNameSuffix = ".TXT";
inline constexpr std::string_view kHandOffFile = "CARD.$$$";
// What a report run leaves beside the subject's files.
inline constexpr std::string_view kRawScoreSuffix = ".RAW";
inline constexpr std::string_view kStandardScoreSuffix = ".ZSC";
inline constexpr std::string_view kInterpretationSuffix = ".AIM";
inline constexpr std::string_view kProfileBitmapSuffix = "_basic.bmp";
inline constexpr std::string_view kPdfSuffix = ".pdf";
// Every file of a subject is BasePath + one of these.
inline constexpr std::string_view kSubjectFileSuffixes[] = {
    kAnswerSuffix,         kRemarksSuffix,        kNameSuffix,           kRawScoreSuffix,
    kStandardScoreSuffix,  kInterpretationSuffix, kProfileBitmapSuffix,  kPdfSuffix};

std::string AnswerPath(const std::string& basePath);
std::string RemarksPath(const std::string& basePath);
std::string NameFilePath(const std::string& basePath);

// --- answer file -----------------------------------------------------------

struct AnswerFileContent {
    std::string sex;           // line 1 as it stands
    std::vector<int> answers;  // at most kItemCount, item 1 first
};

// Reads like the questionnaire's reader: line 1 (ended by CR LF, LF or a
// bare CR) is the sex; then up to kItemCount integers, each after blanks, CR and
// LF; an integer after which the file ends is not stored (so a last line
// without its line end loses its last answer). A token that is not a whole
// number throws common::ContentError naming path and the token's line.
AnswerFileContent ParseAnswerFile(std::string_view bytes, const std::string& path = {});

// "sex" CR LF, each answer right-aligned in 4 columns, CR LF.
std::string FormatAnswerFile(std::string_view sex, const std::vector<int>& answers);

// Writes Sex and Answers 1..count of the state atomically to
// BasePath + ".VRT".
void WriteAnswerFile(const RunState& state, int count);

// The most an answer file can hold: a sex and 70 answers on two lines
// (about 300 bytes as written), with room for hand-made spacing.
inline constexpr std::size_t kAnswerFileMaxBytes = 4096;

// The bytes of the answer file at path (a regular file; a link is
// followed, as on replacement). A larger file throws common::ContentError
// naming it; what cannot be opened or is no regular file throws IoError.
std::string ReadAnswerFileBytes(const std::string& path);

// Reads BasePath + ".VRT" into Sex, Answers and CurrentItem.
void LoadAnswerFile(RunState& state);

// --- remarks file ----------------------------------------------------------

// Ten lines, each at most 80 bytes (cut at the last whole character); the
// rest of a longer line is skipped; missing lines are empty.
std::vector<std::string> ParseRemarks(std::string_view bytes);

// Ten lines, each cut to 80 bytes, each ending CR LF.
std::string FormatRemarks(const std::vector<std::string>& lines);

// Writes Remarks 1..10 atomically to BasePath + ".REM".
void WriteRemarksFile(const RunState& state);

// The first ten lines of the remarks file at path as ParseRemarks gives
// them, read line by line: no more than 81 bytes of a line are kept and
// nothing after the tenth line is read.
std::vector<std::string> ReadRemarksLines(const std::string& path);

// Reads BasePath + ".REM" into Remarks 1..10. Throws IoError.
void ReadRemarksInto(RunState& state);

// --- hand-off file -------------------------------------------------------------
// sheetrun writes it and starts varenta; varenta answers with its exit
// status alone (varenta/core/exit_status.h): 0 done, 1 failed, 3 and 4 the
// report made and kept only as its PDF (print service silent; print queue
// not usable, said on standard error instead of a box).

// Line 1 of the hand-off file's bytes (a Shift-JIS path) as a native path.
// A line that is empty, holds a control character or is not Shift-JIS
// throws common::ContentError naming handOffPath.
std::string ParseHandOffBasePath(std::string_view bytes, const std::string& handOffPath);

// The longest line 1 of a hand-off file (a path).
inline constexpr std::size_t kHandOffLineMaxBytes = 4096;

// Reads line 1 of "CARD.$$$" (at most kHandOffLineMaxBytes; longer throws
// ContentError) and parses it as above. A link under the name, a FIFO or
// anything else but a regular file is refused: IoError.
std::string ReadHandOffBasePath(const std::string& handOffPath);

// Replaces handOffPath with the base path and the card number. A symbolic
// link under the name is refused (IoError, ELOOP), never written through.
void WriteHandOffFile(const std::string& handOffPath, const std::string& basePath,
                      int cardNumber);

// --- name file and item file -------------------------------------------------

// First line of BasePath + ".TXT" cut to 80 bytes; empty when the file does
// not exist; nothing (nullopt) when it is a symbolic link or not a regular
// file (a data directory that others may write: a planted link must not
// make a privileged run copy the line of a file it was never meant to
// read). An existing file that cannot be read throws IoError.
std::optional<std::string> ReadNameFile(const std::string& basePath);

// The statements of items 1..kItemCount, line i of the item file being item i.
using ItemTexts = OneBased<std::string, kItemCount>;

// The longest line of the item file.
inline constexpr std::size_t kItemLineMaxBytes = 1024;

// The item file's first kItemCount lines (lines after them are not read; a
// line longer than kItemLineMaxBytes throws common::ContentError). Lines end
// with CR LF, LF or a bare CR. Throws IoError when it cannot be read,
// common::ContentError when it holds fewer lines.
ItemTexts LoadItemFile(const std::string& path);

// --- report work files -----------------------------------------------------

// The most a report work file ("$$$", "VR.$$$") can hold (a full report is
// some tens of kilobytes).
inline constexpr std::size_t kReportMaxBytes = 1 << 20;

// The report in a work file of the working directory: a link under the
// name or anything but a regular file is refused (IoError), a larger
// report throws ContentError.
std::string ReadReportWorkFile(const std::string& path);

}  // namespace varenta
