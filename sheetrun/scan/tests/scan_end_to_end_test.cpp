// sheetrun --images DIR --start over a folder of made-up scans, with the
// real varenta started for every card, all installed side by side in a
// temporary directory: good pages in any orientation, a two-page TIFF whose
// chain of pages breaks off after them, the pages that are no card, damaged
// or too large, the cards that nobody can decide or that lack their age,
// and the printed card as a PDF.
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "common/text_file.h"
#include "common/atomic_file.h"
#include "common/testing/child_process.h"
#include "sheetrun/scan/card_geometry.h"
#include "sheetrun/scan/test_pages.h"
#include "sheetrun/tests/card_fixture.h"
#include "varenta/core/subject_files.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>

namespace sheetrun::scan {
namespace {

namespace fs = std::filesystem;
namespace tp = testpages;

struct Subject {
    std::string number;
    bool male;
    sheetrun::testing::CardBuilder card;
    std::vector<int> answers;
};

Subject MakeSubject(std::vector<int> digits, std::string number, int age, bool male, int seed)
{
    Subject s{std::move(number), male, {}, std::vector<int>(70, 0)};
    s.card.FileNumber(digits).Age(age >= 10 ? age / 10 : -1, age % 10).Sex(male, !male);
    for (int item = 1; item <= 70; ++item) {
        const int a = (item * seed) % 5 == 0 ? 0 : (item * seed) % 2 == 0 ? 1 : -1;
        s.answers[static_cast<std::size_t>(item - 1)] = a;
        if (a != 0)
            s.card.Answer(item, a);
    }
    return s;
}

cv::Mat Scan(const CardGeometry& g, const Subject& s, double dpi, tp::Scanning how,
             const std::function<void(cv::Mat&)>& extra = {})
{
    std::mt19937 random(11);
    cv::Mat page = tp::DrawCard(g, dpi);
    for (const CellBox& box : g.cells)
        if (CardCell{box.row, box.position} != kCardTypeCell && s.card.Grid().Marked(box.row, box.position))
            tp::Mark(page, g, dpi, box.row, box.position, 0.75, tp::Stroke::kFilled, random);
    if (extra)
        extra(page);
    return tp::Scan(page, dpi, how, random);
}

TEST(ScanEndToEnd, AFolderOfScansIsReadUnattendedThroughTheReadingRun)
{
    testsupport::WorkDir tmp;
    const std::string install = tmp / "install", data = tmp / "data", work = tmp / "work", scans = tmp / "scans";
    for (const auto& d : {install, data, work, scans})
        fs::create_directory(d);
    for (const char* file : {SHEETRUN_PROGRAM, SCAN_MODULE, VARENTA_PROGRAM, VARENTA_ITEM_FILE, SCAN_CARD_JSON})
        fs::copy_file(file, install + "/" + fs::path(file).filename().string());
    common::WriteFileAtomically(install + "/varenta.ini", "[Setup]\r\ndirectory=" + data +
                                                              "\r\nai=ON\r\ngraphic=OFF\r\nconnect=ON\r\n"
                                                              "[Reader]\r\ndelaytime=0\r\n");
    const CardGeometry g = LoadGeometry(SCAN_CARD_JSON);
    const Subject subjects[] = {
        MakeSubject({1, 0, 1}, "101", 19, true, 1),
        MakeSubject({2, -1, 0, 0, 3}, "2003", 7, false, 7),
        MakeSubject({0, 1, 0, 2}, "102", 34, false, 3),
        MakeSubject({1, 0, 3}, "103", 58, true, 9),
        MakeSubject({5, 5, 5}, "555", 40, true, 2),
        MakeSubject({9, 9}, "99", 40, false, 4),
        MakeSubject({1, 0, 4}, "104", 22, false, 5),
    };
    ASSERT_TRUE(cv::imwrite(scans + "/01-first.png", Scan(g, subjects[0], 200, {})));
    common::WriteFileAtomically(scans + "/02-notes.txt", "not a scan\n");
    ASSERT_TRUE(cv::imwrite(scans + "/03-blank.png", cv::Mat(1754, 1240, CV_8U, cv::Scalar(245))));
    ASSERT_TRUE(cv::imwrite(scans + "/04-upside-down.jpg", Scan(g, subjects[1], 150, {.quarterTurns = 2}),
                            {cv::IMWRITE_JPEG_QUALITY, 85}));
    // Item 1 is answered yes on this card; a rubbed-out no below it.
    ASSERT_EQ(subjects[4].answers[0], 1);
    ASSERT_TRUE(cv::imwrite(scans + "/05-erased.png", Scan(g, subjects[4], 200, {}, [&](cv::Mat& page) {
                                std::mt19937 random(5);
                                tp::Erasure(page, g, 200, 12, 10, 0.2, random);
                            })));
    {
        std::vector<std::uint8_t> png;
        cv::imencode(".png", Scan(g, subjects[0], 150, {}), png);
        png.resize(png.size() / 3);
        common::WriteFileAtomically(scans + "/06-damaged.png", std::string(png.begin(), png.end()));
    }
    {
        // Two pages, and a chain of pages that breaks off after them.
        ASSERT_TRUE(cv::imwritemulti(tmp / "stack.tif",
                                     std::vector<cv::Mat>{Scan(g, subjects[2], 200, {.quarterTurns = 1}),
                                                          Scan(g, subjects[3], 200, {.skewDegrees = -4, .noise = 4})}));
        std::string bytes = common::ReadFile(tmp / "stack.tif");
        ASSERT_TRUE(tp::BreakOffAfterLastPage(bytes));
        common::WriteFileAtomically(scans + "/07-stack.tif", bytes);
    }
    // A card without its age: set aside, and the pages after it are read.
    sheetrun::testing::CardBuilder noAge = subjects[5].card;
    noAge.Unmark(10, 10);
    ASSERT_TRUE(cv::imwrite(scans + "/09-no-age.png", Scan(g, {"99", false, noAge, {}}, 200, {})));
    {
        // A JPEG cut short: its decoder reads a premature end.
        std::vector<std::uint8_t> jpeg;
        cv::imencode(".jpg", Scan(g, subjects[6], 200, {}), jpeg);
        jpeg.resize(jpeg.size() * 2 / 3);
        common::WriteFileAtomically(scans + "/10-cut.jpg", std::string(jpeg.begin(), jpeg.end()));
    }
    common::WriteFileAtomically(scans + "/11-huge.png", tp::PngHeaderOnly(32000, 32000));
    ASSERT_TRUE(cv::imwrite(scans + "/12-last.png", Scan(g, subjects[6], 200, {})));

    // The printable card itself, as a PDF page: this card, nothing marked.
    const pid_t printing =
        testsupport::StartProgram({install + "/sheetrun", "--blank-card", scans + "/08-printed.pdf"}, work,
                                  {{"QT_QPA_PLATFORM", "offscreen"}}, tmp / "print.out", tmp / "print.err");
    ASSERT_EQ(testsupport::WaitForProgram(printing, 60), 0) << common::ReadFile(tmp / "print.err");

    const pid_t sheetrun =
        testsupport::StartProgram({install + "/sheetrun", "--images", scans, "--start"}, work,
                                  {{"QT_QPA_PLATFORM", "offscreen"}}, tmp / "sheetrun.out", tmp / "sheetrun.err");
    const int status = testsupport::WaitForProgram(sheetrun, 120);
    const std::string err = common::ReadFile(tmp / "sheetrun.err");
    EXPECT_EQ(status, 1) << err;
    std::size_t listed = 0;
    for (const char* line : {
             "2枚目（02-notes.txt）：画像ファイルではないため、読み飛ばしました。",
             "3枚目（03-blank.png）：四隅の位置合わせマークが見つかりません。",
             "5枚目（05-erased.png）：確認の必要なマークがあるため、このカードは書き出しませんでした。\n"
             "　問 1：いいえ（12 行 10 位置）",
             "6枚目（06-damaged.png）：画像ファイルが壊れているため、このページを読み取れませんでした。",
             "9枚目（07-stack.tif（3ページ目））：画像ファイルが途中で壊れているため、このページから先を読み取れませんでした。",
             "10枚目（08-printed.pdf）：マークが一つもありません。",
             "11枚目（09-no-age.png）：年齢欄のマークに欠落があります！　このカードは書き出しませんでした。",
             "12枚目（10-cut.jpg）：画像ファイルが壊れているため、このページを読み取れませんでした。",
             "13枚目（11-huge.png）：画像が大きすぎるため、解答用紙のページとして読み取りませんでした",
             "すべてのページを読み取りました（14 ページ：書き出したカード 5 枚、保留 2 枚、読み取れなかったページ 7 枚）。",
             "書き出さなかったページがあります：2枚目（02-notes.txt）、3枚目（03-blank.png）、"
             "5枚目（05-erased.png）、6枚目（06-damaged.png）、9枚目（07-stack.tif（3ページ目））、"
             "10枚目（08-printed.pdf）、11枚目（09-no-age.png）、12枚目（10-cut.jpg）、13枚目（11-huge.png）",
         }) {
        // Each page's outcome, in page order, whatever was read ahead.
        const std::size_t at = err.find(line, listed);
        EXPECT_NE(at, std::string::npos) << line << "\n" << err;
        if (at != std::string::npos)
            listed = at;
    }
    // What the decoders themselves say never reaches the examiner.
    for (const char* library : {"libpng", "JPEG", "TIFF", "Premature", "Error", "Warning", "error", "warning"})
        EXPECT_EQ(err.find(library), std::string::npos) << library << "\n" << err;

    for (int i : {0, 1, 2, 3, 6}) {
        const Subject& s = subjects[i];
        const std::string base = data + "/" + s.number;
        SCOPED_TRACE(base);
        EXPECT_EQ(common::ReadFile(base + ".VRT"), varenta::FormatAnswerFile(s.male ? "MALE" : "FEMALE", s.answers));
        for (const char* suffix : {".REM", ".RAW", ".ZSC", ".AIM"})
            EXPECT_TRUE(common::FileExists(base + suffix)) << suffix;
    }
    EXPECT_FALSE(fs::exists(data + "/555.VRT"));
    EXPECT_FALSE(fs::exists(data + "/99.VRT"));
    EXPECT_FALSE(fs::exists(data + "/99.REM"));
    EXPECT_FALSE(fs::exists(work + "/CARD.$$$"));
    // The review log: Shift-JIS, CR LF, the undecided cell of page 5.
    const std::string log = sjis::ToUtf8(common::ReadFile(data + "/scan-review.csv"));
    EXPECT_EQ(log.rfind("ページ,枚目,行,位置,欄,読み取り値,確からしさ,判定\r\n", 0), 0u) << log;
    EXPECT_NE(log.find("05-erased.png,5,12,10,問 1：いいえ,"), std::string::npos) << log;
    EXPECT_NE(log.find(",未確認（書き出さず）\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("09-no-age.png,11,,,年齢欄のマークに欠落があります！,,,未確認（書き出さず）\r\n"), std::string::npos)
        << log;

    // Without the scan module beside it, sheetrun cannot read scans: it
    // says so and ends as for a source that cannot be opened.
    fs::remove(install + "/" + fs::path(SCAN_MODULE).filename().string());
    const pid_t without =
        testsupport::StartProgram({install + "/sheetrun", "--images", scans, "--start"}, work,
                                  {{"QT_QPA_PLATFORM", "offscreen"}}, tmp / "without.out", tmp / "without.err");
    EXPECT_EQ(testsupport::WaitForProgram(without, 60), 2);
    const std::string withoutErr = common::ReadFile(tmp / "without.err");
    EXPECT_NE(withoutErr.find("画像を読み取るモジュールを読み込めませんでした："), std::string::npos) << withoutErr;
    EXPECT_NE(withoutErr.find(install + "/libsheetrun-scan.so"), std::string::npos) << withoutErr;
}

}  // namespace
}  // namespace sheetrun::scan
