// The scanner as a card source, through the reading run, against SANE's own
// test backend: its feeder gives ten generated pages (not this card) and
// then runs out. Each page is listed as no card and the run ends at the end
// of the stack.
#include "common/atomic_file.h"
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "sheetrun/reading_run.h"
#include "sheetrun/scan/sane_source.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sheetrun::scan {
namespace {

struct ListingUi : ReadingUi {
    std::vector<std::string> events;  // UTF-8
    void ShowMessage(const std::string& text) override { events.push_back("message " + sjis::ToUtf8(text)); }
    void ShowCardImage(const std::vector<std::string>&) override { events.push_back("image"); }
    int RunVarenta() override { return 0; }
    void ListCardFailure(const std::string& text) override { events.push_back("listed " + sjis::ToUtf8(text)); }
    void Delay(int) override {}
};

TEST(SaneSource, TheTestScannersFeederRunsThroughTheReadingRun)
{
    testsupport::TempDir dir;
    common::WriteFileAtomically(dir / "dll.conf", "test\n", common::NewFileAccess::kShared);
    ::setenv("SANE_CONFIG_DIR", dir.path().c_str(), 1);
    varenta::RunState state;
    state.DataDirectory = dir.path();
    ReaderSettings settings;
    settings.delaytime = 0;
    ListingUi ui;
    SaneSource scanner("test:0", SCAN_CARD_JSON);
    ReadingRun run(state, settings, ui, dir / "CARD.$$$", scanner);
    EXPECT_EQ(run.Run(), RunEnd::kStackEnded);
    ASSERT_EQ(ui.events.size(), 12u);
    for (int page = 1; page <= 10; ++page)
        EXPECT_EQ(ui.events[static_cast<std::size_t>(page - 1)].rfind(
                      "listed " + std::to_string(page) + "枚目（スキャナーの " + std::to_string(page) + " ページ目）：", 0),
                  0u)
            << ui.events[static_cast<std::size_t>(page - 1)];
    EXPECT_EQ(ui.events[10],
              "message すべてのページを読み取りました（10 ページ：書き出したカード 0 枚、保留 0 枚、読み取れなかったページ 10 枚）。");
    EXPECT_EQ(ui.events[11].rfind("message 書き出さなかったページがあります：1枚目", 0), 0u);
    EXPECT_EQ(run.Status(RunEnd::kStackEnded), 1);
}

TEST(SaneSource, AScannerThatCannotBeOpenedEndsTheRunBeforeAnyPage)
{
    testsupport::TempDir dir;
    common::WriteFileAtomically(dir / "dll.conf", "test\n", common::NewFileAccess::kShared);
    ::setenv("SANE_CONFIG_DIR", dir.path().c_str(), 1);
    varenta::RunState state;
    ReaderSettings settings;
    ListingUi ui;
    SaneSource scanner("no-such-backend:0", SCAN_CARD_JSON);
    ReadingRun run(state, settings, ui, dir / "CARD.$$$", scanner);
    EXPECT_EQ(run.Run(), RunEnd::kReaderNotReady);
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0], "message スキャナーを開けませんでした：no-such-backend:0");
    EXPECT_EQ(run.Status(RunEnd::kReaderNotReady), 2);
}

TEST(SaneSource, AsksForTheScanResolutionOrTheNearestOfferedAboveIt)
{
    const SANE_Word list300[] = {4, 75, 150, 300, 600};
    const SANE_Word list200[] = {3, 100, 200, 400};
    const SANE_Word listLow[] = {2, 75, 100};
    const SANE_Range fixedAll{SANE_FIX(1), SANE_FIX(1200), SANE_FIX(1)};
    const SANE_Range low{50, 150, 1};
    const SANE_Range high{300, 1200, 0};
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
