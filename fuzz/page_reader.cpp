// The scanned-card page decoders and page reader on any small input: bytes
// that begin like a scan file (PNG, JPEG, TIFF, BMP; others are refused
// before any decoder sees them, as the scan folder does) are decoded by the
// scan run's own decoders (libpng, libjpeg, libtiff with every complaint
// caught, BMP through OpenCV), every page of a TIFF, and each page decoded
// is read as a page of the printable card. A decoder gives a grey page or
// a fault, never both; the reader refuses the page or reads it, never
// anything else; a page read has one reading per box of the card, each
// level on the reader's scale (a fill of 0 for paper up to 1.2 for a box
// darker than the printed black), and a mark buffer that holds exactly
// those levels.
#include "sheetrun/scan/card_geometry.h"
#include "sheetrun/scan/image_decoder.h"
#include "sheetrun/scan/image_format.h"
#include "sheetrun/scan/page_reader.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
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

// The input, as a file the decoders open by name.
int InputFile()
{
    static const int fd = memfd_create("page", 0);
    if (fd < 0)
        std::abort();
    return fd;
}

const std::string& InputPath()
{
    static const std::string path = "/proc/self/fd/" + std::to_string(InputFile());
    return path;
}

void Read(const cv::Mat& image);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    cv::setNumThreads(0);
    Geometry();
    InputPath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > kMaxInputBytes)
        return 0;
    const auto format = sc::ScanImageFormatOf(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!format)
        return 0;
    if (ftruncate(InputFile(), 0) != 0 || pwrite(InputFile(), data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    int pages = 0;
    bool brokenOff = false;
    if (sc::CountPages(InputPath(), *format, pages, brokenOff) != sc::PageFault::kNone)
        return 0;
    if (pages < 1 || (*format != sc::ScanImageFormat::kTiff && (pages != 1 || brokenOff)))
        std::abort();
    for (int page = 0; page < std::min(pages, 3); ++page) {
        cv::Mat grey;
        const sc::PageFault fault = sc::DecodePage(InputPath(), *format, page, grey, kMaxSide * kMaxSide);
        if ((fault == sc::PageFault::kNone) == grey.empty())
            std::abort();
        if (fault != sc::PageFault::kNone)
            continue;
        if (grey.type() != CV_8UC1 || grey.cols > sc::kMaxPageSide || grey.rows > sc::kMaxPageSide)
            std::abort();
        if (grey.cols <= kMaxSide && grey.rows <= kMaxSide)
            Read(grey);
    }
    return 0;
}

namespace {

void Read(const cv::Mat& image)
{
    const sc::CardGeometry& g = Geometry();
    const sc::PageReading r = sc::ReadPage(image, g);
    if (r.outcome != sc::PageOutcome::kRead)
        return;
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
        marks[sheetrun::CellIndex(c.row, c.position)] = c.level;
    }
    if (marks != r.marks)
        std::abort();
    if (!marked)
        std::abort();  // a page without a mark is refused, not read
}

}  // namespace
