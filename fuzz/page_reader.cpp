// The scanned-card page reader on any small image: bytes that begin like a
// scan file (PNG, JPEG, TIFF, BMP; others are refused before any decoder
// sees them, as the scan folder does) are decoded and read as a page of the
// printable card. The reader refuses the page or reads it, never anything else; a
// page read has one reading per box of the card, each level on the
// reader's scale (a fill of 0 for paper up to 1.2 for a box darker than the
// printed black), and a mark buffer that holds exactly those levels.
#include "sheetrun/scan/card_geometry.h"
#include "sheetrun/scan/image_format.h"
#include "sheetrun/scan/page_reader.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

namespace sc = sheetrun::scan;

// Inputs and images kept small so that each run stays short, yet large
// enough for a whole page at the reader's least resolution (2.8 px/mm on
// A4 is 588 x 832).
constexpr std::size_t kMaxInputBytes = 64 * 1024;
constexpr int kMaxSide = 1000;

const sc::CardGeometry& Geometry()
{
    static const sc::CardGeometry g = sc::LoadGeometry(SCAN_CARD_JSON);
    return g;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The decoders refuse larger images before allocating them.
    setenv("OPENCV_IO_MAX_IMAGE_WIDTH", "1000", 1);
    setenv("OPENCV_IO_MAX_IMAGE_HEIGHT", "1000", 1);
    setenv("OPENCV_IO_MAX_IMAGE_PIXELS", "1000000", 1);
    cv::setNumThreads(0);
    Geometry();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > kMaxInputBytes)
        return 0;
    if (!sc::ScanImageFormatOf(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    cv::Mat image;
    try {
        const cv::Mat bytes(1, static_cast<int>(size), CV_8UC1, const_cast<std::uint8_t*>(data));
        image = cv::imdecode(bytes, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR);
    } catch (const cv::Exception&) {
        return 0;  // not an image the decoders take
    }
    if (image.empty() || image.cols > kMaxSide || image.rows > kMaxSide)
        return 0;
    if (image.depth() != CV_8U && image.depth() != CV_16U)
        return 0;  // the reader takes 8 and 16 bits
    if (image.channels() != 1 && image.channels() != 3 && image.channels() != 4)
        return 0;

    const sc::CardGeometry& g = Geometry();
    const sc::PageReading r = sc::ReadPage(image, g);
    if (r.outcome != sc::PageOutcome::kRead)
        return 0;
    if (r.cells.size() != g.cells.size() || r.quarterTurns < 0 || r.quarterTurns > 3 || r.page.empty())
        std::abort();
    bool marked = false;
    std::array<std::uint8_t, sheetrun::kCardBytes> marks{};
    for (std::size_t i = 0; i < r.cells.size(); ++i) {
        const sc::CellReading& c = r.cells[i];
        if (c.row != g.cells[i].row || c.position != g.cells[i].position)
            std::abort();
        if (c.level > 9 || !(c.confidence >= 0 && c.confidence <= 1) || !(c.fill >= 0 && c.fill <= 1.2))
            std::abort();
        marked = marked || c.level >= 4;
        marks[static_cast<std::size_t>((c.row - 1) * sheetrun::kCardPositions + c.position - 1)] = c.level;
    }
    if (marks != r.marks)
        std::abort();
    if (!marked)
        std::abort();  // a page without a mark is refused, not read
    return 0;
}
