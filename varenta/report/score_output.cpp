/*
 * Writes the two score files beside the subject and prints the validity table (scales ? to Att)
 * and the basic table (E to O). Labels and header texts are converted to Shift-JIS on first use
 * and then kept in function statics. Each table row adds the raw score in 4 columns, the standard
 * score in 8, four spaces and a star bar after its label. OutputScores fixes the order: flush the
 * report, write the files, then print the tables.
 */
#include "score_output.h"

#include "common/errors.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "varenta/core/subject_files.h"
#include "varenta/report/report_channel.h"

#include <array>
#include <string>

namespace varenta {

namespace {

std::string Spaces(int count)
{
    return std::string(static_cast<std::size_t>(count), ' ');
}

// `count` ideographic spaces (U+3000, Shift-JIS 0x81 0x40).
std::string Wide(int count)
{
    // Each U+3000 becomes two bytes after FromUtf8, so Wide(11) adds 22 bytes to a label.
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "\u3000";
    return out;
}

// Labels in scale order: ASCII spaces, the scale letter, ASCII spaces, the
// scale name, then a filler of full-width and ASCII spaces.
const std::array<std::string, kScaleCount>& Labels()
{
    const auto label = [](Scale scale, int gap, const std::string& filler) {
        return sjis::FromUtf8(Spaces(9) + std::string(ScaleLetter(scale)) + Spaces(gap) +
                              std::string(ScaleName(scale)) + filler);
    };
    // After the 9 leading spaces, the letter plus its gap fills 8 bytes in the validity rows (?
    // with 7, Att with 5) and 7 bytes in the basic rows (E with 6). The fillers then bring the
    // labels to 46 or 45 bytes.
    static const std::array<std::string, kScaleCount> labels{
        label(kUndecided, 7, Wide(11) + Spaces(1)),
        label(kFrequency, 7, Spaces(10) + Wide(1) + Spaces(2) + Wide(5) + Spaces(1)),
        label(kAttitude, 5, Spaces(10) + Wide(1) + Spaces(2) + Wide(5) + Spaces(1)),
        label(kExtraversion, 6, Wide(2) + Spaces(10) + Wide(4) + Spaces(1)),
        label(kAgreeableness, 6, Wide(6) + Spaces(11)),
        label(kConscientiousness, 6, Wide(11) + Spaces(1)),
        label(kStability, 6, Wide(9) + Spaces(1)),
        label(kOpenness, 6, Wide(9) + Spaces(1)),
    };
    return labels;
}

struct TableTexts {
    std::string header;         // 60 bytes
    std::string validityTitle;  // with its trailing space
    std::string basicTitle;
};

const TableTexts& Texts()
{
    // The header is 46 spaces, two double-byte characters, one wide space and four double-byte
    // characters: 46 + 4 + 2 + 8 = 60 bytes.
    static const TableTexts texts{
        sjis::FromUtf8(Spaces(46) + "素点" + Wide(1) + "標準得点"),
        sjis::FromUtf8("[  妥当性尺度  ] "),
        sjis::FromUtf8("[  基本尺度  ] "),
    };
    return texts;
}

void WriteRow(common::OutputFile& out, const RunState& state, int scale)
{
    out.Write(ScaleLabel(scale));
    out.Write(RightAligned(state.RawScores[scale], 4));
    out.Write(RightAligned(state.StandardScores[scale], 8));
    out.Write("    ");
    // Only the star bar varies in length, after 12 fixed bytes of figures, so the standard score
    // ends at byte 58 in validity rows and 57 in basic rows.
    out.WriteLine(std::string(static_cast<std::size_t>(StarCount(state.StandardScores[scale])), '*'));
}

void WriteTable(RunState& state, const std::string& title, int firstScale, int lastScale)
{
    common::OutputFile& out = state.ReportFile;
    out.Write(SeparatorLine(LineWidth(state)));
    out.WriteLine(title);
    out.WriteLine();
    out.WriteLine(Texts().header);
    for (int scale = firstScale; scale <= lastScale; ++scale)
        WriteRow(out, state, scale);
    out.WriteLine();
}

}  // namespace

std::string RawScorePath(const std::string& basePath)
{
    return basePath + std::string(kRawScoreSuffix);
}

std::string StandardScorePath(const std::string& basePath)
{
    return basePath + std::string(kStandardScoreSuffix);
}

std::string ScoreFileLine(const OneBased<int, kScaleCount>& scores)
{
    std::string line;
    for (int score : scores)
        line += RightAligned(score, 4);
    line += common::kCrLf;
    return line;
}

const std::string& ScaleLabel(int scale)
{
    // This check runs before indexing, because Labels() holds exactly eight entries and scale 0 or
    // 9 would read outside it.
    if (scale < kUndecided || scale > kOpenness)
        throw common::InternalError("scale position " + std::to_string(scale) + " outside 1..8");
    return Labels()[static_cast<std::size_t>(scale - 1)];
}

int StarCount(int standardScore)
{
    if (standardScore <= 0)
        return 0;
    // Whole part of T / 10 + 0.5 without floating point or overflow.
    const int stars = standardScore / 10 + (standardScore % 10 >= 5 ? 1 : 0);
    // The count is capped at kMaxStars: 185 gives 18 + 1 = 19, which is printed as 18.
    return stars < kMaxStars ? stars : kMaxStars;
}

void WriteScoreFiles(const RunState& state)
{
    const std::string raw = ScoreFileLine(state.RawScores);
    const std::string standard = ScoreFileLine(state.StandardScores);
    common::WriteFilesAtomically({{RawScorePath(state.BasePath), raw},
                                  {StandardScorePath(state.BasePath), standard}});
}

void PrintScoreTables(RunState& state)
{
    WriteTable(state, Texts().validityTitle, kUndecided, kAttitude);
    WriteTable(state, Texts().basicTitle, kExtraversion, kOpenness);
    state.ReportFile.Write(SeparatorLine(LineWidth(state)));
    NewPage(state);
}

void OutputScores(RunState& state)
{
    state.ReportFile.Flush();
    WriteScoreFiles(state);
    PrintScoreTables(state);
}

}  // namespace varenta
