// The printable card against its geometry: the PDF is rendered with poppler
// and every box, corner mark and the card-type box is looked for where
// scan_card.json puts it; the page reader registers the rendering.
#include "sheetrun/scan/blank_card.h"
#include "sheetrun/scan/card_geometry.h"
#include "sheetrun/scan/page_reader.h"
#include "common/testing/child_process.h"
#include "common/errors.h"
#include "common/testing/temp_dir.h"


#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace sheetrun::scan {
namespace {

// Tests the written PDF rendered at 150 dpi. Grey means (0..255) are measured at the geometry's
// millimetre positions.
TEST(BlankCard, PrintsEveryBoxAndMarkWhereTheGeometrySays)
{
    const CardGeometry g = LoadGeometry(SCAN_CARD_JSON);
    testsupport::TempDir dir;
    WriteBlankCard(g, dir / "card.pdf");
    constexpr double kDpi = 150;
    // With -singlefile, pdftoppm writes card.png. A nonzero exit status stops the test.
    ASSERT_EQ(std::system(("pdftoppm -r 150 -gray -png -singlefile " + (dir / "card.pdf") + " " + (dir / "card")).c_str()), 0);
    const cv::Mat page = cv::imread(dir / "card.png", cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(page.empty());
    const double k = kDpi / 25.4;
    // The page size must be within 2 px of the geometry's: a 100 mm side at 150 dpi is 590.55 px.
    EXPECT_NEAR(page.cols, g.pageWidthMm * k, 2);
    EXPECT_NEAR(page.rows, g.pageHeightMm * k, 2);
    // Returns the mean grey of a box centred on (x, y) in millimetres. The corner and size are
    // each rounded to pixels.
    const auto mean = [&](double xMm, double yMm, double wMm, double hMm) {
        const cv::Rect r(int(std::lround((xMm - wMm / 2) * k)), int(std::lround((yMm - hMm / 2) * k)),
                         int(std::lround(wMm * k)), int(std::lround(hMm * k)));
        return cv::mean(page(r))[0];
    };
    for (const CornerMark& m : g.corners) {
        // The inside of the corner mark must be near black. A square 3 mm larger must average more
        // than 40 lighter, which fails if ink reaches beyond the stated size.
        EXPECT_LT(mean(m.xMm, m.yMm, m.sizeMm - 1, m.sizeMm - 1), 30);
        EXPECT_GT(mean(m.xMm, m.yMm, m.sizeMm + 3, m.sizeMm + 3) - mean(m.xMm, m.yMm, m.sizeMm - 1, m.sizeMm - 1), 40)
            << "the mark is no larger than the geometry says";
    }
    for (const CellBox& c : g.cells) {
        SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.position));
        const double inside = mean(c.xMm, c.yMm, c.wMm - 1.2, c.hMm - 1.2);
        // The box at row 25, position 12 must be solid inside. It gets no outline checks.
        if (c.row == 25 && c.position == 12) {
            EXPECT_LT(inside, 30);
            continue;
        }
        // The interior is shrunk by 1.2 mm so the outline does not count.
        EXPECT_GT(inside, 240) << "nothing printed inside a box";
        // Each side of the outline.
        EXPECT_LT(mean(c.xMm - c.wMm / 2, c.yMm, 0.6, c.hMm - 1.2), 200);
        EXPECT_LT(mean(c.xMm + c.wMm / 2, c.yMm, 0.6, c.hMm - 1.2), 200);
        EXPECT_LT(mean(c.xMm, c.yMm - c.hMm / 2, c.wMm - 1.2, 0.6), 200);
        EXPECT_LT(mean(c.xMm, c.yMm + c.hMm / 2, c.wMm - 1.2, 0.6), 200);
    }
    // Registered by the reader: this card, with nothing marked on it.
    EXPECT_EQ(ReadPage(page, g).outcome, PageOutcome::kNoMarks);

    // -enc UTF-8 lets the search match the UTF-8 literals byte for byte.
    const std::string text = testsupport::CommandOutput("pdftotext -enc UTF-8 " + (dir / "card.pdf") + " -");
    for (const char* label : {"5因子回答用紙", "ファイル番号", "年齢", "性別", "はい", "いいえ", "70", "鉛筆"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
}

TEST(BlankCard, AnUnwritableFileIsAnIoError)
{
    const CardGeometry g = LoadGeometry(SCAN_CARD_JSON);
    // A path under a missing folder must raise common::IoError.
    EXPECT_THROW(WriteBlankCard(g, "/nonexistent-folder/card.pdf"), common::IoError);
}

}  // namespace
}  // namespace sheetrun::scan
