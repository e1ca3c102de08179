// The recipe for a large scanning programme run on this machine with two
// job slots: a folder of made-up scans split into shards (split-scans), the
// shards read side by side by GNU parallel, each by its own unattended
// sheetrun into its own data directory (read-shard), then one varenta-export
// over every data directory. A page of a subject number that another shard
// holds already makes the export name the number and end with 1.
#include "common/testing/child_process.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "sheetrun/scan/card_geometry.h"
#include "sheetrun/scan/test_pages.h"
#include "sheetrun/tests/card_fixture.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <set>

namespace sheetrun::scan {
namespace {

namespace fs = std::filesystem;
namespace tp = testpages;

// A clean page of a subject: file number digits, age, sex, some answers.
cv::Mat Page(const CardGeometry& g, const std::vector<int>& digits, int age, bool male, int seed)
{
    sheetrun::testing::CardBuilder card;
    card.FileNumber(digits).Age(age / 10, age % 10).Sex(male, !male);
    for (int item = 1; item <= 70; ++item)
        if ((item * seed) % 5 != 0)
            card.Answer(item, (item * seed) % 2 == 0 ? 1 : -1);
    std::mt19937 random(static_cast<unsigned>(seed));
    cv::Mat page = tp::DrawCard(g, 200);
    for (const CellBox& box : g.cells)
        if (CardCell{box.row, box.position} != kCardTypeCell && card.Grid().Marked(box.row, box.position))
            tp::Mark(page, g, 200, box.row, box.position, 0.8, tp::Stroke::kFilled, random);
    return tp::Scan(page, 200, {}, random);
}

// Runs a shell command line in cwd; its exit status (-1 when it had to be
// killed) and its output streams.
struct Ran {
    int status;
    std::string out, err;
};
Ran Shell(const std::string& command, const std::string& cwd, const std::string& logs, int timeoutS)
{
    const pid_t pid = testsupport::StartProgram({"/bin/sh", "-c", command}, cwd, {{"QT_QPA_PLATFORM", "offscreen"}},
                                                logs + ".out", logs + ".err");
    const int status = testsupport::WaitForProgram(pid, timeoutS);
    return {status, common::ReadFile(logs + ".out"), common::ReadFile(logs + ".err")};
}

TEST(ScanShards, ShardsReadSideBySideMakeOneTableAndASharedNumberIsNamed)
{
    testsupport::TempDir tmp;
    const std::string scans = tmp / "scans", shards = tmp / "shards", out = tmp / "out";
    fs::create_directory(scans);
    // The batch settings of the recipe: no pause, no profile window.
    common::WriteFileAtomically(tmp / "varenta.ini", "[Setup]\r\ndirectory=\r\nai=ON\r\ngraphic=OFF\r\n"
                                                     "[Reader]\r\ndelaytime=0\r\n[Print]\r\nprinter=OFF\r\npdf=OFF\r\n");
    const CardGeometry g = LoadGeometry(SCAN_CARD_JSON);
    const std::vector<std::vector<int>> numbers{{1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {2, 0, 1}, {2, 0, 2}};
    for (std::size_t i = 0; i < numbers.size(); ++i)
        ASSERT_TRUE(cv::imwrite(scans + "/page-" + std::to_string(i + 1) + ".png",
                                Page(g, numbers[i], 20 + static_cast<int>(i), i % 2 == 0, static_cast<int>(i) + 3)));

    const std::string scripts = SCRIPTS_DIR, bin = BIN_DIR;
    const Ran split = Shell(scripts + "/split-scans " + scans + " 2 " + shards, tmp.path(), tmp / "split", 60);
    ASSERT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.out, shards + "/shard-0001\n" + shards + "/shard-0002\n" + shards + "/shard-0003\n");
    EXPECT_TRUE(fs::exists(shards + "/shard-0003/page-5.png"));

    // Two job slots; --joblog keeps each shard's exit status.
    const Ran read = Shell("VARENTA_INI=" + std::string(tmp / "varenta.ini") + " parallel --will-cite -j2 --joblog " +
                               std::string(tmp / "jobs.log") + " " + scripts + "/read-shard " + bin + " {} " + out +
                               "/{/} ::: " + shards + "/shard-*",
                           tmp.path(), tmp / "parallel", 240);
    EXPECT_EQ(read.status, 0) << read.err << common::ReadFile(tmp / "jobs.log");
    std::set<std::string> reported;
    for (const char* shard : {"shard-0001", "shard-0002", "shard-0003"})
        for (const auto& entry : fs::directory_iterator(out + "/" + shard + "/data"))
            if (entry.path().extension() == ".AIM")
                reported.insert(entry.path().stem().string());
    EXPECT_EQ(reported, (std::set<std::string>{"101", "102", "103", "201", "202"}));

    const std::string exporter = VARENTA_EXPORT_PROGRAM;
    const Ran table = Shell(exporter + " -o all.csv --encoding utf-8 " + out + "/*/data", tmp.path(), tmp / "export", 60);
    EXPECT_EQ(table.status, 0) << table.err;
    const std::string csv = common::ReadFile(tmp / "all.csv");
    for (const char* number : {"\r\n101,", "\r\n102,", "\r\n103,", "\r\n201,", "\r\n202,"})
        EXPECT_NE(csv.find(number), std::string::npos) << number << "\n" << csv;

    // A later shard holds subject 102 again: never merged, named.
    fs::create_directory(tmp / "late");
    ASSERT_TRUE(cv::imwrite(tmp / "late/page-6.png", Page(g, {1, 0, 2}, 40, true, 11)));
    const Ran late = Shell("VARENTA_INI=" + std::string(tmp / "varenta.ini") + " " + scripts + "/read-shard " + bin +
                               " late " + out + "/late",
                           tmp.path(), tmp / "late", 120);
    EXPECT_EQ(late.status, 0) << late.err << common::ReadFile(out + "/late/sheetrun.log");
    const Ran again = Shell(exporter + " -o all.csv " + out + "/*/data", tmp.path(), tmp / "again", 60);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("被験者番号 102 が 2 つのデータディレクトリにあります（" + out + "/late/data、" + out +
                             "/shard-0001/data）。"),
              std::string::npos)
        << again.err;
    EXPECT_EQ(common::ReadFile(tmp / "all.csv"), csv);
}

}  // namespace
}  // namespace sheetrun::scan
