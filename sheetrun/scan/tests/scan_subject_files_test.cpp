// A folder of scans through the reading run (in the test's process, no
// varenta): a page whose file number already holds another subject's
// files, from an earlier run or from an earlier page of this one, is set
// aside unless the examiner chooses to overwrite; the pages after it are
// read. Pages are read ahead while a card's varenta runs, no further than
// the queue holds, and handed over in page order.
#include "common/atomic_file.h"
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "sheetrun/reading_run.h"
#include "sheetrun/scan/card_geometry.h"
#include "sheetrun/scan/image_folder_source.h"
#include "sheetrun/scan/test_pages.h"
#include "sheetrun/tests/card_fixture.h"
#include "varenta/core/subject_files.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <functional>
#include <thread>
#include <filesystem>
#include <random>

namespace sheetrun::scan {
namespace {

namespace fs = std::filesystem;
namespace tp = testpages;

// Records what the run shows as UTF-8 lines that start with their kind ("message", "failed",
// "question"), so the tests can count and search them. Every overwrite question is answered with
// `overwrite`.
struct FolderUi : ReadingUi {
    bool overwrite = false;
    std::vector<std::string> events;  // UTF-8
    void ShowMessage(const std::string& text) override { events.push_back("message " + sjis::ToUtf8(text)); }
    void ShowCardImage(const std::vector<std::string>&) override {}
    // Called in place of varenta for each card. When it is empty, RunVarenta just returns 0, so a
    // test can act exactly while a card's varenta would be running.
    std::function<void()> duringVarenta;
    int RunVarenta() override
    {
        if (duringVarenta)
            duringVarenta();
        return 0;
    }
    void ListCardFailure(const std::string& text) override { events.push_back("failed " + sjis::ToUtf8(text)); }
    // The delay is ignored, so the run does not wait between cards.
    void Delay(int) override {}
    bool ConfirmOverwrite(const std::string& question) override
    {
        events.push_back("question " + sjis::ToUtf8(question));
        return overwrite;
    }
};

// Builds a male card with the given file number digits and the age split into tens and units (20
// gives 2 and 0). Every one of the 70 items is marked yes, except flippedItem, which is marked no.
// Example: Card({1, 0, 1}, 20, 5) is file number 101, age 20, item 5 no.
sheetrun::testing::CardBuilder Card(std::vector<int> number, int age, int flippedItem)
{
    sheetrun::testing::CardBuilder card;
    card.FileNumber(number).Age(age / 10, age % 10).Sex(true, false);
    for (int item = 1; item <= 70; ++item)
        card.Answer(item, item == flippedItem ? -1 : 1);
    return card;
}

// The answers Card writes for the same flippedItem, in item order from index 0, for comparing with
// answer files. flippedItem must be 1..70, or the index falls outside the vector.
std::vector<int> Answers(int flippedItem)
{
    std::vector<int> answers(70, 1);
    answers[static_cast<std::size_t>(flippedItem - 1)] = -1;
    return answers;
}

// Draws an empty card, marks every cell the builder's grid marks except the card-type cell, and
// writes a scanned-looking image to path. The fixed seed gives each page the same strokes and
// noise on every run.
void WritePage(const CardGeometry& g, const sheetrun::testing::CardBuilder& card, const std::string& path)
{
    std::mt19937 random(3);
    cv::Mat page = tp::DrawCard(g, 200);
    for (const CellBox& box : g.cells)
        if (CardCell{box.row, box.position} != kCardTypeCell && card.Grid().Marked(box.row, box.position))
            tp::Mark(page, g, 200, box.row, box.position, 0.8, tp::Stroke::kFilled, random);
    // ASSERT_TRUE in a void helper only returns from the helper; the calling test goes on.
    ASSERT_TRUE(cv::imwrite(path, tp::Scan(page, 200, {}, random)));
}

TEST(ScanSubjectFiles, APageOfAnotherSubjectsNumberIsSetAsideUnlessTheExaminerOverwrites)
{
    testsupport::WorkDir dir;
    const std::string scans = dir / "scans";
    fs::create_directory(scans);
    const CardGeometry g = LoadGeometry(SCAN_CARD_JSON);
    WritePage(g, Card({1, 0, 1}, 20, 5), scans + "/01-first.png");
    WritePage(g, Card({1, 0, 1}, 20, 6), scans + "/02-again.png");  // 101 once more, another answer
    WritePage(g, Card({1, 0, 2}, 30, 7), scans + "/03-other.png");  // 102 holds an earlier subject
    WritePage(g, Card({1, 0, 3}, 40, 8), scans + "/04-next.png");
    // An earlier subject's file for 102, female and all no, so it differs from page 3 in sex and
    // answers.
    const std::string theirs = varenta::FormatAnswerFile("FEMALE", std::vector<int>(70, -1));
    struct Case {
        const char* name;
        bool overwrite;
    } cases[] = {{"nobody overwrites", false}, {"the examiner overwrites", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no files for 101 to 103, so the first case's output cannot decide
        // the second.
        for (const char* base : {"101", "102", "103"})
            for (const char* suffix : {".VRT", ".REM"})
                fs::remove(dir / (std::string(base) + suffix));
        common::WriteFileAtomically(dir / "102.VRT", theirs);
        varenta::RunState state;
        state.DataDirectory = dir.path();
        ReaderSettings settings;
        FolderUi ui;
        ui.overwrite = c.overwrite;
        ImageFolderSource source(scans, SCAN_CARD_JSON);
        ReadingRun run(state, settings, ui, dir / "CARD.$$$", source);
        const RunEnd end = run.Run();
        EXPECT_EQ(end, RunEnd::kStackEnded);
        // Two questions in both cases: page 2 meets the 101 file that page 1 wrote in this run,
        // and page 3 meets the 102 file written before the run.
        EXPECT_EQ(std::count_if(ui.events.begin(), ui.events.end(),
                                [](const std::string& e) { return e.rfind("question ", 0) == 0; }),
                  2);
        // Page 4 is written in both cases, so the pages after a set-aside page are still read.
        EXPECT_EQ(common::ReadFile(dir / "103.VRT"), varenta::FormatAnswerFile("MALE", Answers(8)));
        // With overwrite, page 2's answers (item 6 no) replace page 1's, and page 3's answers
        // replace the earlier subject's.
        if (c.overwrite) {
            EXPECT_EQ(run.Status(end), 0);
            EXPECT_EQ(common::ReadFile(dir / "101.VRT"), varenta::FormatAnswerFile("MALE", Answers(6)));
            EXPECT_EQ(common::ReadFile(dir / "102.VRT"), varenta::FormatAnswerFile("MALE", Answers(7)));
            continue;
        }
        // Without overwrite, the run ends with status 1. Each set-aside page is named by page
        // number and file name in a failure line and again in the closing message.
        EXPECT_EQ(run.Status(end), 1);
        EXPECT_EQ(run.NotWritten(), 2);
        for (const std::string& line : {
                 std::string("failed 2枚目（02-again.png）：ファイル番号 101 の被験者ファイルがすでにあり、"
                             "このカードとは解答・性別・年齢が違うため、このカードは書き出しませんでした。"),
                 std::string("failed 3枚目（03-other.png）：ファイル番号 102 の被験者ファイルがすでにあり、"
                             "このカードとは解答・性別・年齢が違うため、このカードは書き出しませんでした。"),
                 std::string("message 書き出さなかったページがあります：2枚目（02-again.png）、3枚目（03-other.png）"),
             })
            EXPECT_NE(std::find(ui.events.begin(), ui.events.end(), line), ui.events.end()) << line;
        // The set-aside pages change nothing: 101 keeps page 1's answers, 102 keeps the earlier
        // file, and no remarks file is written for 102.
        EXPECT_EQ(common::ReadFile(dir / "101.VRT"), varenta::FormatAnswerFile("MALE", Answers(5)));
        EXPECT_EQ(common::ReadFile(dir / "102.VRT"), theirs);
        EXPECT_FALSE(common::FileExists(dir / "102.REM"));
    }
}

TEST(ScanSubjectFiles, PagesAreReadAheadWhileVarentaRunsAndHandedOverInOrder)
{
    testsupport::WorkDir dir;
    const std::string scans = dir / "scans";
    fs::create_directory(scans);
    const CardGeometry g = LoadGeometry(SCAN_CARD_JSON);
    // Page i gets file number 101 + i, age 20 + i and flipped item 5 + i, so the four cards give
    // four distinct files.
    const char* pages[] = {"01.png", "02.png", "03.png", "04.png"};
    for (int i = 0; i < 4; ++i)
        WritePage(g, Card({1, 0, i + 1}, 20 + i, 5 + i), scans + "/" + pages[i]);
    varenta::RunState state;
    state.DataDirectory = dir.path();
    ReaderSettings settings;
    FolderUi ui;
    ImageFolderSource source(scans, SCAN_CARD_JSON);
    std::vector<std::string> handedOver;
    std::size_t readAhead = 0;
    // Runs once per card and records the base name handed over. On the first card only, it waits
    // up to 1000 × 10 ms for the read-ahead queue to fill, records how many pages it holds, then
    // deletes pages 2 to 4.
    ui.duringVarenta = [&] {
        handedOver.push_back(common::FileNameOf(state.BasePath));
        if (handedOver.size() != 1)
            return;
        // While the first card's varenta runs, the next pages are read, as
        // many as the queue holds; then the folder loses its later pages.
        for (int i = 0; i < 1000 && source.PagesReadAhead() < ImageFolderSource::kReadAhead; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        readAhead = source.PagesReadAhead();
        // Pages already in the queue stay usable after their files are gone; a page not yet read
        // now has no file.
        for (const char* page : {"02.png", "03.png", "04.png"})
            fs::remove(scans + "/" + page);
    };
    ReadingRun run(state, settings, ui, dir / "CARD.$$$", source);
    const RunEnd end = run.Run();
    EXPECT_EQ(end, RunEnd::kStackEnded);
    // The queue filled completely while the first card's varenta ran.
    EXPECT_EQ(readAhead, ImageFolderSource::kReadAhead);
    // The pages read ahead are cards; the one beyond the queue was not read.
    EXPECT_EQ(handedOver, (std::vector<std::string>{"101", "102", "103"}));
    // The page that had not been read ahead fails as a file that cannot be loaded, and that
    // failure gives status 1.
    EXPECT_NE(std::find(ui.events.begin(), ui.events.end(), "failed 4枚目（04.png）：ファイルを読み込めませんでした。"),
              ui.events.end());
    EXPECT_EQ(run.Status(end), 1);
}

}  // namespace
}  // namespace sheetrun::scan
