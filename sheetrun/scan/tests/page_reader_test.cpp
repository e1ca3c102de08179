// The page reader on made-up scans of the card drawn from its geometry: one
// subject's card, scanned in the ways a scanner and a subject vary, read
// back to the 300-byte mark buffer.
#include "sheetrun/scan/card_geometry.h"
#include "sheetrun/scan/page_reader.h"
#include "sheetrun/scan/test_pages.h"
#include "sheetrun/tests/card_fixture.h"
#include "common/errors.h"
#include "common/atomic_file.h"
#include "common/text_file.h"
#include "common/testing/temp_dir.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <set>

namespace sheetrun::scan {
namespace {

namespace tp = testpages;
using Cell = std::pair<int, int>;

const CardGeometry& Geometry()
{
    // The geometry is loaded on the first call and shared by every test in the process.
    static const CardGeometry g = LoadGeometry(SCAN_CARD_JSON);
    return g;
}

// File number 101, age 34, female, answers in a fixed pattern.
sheetrun::testing::CardBuilder Subject()
{
    sheetrun::testing::CardBuilder card;
    card.FileNumber({1, 0, 1}).Age(3, 4).Sex(false, true);
    // Of items 1 to 70, every fourth is left blank, multiples of 3 are answered -1 and the rest 1.
    // For example, item 3 is -1, item 4 blank and item 5 is 1.
    for (int item = 1; item <= 70; ++item)
        if (item % 4 != 0)
            card.Answer(item, item % 3 == 0 ? -1 : 1);
    return card;
}

// Cases name only what they change. The defaults describe a firm, filled mark on a plain 200 dpi
// scan that must be read with no uncertain cell.
struct PageCase {
    const char* name;
    double dpi = 200;
    double darkness = 0.8;
    tp::Stroke stroke = tp::Stroke::kFilled;
    tp::Scanning scanning{};
    // Changes to the subject's card before it is drawn, and to the drawn page.
    std::function<void(sheetrun::testing::CardBuilder&)> card{};
    std::function<void(cv::Mat&, double dpi, std::mt19937&)> page{};
    PageOutcome outcome = PageOutcome::kRead;
    // These cells must be flagged as uncertain. They are also left out of the cell-by-cell
    // comparison.
    std::set<Cell> uncertain{};
};

cv::Mat Draw(const sheetrun::testing::CardBuilder& card, const PageCase& c, std::mt19937& random)
{
    cv::Mat page = tp::DrawCard(Geometry(), c.dpi);
    // The card-type cell is never drawn from the grid, even when the builder marks it.
    for (const CellBox& box : Geometry().cells)
        if (CardCell{box.row, box.position} != kCardTypeCell && card.Grid().Marked(box.row, box.position))
            tp::Mark(page, Geometry(), c.dpi, box.row, box.position, c.darkness, c.stroke, random);
    // The page hook runs before scanning, so added damage goes through the same skew, blur and
    // noise.
    if (c.page)
        c.page(page, c.dpi, random);
    return tp::Scan(page, c.dpi, c.scanning, random);
}

// Something dark over rows first..last, across positions 1 to 10 with a
// margin: a band of grey level `grey` (0 black).
void Band(cv::Mat& page, double dpi, int first, int last, int grey)
{
    // k converts millimetres to pixels: at 200 dpi it is about 7.87 per mm.
    const double k = dpi / 25.4;
    // Both cells must exist in the geometry, because Find's result is dereferenced. The band
    // extends 6 mm past their x and 4 mm past their y.
    const CellBox& topRight = *Geometry().Find(first, 1);
    const CellBox& bottomLeft = *Geometry().Find(last, 10);
    const cv::Point from(static_cast<int>((bottomLeft.xMm - 6) * k), static_cast<int>((topRight.yMm - 4) * k));
    const cv::Point to(static_cast<int>((topRight.xMm + 6) * k), static_cast<int>((bottomLeft.yMm + 4) * k));
    cv::rectangle(page, from, to, cv::Scalar(grey), cv::FILLED);
}

// Positions 1 to 10 of a yes row and the no row below it.
std::set<Cell> RowPairCells(int yesRow)
{
    // There are 20 cells. For example, 13 gives rows 13 and 14, positions 1 to 10.
    std::set<Cell> cells;
    for (int position = 1; position <= 10; ++position)
        cells.insert({yesRow, position}), cells.insert({yesRow + 1, position});
    return cells;
}

// A page that is not read must give its case's outcome. A read page must flag exactly the expected
// cells and agree with the card on every other cell.
TEST(PageReader, ReadsTheMarkBufferOfScannedPages)
{
    const PageCase cases[] = {
        {.name = "clean"},
        {.name = "turned a quarter clockwise", .dpi = 300, .scanning = {.quarterTurns = 1}},
        {.name = "upside down", .dpi = 150, .scanning = {.quarterTurns = 2}},
        {.name = "turned a quarter anticlockwise", .scanning = {.quarterTurns = 3}},
        {.name = "skewed, blurred, noisy JPEG in perspective",
         .scanning = {.skewDegrees = 7, .perspective = 0.01, .noise = 5, .blur = 1.2, .jpegQuality = 75}},
        {.name = "skewed the other way, scribbled", .stroke = tp::Stroke::kScribble,
         .scanning = {.quarterTurns = 1, .skewDegrees = -9}},
        {.name = "light pencil on a whole page", .darkness = 0.3, .scanning = {.noise = 3}},
        {.name = "an erasure next to the answer", .page =
             [](cv::Mat& page, double dpi, std::mt19937& random) {
                 // Item 1 answered yes; a rubbed-out no below it.
                 tp::Erasure(page, Geometry(), dpi, 12, 10, 0.2, random);
             },
         .uncertain = {{12, 10}}},
        {.name = "item 4 marked yes and no",
         .card = [](sheetrun::testing::CardBuilder& card) { card.Answer(4, 2); },
         .uncertain = {{11, 7}, {12, 7}}},
        {.name = "one light mark among dark ones",
         .card = [](sheetrun::testing::CardBuilder& card) { card.Unmark(11, 3); },
         .page =
             [](cv::Mat& page, double dpi, std::mt19937& random) {
                 // Item 8 (yes row 11, position 3) left unanswered on the card.
                 tp::Mark(page, Geometry(), dpi, 11, 3, 0.25, tp::Stroke::kSmall, random);
             },
         .uncertain = {{11, 3}}},
        {.name = "a black band over the row pair of items 11 to 20", .page =
             [](cv::Mat& page, double dpi, std::mt19937&) { Band(page, dpi, 13, 14, 10); },
         .uncertain = RowPairCells(13)},
        {.name = "a pen lying across the row pair of items 31 to 40, photographed with noise",
         .scanning = {.noise = 4, .jpegQuality = 80},
         .page = [](cv::Mat& page, double dpi, std::mt19937&) { Band(page, dpi, 17, 18, 35); },
         .uncertain = RowPairCells(17)},
        {.name = "a grey shadow over the row pair of items 1 to 10 (outlines still seen)", .page =
             [](cv::Mat& page, double dpi, std::mt19937&) { Band(page, dpi, 11, 12, 150); },
         .uncertain = RowPairCells(11)},
        {.name = "a corner mark missing", .page =
             [](cv::Mat& page, double dpi, std::mt19937&) { tp::RemoveCorner(page, Geometry(), dpi, 2); },
         .outcome = PageOutcome::kNoCornerMarks},
        {.name = "a blank sheet", .page = [](cv::Mat& page, double, std::mt19937&) { page.setTo(246); },
         .outcome = PageOutcome::kNoCornerMarks},
        {.name = "the card without a mark",
         .card = [](sheetrun::testing::CardBuilder& card) { card = sheetrun::testing::CardBuilder(); },
         .outcome = PageOutcome::kNoMarks},
        {.name = "a page of another form with four equal corner squares", .page =
             [](cv::Mat& page, double dpi, std::mt19937&) {
                 // Squares 6 mm across sit at each corner mark, all of one size. The geometry test
                 // below requires the first corner mark to be larger than the second.
                 const double k = dpi / 25.4;
                 page.setTo(246);
                 for (const CornerMark& m : Geometry().corners)
                     cv::rectangle(page, cv::Point(int((m.xMm - 3) * k), int((m.yMm - 3) * k)),
                                   cv::Point(int((m.xMm + 3) * k), int((m.yMm + 3) * k)), cv::Scalar(10), cv::FILLED);
             },
         .outcome = PageOutcome::kNotThisCard},
        {.name = "too small to hold the grid", .dpi = 60, .outcome = PageOutcome::kTooSmall},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reseeding for each case keeps every case reproducible on its own, whatever runs before
        // it.
        std::mt19937 random(7);
        sheetrun::testing::CardBuilder card = Subject();
        if (c.card)
            c.card(card);
        const PageReading reading = ReadPage(Draw(card, c, random), Geometry());
        ASSERT_EQ(reading.outcome, c.outcome);
        // Pages that are not read carry no marks to check.
        if (c.outcome != PageOutcome::kRead)
            continue;
        std::set<Cell> uncertain;
        for (const CellReading* cell : reading.Uncertain())
            uncertain.insert({cell->row, cell->position});
        EXPECT_EQ(uncertain, c.uncertain);
        for (int row = 1; row <= kCardRows; ++row)
            for (int position = 1; position <= kCardPositions; ++position) {
                if (c.uncertain.count({row, position}))
                    continue;
                // marks is row-major. For example, row 2, position 3 is at index kCardPositions +
                // 2.
                const std::uint8_t level =
                    reading.marks[static_cast<std::size_t>((row - 1) * kCardPositions + position - 1)];
                // A cell counts as marked when its level reaches kMarkThreshold.
                EXPECT_EQ(level >= kMarkThreshold, card.Grid().Marked(row, position))
                    << "row " << row << " position " << position << " level " << int(level);
            }
    }
}

// Every cell whose confidence is below 0.35 must be flagged as uncertain, and no other cell may
// be.
TEST(PageReader, UncertainCellsCarryLowConfidence)
{
    std::mt19937 random(3);
    PageCase c{.name = "erasure"};
    c.page = [](cv::Mat& page, double dpi, std::mt19937& r) { tp::Erasure(page, Geometry(), dpi, 12, 10, 0.2, r); };
    const PageReading reading = ReadPage(Draw(Subject(), c, random), Geometry());
    ASSERT_EQ(reading.outcome, PageOutcome::kRead);
    for (const CellReading& cell : reading.cells)
        EXPECT_EQ(cell.confidence < 0.35, cell.uncertain) << cell.row << "/" << cell.position;
}

// The file holds one box for each layout cell, and its first corner mark is larger than the
// second. Each broken copy must throw ContentError, and a missing file must throw IoError.
TEST(CardGeometryFile, HoldsEveryCellTheDecodingReadsAndIsChecked)
{
    const CardGeometry& g = Geometry();
    EXPECT_EQ(g.cells.size(), LayoutCells().size());
    EXPECT_GT(g.corners[0].sizeMm, g.corners[1].sizeMm);

    testsupport::WorkDir dir;
    const std::string json = common::ReadFile(SCAN_CARD_JSON);
    const struct {
        const char* name;
        std::string text;
    } broken[] = {
        {"not JSON", "{\"page_mm\": [210, "},
        {"a cell missing", [&] {
             std::string t = json;
             // The cell's whole line is removed with its newline. This relies on each cell being
             // written on one line that begins with this text.
             const auto at = t.find("{\"row\": 11, \"position\": 11");
             t.erase(at, t.find('\n', at) - at + 1);
             return t;
         }()},
        {"a cell off the page", [&] {
             std::string t = json;
             // 13 is the length of "x_mm": 134.0, so only the number changes.
             t.replace(t.find("\"x_mm\": 134.0"), 13, "\"x_mm\": 209.0");
             return t;
         }()},
        {"corner marks all the same size", [&] {
             std::string t = json;
             // 12 is the length of "size_mm": 9, so the first such mark becomes 6 mm.
             t.replace(t.find("\"size_mm\": 9"), 12, "\"size_mm\": 6");
             return t;
         }()},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        // Every broken copy is written to the same file name in turn.
        common::WriteFileAtomically(dir / "card.json", b.text);
        EXPECT_THROW(LoadGeometry(dir / "card.json"), common::ContentError);
    }
    EXPECT_THROW(LoadGeometry(dir / "none.json"), common::IoError);
}

}  // namespace
}  // namespace sheetrun::scan
