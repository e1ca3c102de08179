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

}  // namespace
}  // namespace sheetrun::scan
