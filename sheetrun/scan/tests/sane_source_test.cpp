// The scanner as a card source, through the reading run, against SANE's own
// backends in a private SANE_CONFIG_DIR: the test backend's feeder gives ten
// generated pages (not this card) and then runs out; each page is listed as
// no card and the run ends at the end of the stack. The pnm backend is a
// flatbed (no feeder) serving a scanned card from a file: one page per scan,
// the next only when the examiner asks for it.
#include "common/atomic_file.h"
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "sheetrun/reading_run.h"
#include "sheetrun/scan/card_geometry.h"
#include "sheetrun/scan/sane_source.h"
#include "sheetrun/scan/test_pages.h"
#include "sheetrun/tests/card_fixture.h"
#include "varenta/core/subject_files.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <deque>

namespace sheetrun::scan {
namespace {

// Stands in for the examiner's screen: each callback is appended to events as one UTF-8 string, so
// a test can compare the whole sequence. Message and listing texts arrive in Shift-JIS and are
// converted with sjis::ToUtf8 first.
struct ListingUi : ReadingUi {
    std::vector<std::string> events;  // UTF-8
    // The examiner's answers to the next-sheet question, in turn (true:
    // ［読み取り］); none left, or none at all (unattended): ［終了］.
    std::deque<bool> nextSheet;
    // Counts every NextSheet call, including those answered false, so a test can tell whether the
    // question was put at all.
    int asked = 0;
    void ShowMessage(const std::string& text) override { events.push_back("message " + sjis::ToUtf8(text)); }
    void ShowCardImage(const std::vector<std::string>&) override { events.push_back("image"); }
    int RunVarenta() override
    {
        events.push_back("varenta");
        return 0;
    }
    void ListCardFailure(const std::string& text) override { events.push_back("listed " + sjis::ToUtf8(text)); }
    // Does not wait, so the run's pauses cost the tests no time.
    void Delay(int) override {}
    bool NextSheet() override
    {
        ++asked;
        events.push_back("next sheet?");
        // An empty queue answers false, as an unattended run would, which ends the stack.
        if (nextSheet.empty())
            return false;
        const bool scan = nextSheet.front();
        nextSheet.pop_front();
        return scan;
    }
};

// The backends of this test only, whatever the machine's own set-up says.
void UseBackend(const testsupport::TempDir& dir, const std::string& backend)
{
    // dll.conf names just the one backend; setenv's last argument 1 overwrites any earlier value,
    // so each case points SANE at its own directory.
    common::WriteFileAtomically(dir / "dll.conf", backend + "\n", common::NewFileAccess::kShared);
    ::setenv("SANE_CONFIG_DIR", dir.path().c_str(), 1);
}

TEST(SaneSource, TheTestScannersFeederRunsThroughTheReadingRun)
{
    testsupport::TempDir dir;
    UseBackend(dir, "test");
    varenta::RunState state;
    state.DataDirectory = dir.path();
    ReaderSettings settings;
    settings.delaytime = 0;
    ListingUi ui;
    SaneSource scanner("test:0", SCAN_CARD_JSON);
    // Answers are queued only to show that they go unused: with a feeder, asked must stay 0.
    ui.nextSheet = {true, true};
    ReadingRun run(state, settings, ui, dir / "CARD.$$$", scanner);
    EXPECT_EQ(run.Run(), RunEnd::kStackEnded);
    EXPECT_TRUE(scanner.HasFeeder());
    EXPECT_EQ(ui.asked, 0) << "a feeder's pages follow without a question";
    // Twelve events: ten page listings, the end-of-stack summary, and the list of pages not
    // written out.
    ASSERT_EQ(ui.events.size(), 12u);
    // rfind(prefix, 0) == 0 is a prefix test: listing n starts with sheet n and scanner page n,
    // and the reason text after the colon is left unchecked.
    for (int page = 1; page <= 10; ++page)
        EXPECT_EQ(ui.events[static_cast<std::size_t>(page - 1)].rfind(
                      "listed " + std::to_string(page) + "枚目（スキャナーの " + std::to_string(page) + " ページ目）：", 0),
                  0u)
            << ui.events[static_cast<std::size_t>(page - 1)];
    EXPECT_EQ(ui.events[10],
              "message すべてのページを読み取りました（10 ページ：書き出したカード 0 枚、保留 0 枚、読み取れなかったページ 10 枚）。");
    EXPECT_EQ(ui.events[11].rfind("message 書き出さなかったページがあります：1枚目", 0), 0u);
    // A stack that ended with unwritten pages maps to status 1; the flatbed test, where every page
    // is written, expects 0.
    EXPECT_EQ(run.Status(RunEnd::kStackEnded), 1);
}

TEST(SaneSource, AFlatbedIsReadOneSheetPerScanUntilTheExaminerEnds)
{
    // File number 58, age 41, female, item 3 yes and item 70 no, drawn and
    // scanned at 200 dpi and served by the pnm backend as a flatbed's page.
    const CardGeometry g = LoadGeometry(SCAN_CARD_JSON);
    sheetrun::testing::CardBuilder card;
    card.FileNumber({5, 8}).Age(4, 1).Sex(false, true).Answer(3, 1).Answer(70, -1);
    std::mt19937 random(5);
    // Every cell the builder marks is filled at 0.85 on a 200 dpi page, except kCardTypeCell. The
    // generator is seeded with 5, so the scanned page is the same on every run.
    cv::Mat page = testpages::DrawCard(g, 200);
    for (const auto& box : g.cells)
        if (CardCell{box.row, box.position} != kCardTypeCell && card.Grid().Marked(box.row, box.position))
            testpages::Mark(page, g, 200, box.row, box.position, 0.85, testpages::Stroke::kFilled, random);
    const cv::Mat scanned = testpages::Scan(page, 200, {}, random);

    // pages is the number of sheets read and asked is the number of next-sheet questions. For
    // example, {true, true, false} reads a sheet, gets yes twice, then no: 3 pages and 3
    // questions.
    const struct {
        const char* name;
        std::deque<bool> answers;  // to the next-sheet question
        int pages;
        int asked;
    } cases[] = {
        {"unattended: one page, a normal end", {}, 1, 1},
        {"the examiner ends after the first sheet", {false}, 1, 1},
        {"two more sheets, then the end", {true, true, false}, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case, so a card written for number 58 in one case cannot
        // satisfy the next.
        testsupport::TempDir dir;
        UseBackend(dir, "pnm");
        ASSERT_TRUE(cv::imwrite(dir / "card.pgm", scanned));
        varenta::RunState state;
        state.DataDirectory = dir.path();
        ReaderSettings settings;
        settings.delaytime = 0;
        ListingUi ui;
        ui.nextSheet = c.answers;
        SaneSource scanner("pnm:0", SCAN_CARD_JSON, {{"filename", dir / "card.pgm"}});
        ReadingRun run(state, settings, ui, dir / "CARD.$$$", scanner);
        EXPECT_EQ(run.Run(), RunEnd::kStackEnded);
        EXPECT_FALSE(scanner.HasFeeder());
        EXPECT_EQ(ui.asked, c.asked);
        // Each sheet is one card written and reported, and the question
        // follows each report.
        std::vector<std::string> expected;
        // A flatbed sheet gives image, varenta, then the question, in that order, for every page,
        // followed by a single summary.
        for (int sheet = 1; sheet <= c.pages; ++sheet)
            for (const char* event : {"image", "varenta", "next sheet?"})
                expected.push_back(event);
        expected.push_back("message すべてのページを読み取りました（" + std::to_string(c.pages) +
                           " ページ：書き出したカード " + std::to_string(c.pages) +
                           " 枚、保留 0 枚、読み取れなかったページ 0 枚）。");
        EXPECT_EQ(ui.events, expected);
        EXPECT_EQ(run.Status(RunEnd::kStackEnded), 0);
        const std::string answers = common::ReadFile(varenta::AnswerPath(dir / "58"));
        // The answer file for number 58 must start with the sex line and then the first four
        // answers; item 3 is the only one of them set.
        EXPECT_EQ(answers.rfind("FEMALE\r\n   0   0   1   0", 0), 0u) << answers;
    }
}

// An option the backend rejects stops the run before any page is scanned, and the single event is
// the message naming the option and its value.
TEST(SaneSource, AnOptionTheScannerDoesNotTakeEndsTheRunBeforeAnyPage)
{
    testsupport::TempDir dir;
    UseBackend(dir, "pnm");
    varenta::RunState state;
    ReaderSettings settings;
    ListingUi ui;
    SaneSource scanner("pnm:0", SCAN_CARD_JSON, {{"no-such-option", "x"}});
    ReadingRun run(state, settings, ui, dir / "CARD.$$$", scanner);
    EXPECT_EQ(run.Run(), RunEnd::kReaderNotReady);
    EXPECT_EQ(ui.events, std::vector<std::string>{"message スキャナーの設定 no-such-option を「x」にできませんでした。"});
}

TEST(SaneSource, AScannerThatCannotBeOpenedEndsTheRunBeforeAnyPage)
{
    testsupport::TempDir dir;
    UseBackend(dir, "test");
    varenta::RunState state;
    ReaderSettings settings;
    ListingUi ui;
    SaneSource scanner("no-such-backend:0", SCAN_CARD_JSON);
    ReadingRun run(state, settings, ui, dir / "CARD.$$$", scanner);
    EXPECT_EQ(run.Run(), RunEnd::kReaderNotReady);
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0], "message スキャナーを開けませんでした：no-such-backend:0");
    // Not being able to open the reader maps to status 2, distinct from the 1 given for unwritten
    // pages.
    EXPECT_EQ(run.Status(RunEnd::kReaderNotReady), 2);
}

TEST(SaneSource, AsksForTheScanResolutionOrTheNearestOfferedAboveIt)
{
    // A SANE word list holds its own length first: {4, 75, 150, 300, 600} offers four resolutions.
    const SANE_Word list300[] = {4, 75, 150, 300, 600};
    const SANE_Word list200[] = {3, 100, 200, 400};
    const SANE_Word listLow[] = {2, 75, 100};
    // Fixed-point values are compared as SANE_FIX words, so the wanted value here is
    // SANE_FIX(200), not 200.
    const SANE_Range fixedAll{SANE_FIX(1), SANE_FIX(1200), SANE_FIX(1)};
    const SANE_Range low{50, 150, 1};
    // A quant of 0 means no step, so a range starting above 200 gives its minimum, 300.
    const SANE_Range high{300, 1200, 0};
    // Steps of 100 from 50 give 50, 150, 250 and so on; 200 lies between steps, and the next step
    // up is 250.
    const SANE_Range steps{50, 1000, 100};
    const struct {
        const char* name;
        SANE_Value_Type type;
        SANE_Constraint_Type constraint;
        const SANE_Word* list;
        const SANE_Range* range;
        SANE_Word wanted;
    } cases[] = {
        {"no constraint", SANE_TYPE_INT, SANE_CONSTRAINT_NONE, nullptr, nullptr, 200},
        {"a list holding it", SANE_TYPE_INT, SANE_CONSTRAINT_WORD_LIST, list200, nullptr, 200},
        {"a list without it: the next above", SANE_TYPE_INT, SANE_CONSTRAINT_WORD_LIST, list300, nullptr, 300},
        {"a list all below: its highest", SANE_TYPE_INT, SANE_CONSTRAINT_WORD_LIST, listLow, nullptr, 100},
        {"a fixed-point range holding it", SANE_TYPE_FIXED, SANE_CONSTRAINT_RANGE, nullptr, &fixedAll, SANE_FIX(200)},
        {"a range below it: its top", SANE_TYPE_INT, SANE_CONSTRAINT_RANGE, nullptr, &low, 150},
        {"a range above it: its bottom", SANE_TYPE_INT, SANE_CONSTRAINT_RANGE, nullptr, &high, 300},
        {"a range in steps missing it: the next step", SANE_TYPE_INT, SANE_CONSTRAINT_RANGE, nullptr, &steps, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Zero-initialised, then only the type, size and constraint are set, since those are the
        // only fields these cases vary.
        SANE_Option_Descriptor option{};
        option.type = c.type;
        option.size = sizeof(SANE_Word);
        option.constraint_type = c.constraint;
        if (c.list)
            option.constraint.word_list = c.list;
        if (c.range)
            option.constraint.range = c.range;
        EXPECT_EQ(ScanResolutionFor(option), c.wanted);
    }
}

}  // namespace
}  // namespace sheetrun::scan
