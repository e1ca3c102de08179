/*
 * Tests the interpretation section writer. It covers which attitude paragraph follows from the F,
 * Att and answer-pattern rules, how SectionWriter::WriteRule prints a rule's messages, and the
 * full layout WriteInterpretation writes to the report and to the subject's .AIM file. Each test
 * builds a RunState from the fixture, runs the rules or fires them directly, and compares the
 * exact bytes written to in-memory or temporary files. The file tests also require that a failed
 * creation or a full disk leaves an earlier .AIM file in place, and that a new one gets owner-only
 * permissions.
 */
#include "varenta/interpretation/chkmeta.h"

#include "common/errors.h"
#include "common/testing/full_disk.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "interpretation_fixture.h"
#include "varenta/interpretation/chkrule.h"
#include "varenta/interpretation/messlib.h"
#include "varenta/interpretation/rule_texts.h"
#include "varenta/interpretation/section_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace varenta {
namespace {

using testing::MakeState;
using testing::Scores;
using testing::SetAnswers;
using testing::Sjis;
using testsupport::TempDir;
namespace fs = std::filesystem;

constexpr std::string_view kCrLf = "\r\n";

// Joins the rule's pieces with no separator, which is how a fired message ends up in its slot, so
// the expected text matches what RunRules stored.
std::string Message(int rule)
{
    std::string text;
    for (const std::string& piece : RuleMessage(rule))
        text += piece;
    return text;
}

// The attitude body: what WriteAttitude writes after its heading and the
// two line ends that follow it.
std::string AttitudeBody(RunState& state)
{
    // Both targets are memory-backed; SectionWriter writes to both, and the check below requires
    // them to hold identical bytes.
    state.ReportFile.OpenMemory();
    common::OutputFile file;
    file.OpenMemory();
    SectionWriter out(state, state.ReportFile, file);
    WriteAttitude(out);
    const std::string written = state.ReportFile.Memory();
    EXPECT_EQ(file.Memory(), written);
    const std::string heading = Sjis("<<  受検態度  >>\r\n\r\n");
    // A missing heading returns a marker that can never equal an expected body, so the comparison
    // fails with a readable value.
    const std::size_t at = written.find(heading);
    if (at == std::string::npos)
        return "(no heading)";
    return written.substr(at + heading.size());
}

TEST(WriteAttitude, LevelsJoiningWordsAndWhichRemarksAppear)
{
    const SectionTexts& t = InterpretationTexts();
    const std::string moreover = Sjis("また、");
    const std::string however = Sjis("ただし、");
    const std::string crlf(kCrLf);
    struct Case {
        const char* name;
        Scores scores;  // ? F Att E A C N O
        int answerCount;
        int answerValue;
        std::string body;
    };
    // The expected bodies show three levels. A trustworthy opening takes one message and adds ただし
    // for rules 4, 5 and 7. A doubtful opening takes its remarks, then a CR LF, then the closing.
    // また appears only between rule 1 or 3 followed by rule 10, and only in the 66-yes case, not
    // after the undecided remark.
    const Case cases[] = {
        {"F 50 Att 50: trustworthy, no reservation",
         {50, 50, 50, 50, 50, 50, 50, 50}, 0, 0, t.trustworthyOpening + Message(6)},
        {"F 40: trustworthy with ただし",
         {50, 40, 50, 50, 50, 50, 50, 50}, 0, 0, t.trustworthyOpening + however + Message(5)},
        {"F 60 Att 59: trustworthy with ただし",
         {50, 60, 59, 50, 50, 50, 50, 50}, 0, 0, t.trustworthyOpening + however + Message(7)},
        {"all scores 0: trustworthy, rule 4",
         {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, t.trustworthyOpening + however + Message(4)},
        {"F 70 Att 62: somewhat doubtful, rules 8 and 9",
         {50, 70, 62, 50, 50, 50, 50, 50}, 0, 0,
         t.somewhatDoubtfulOpening + Message(8) + Message(9) + crlf + t.somewhatDoubtfulClosing},
        {"F 70 Att 50: somewhat doubtful, rule 8 only",
         {50, 70, 50, 50, 50, 50, 50, 50}, 0, 0,
         t.somewhatDoubtfulOpening + Message(8) + crlf + t.somewhatDoubtfulClosing},
        {"F 60 Att 60: somewhat doubtful without the F remark",
         {50, 60, 60, 50, 50, 50, 50, 50}, 0, 0,
         t.somewhatDoubtfulOpening + Message(9) + crlf + t.somewhatDoubtfulClosing},
        {"66 yes and Att 70: また joins the two remarks",
         {50, 50, 70, 50, 50, 50, 50, 50}, 66, 1,
         t.veryDoubtfulOpening + Message(1) + moreover + Message(10) + crlf + t.veryDoubtfulClosing},
        {"6 undecided and Att 70: no joining word after the ？ remark",
         {50, 50, 70, 50, 50, 50, 50, 50}, 6, 0,
         t.veryDoubtfulOpening + Message(3) + Message(10) + crlf + t.veryDoubtfulClosing},
        {"66 yes and F 70: the F remark is not mentioned",
         {50, 70, 50, 50, 50, 50, 50, 50}, 66, 1,
         t.veryDoubtfulOpening + Message(1) + crlf + t.veryDoubtfulClosing},
        {"Att 66 alone: very doubtful",
         {50, 50, 66, 50, 50, 50, 50, 50}, 0, 0,
         t.veryDoubtfulOpening + Message(10) + crlf + t.veryDoubtfulClosing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = MakeState(c.scores);
        // Only the first answerCount items are overwritten; the rest keep the fixture's
        // alternating yes and no.
        SetAnswers(*state, c.answerCount, c.answerValue);
        RunRules(*state);
        EXPECT_EQ(AttitudeBody(*state), c.body);
    }
}

TEST(WriteAttitude, NoPatternAndUndecidedTogetherWithAtt66)
{
    // 65 no answers and 5 undecided: rules 2 and 3, then また before rule 10.
    auto state = MakeState({50, 50, 66, 50, 50, 50, 50, 50});
    // Items 1..65 become no (-1) and 66..70 undecided (0); items from 71 on keep the alternating
    // mix.
    SetAnswers(*state, 65, -1);
    for (int item = 66; item <= 70; ++item)
        state->Answers[item] = 0;
    RunRules(*state);
    const SectionTexts& t = InterpretationTexts();
    EXPECT_EQ(AttitudeBody(*state), t.veryDoubtfulOpening + Message(2) + Message(3) +
                                        Sjis("また、") + Message(10) + "\r\n" +
                                        t.veryDoubtfulClosing);
}

TEST(SectionWriter, WriteRule)
{
    auto state = MakeState();
    // Rule 5 gets two messages with rule 9's in between, so WriteRule must select messages by
    // owner, not by position.
    FireRule(*state, 5, Pieces{"first"});
    FireRule(*state, 9, Pieces{"other"});
    FireRule(*state, 5, Pieces{"second"});
    state->ReportFile.OpenMemory();
    common::OutputFile file;
    file.OpenMemory();
    SectionWriter out(*state, state->ReportFile, file);

    out.WriteRule(5);  // both messages of rule 5, lower number first
    out.WriteRule(6);  // unfired: nothing
    EXPECT_EQ(state->ReportFile.Memory(), "firstsecond");
    EXPECT_EQ(file.Memory(), "firstsecond");
    // Rule numbers outside 1..kRuleCapacity throw instead of reading beside the table.
    EXPECT_THROW(out.WriteRule(0), common::InternalError);
    EXPECT_THROW(out.WriteRule(kRuleCapacity + 1), common::InternalError);
}

// A state with scores that fire rules 6, 12, 19, 23, 30, 34 and a
// description of two paragraphs.
std::unique_ptr<RunState> ScoredState(const std::string& basePath, int lineWidth)
{
    auto state = MakeState({50, 50, 50, 40, 60, 50, 70, 60});
    state->BasePath = basePath;
    state->settings.number_of_letters = lineWidth;
    RunRules(*state);
    // The impression text is set after RunRules with an LF CR paragraph break, to check that it
    // reaches the file byte for byte.
    state->ImpressionText = Sjis("　あなたは「平均人」タイプです。\n\r　段落。");
    return state;
}

TEST(WriteInterpretation, SectionLayoutInTheReportAndTheInterpretationFile)
{
    // Width 0 expects a rule line of no dashes, only CR LF; 80 and 100 give lines of that many
    // dashes.
    for (int width : {80, 0, 100}) {
        SCOPED_TRACE("number_of_letters " + std::to_string(width));
        TempDir dir;
        auto state = ScoredState(dir / "S001", width);
        state->ReportFile.Open(dir / "VR.$$$");
        // The report already holds text, so the .AIM file must receive only the interpretation
        // section while the report gets it appended.
        state->ReportFile.Write("face sheet\r\n");
        WriteInterpretation(*state);
        state->ReportFile.Close();

        std::string expected = std::string(static_cast<std::size_t>(width), '-') + "\r\n";
        expected += Sjis("［　自動解釈　］\r\n\r\n\r\n");
        expected += Sjis("<<  受検態度  >>\r\n\r\n");
        expected += InterpretationTexts().trustworthyOpening + Message(6);
        expected += Sjis("\r\n\r\n<<  基本的性格  >>\r\n\r\n");
        const std::pair<const char*, int> scales[] = {
            {"E    外向性", 12}, {"A    協調性", 19}, {"C    良識性", 23},
            {"N    情緒安定性", 30}, {"O    知的好奇心", 34}};
        // Each basic scale: heading, blank line, full-width indent and the scale's rule message,
        // then two line ends.
        for (auto [heading, rule] : scales)
            expected += Sjis(heading) + "\r\n\r\n" + Sjis("　") + Message(rule) + "\r\n\r\n";
        expected += Sjis("<<  全体的印象　>>\r\n\r\n");
        expected += state->ImpressionText + "\r\n";

        const std::string aim = common::ReadFile(dir / "S001.AIM");
        EXPECT_EQ(aim, expected);
        EXPECT_EQ(common::ReadFile(dir / "VR.$$$"), "face sheet\r\n" + aim);
    }
}

TEST(WriteInterpretation, ReplacesAnOlderInterpretationFile)
{
    TempDir dir;
    // The older file is far longer than the new section, so an exact match proves nothing of its
    // tail remains.
    common::WriteFileAtomically(dir / "S001.AIM", std::string(100000, 'x'));
    auto state = ScoredState(dir / "S001", 80);
    state->ReportFile.OpenMemory();
    WriteInterpretation(*state);
    EXPECT_EQ(common::ReadFile(dir / "S001.AIM"), state->ReportFile.Memory());
}

TEST(WriteInterpretation, FileThatCannotBeCreatedStopsBeforeAnyText)
{
    TempDir dir;
    // The missing directory makes creation fail; the empty report shows the file is created before
    // any section text is written.
    auto state = ScoredState(dir / "missing/S001", 80);
    state->ReportFile.OpenMemory();
    EXPECT_THROW(WriteInterpretation(*state), common::IoError);
    EXPECT_EQ(state->ReportFile.Memory(), "");
}

TEST(WriteInterpretation, FullReportDiskIsReportedAtTheFirstWriteAndKeepsTheOldFile)
{
    TempDir dir;
    common::WriteFileAtomically(dir / "S001.AIM", "earlier run\r\n");
    auto state = ScoredState(dir / "S001", 80);
    {
        testsupport::FullDisk full;
        state->ReportFile.Open(dir / "$$$");
        EXPECT_THROW(WriteInterpretation(*state), common::IoError);
        try {
            // Closing may throw too, because buffered report text cannot be flushed while the disk
            // is full.
            state->ReportFile.Close();
        } catch (const common::IoError&) {
            // The rest of the report cannot be written either.
        }
    }
    // With the report removed, a single remaining entry means no temporary file is left beside the
    // .AIM file.
    fs::remove(dir / "$$$");
    // Never an empty or half-written interpretation file.
    EXPECT_EQ(common::ReadFile(dir / "S001.AIM"), "earlier run\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(WriteInterpretation, ANewInterpretationFileIsPrivate)
{
    TempDir dir;
    auto state = ScoredState(dir / "S001", 80);
    state->ReportFile.OpenMemory();
    WriteInterpretation(*state);
    // Exactly owner read and write: no group or other bits.
    EXPECT_EQ(fs::status(dir / "S001.AIM").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace varenta
