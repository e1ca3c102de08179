#pragma once
// Reads one scanned page of the printable answer card into the reader's mark
// buffer: the four corner marks register the page (any quarter turn, skew,
// scale and a slight perspective), each box's fill is measured against the
// paper around it and the printed black of the corner marks, and mapped to
// the reader's darkness scale 0..9 so that the card decoding takes 4 and
// above as a mark, exactly as for the reader.
//
// The threshold between blank and marked adapts to the page: it lies between
// the page's blank boxes (the median fill) and its marks (the median fill of
// the clearly filled boxes), so light pencil and grey paper move it with
// them. Each box gets a confidence (how far its fill lies from the threshold,
// relative to the gap between blanks and marks); a box is uncertain when
//   - its fill lies close to the threshold,
//   - it is darker than the blank boxes but below the threshold (an erasure,
//     a dot, a stroke through the box), or
//   - it is one of two or more marks where the card allows one (a digit row,
//     an item's yes and no, the two sex boxes), or
//   - the paper around it is much darker than the page's paper, or its
//     printed outline cannot be seen (a dark band or a pen lying over it):
//     what lies under such a box is unknown, never a confident blank.
// Such a card is not decided by the program: it goes to review.
//
// A page is refused, never guessed, when it is too small to hold the grid,
// when its four corner marks are not found (a blank sheet, a page of
// something else), when the marks found do not make this card (the page's
// proportions, the printed boxes, the printed card-type box), or when it
// holds no mark at all.
#include "card_geometry.h"
#include "sheetrun/card.h"

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace sheetrun::scan {

// Resolution of the registered page.
inline constexpr double kPagePxPerMm = 5.0;

// The resolution the system asks for where it makes the image itself: a
// scanner's pages and PDF pages rendered for reading. About 8 pixels per
// mm: a box's inside keeps some 25 x 16 pixels, well above the registered
// page, and an A4 page stays a few megabytes.
inline constexpr int kScanDpi = 200;
// The least resolution the examiner is asked to scan at (the page reader's
// own floor lies lower): a scanner that will not give this much is refused.
inline constexpr int kLeastScanDpi = 150;

struct CellReading {
    int row = 0, position = 0;
    double fill = 0;        // 0 paper .. 1 printed black (up to 1.2 when darker)
    std::uint8_t level = 0; // the reader's scale
    double confidence = 0;  // 0 .. 1
    bool uncertain = false;
};

enum class PageOutcome {
    kRead,
    kTooSmall,       // fewer pixels than the grid needs
    kNoCornerMarks,  // blank sheet, or a page without the card's marks
    kNotThisCard,    // marks found, but not this card's page
    kNoMarks,        // this card, but nothing marked on it
};

struct PageReading {
    PageOutcome outcome = PageOutcome::kNoCornerMarks;
    // One byte per cell as the reader delivers it, 0 where the card has no box.
    std::array<std::uint8_t, kCardBytes> marks{};
    std::vector<CellReading> cells;  // in the geometry's order
    double threshold = 0;            // fill from which a box is a mark
    int quarterTurns = 0;            // clockwise quarter turns of the page in the image
    cv::Mat page;                    // registered page, grey, kPagePxPerMm

    std::vector<const CellReading*> Uncertain() const;
};

// image: grey or colour, 8 or 16 bits.
PageReading ReadPage(const cv::Mat& image, const CardGeometry& geometry);

// The whole factor by which ReadPage reduces an image of this size (by area
// averaging) before it looks at it. A decoder that reduces by it while
// decoding hands over an image that ReadPage reads the same, at a fraction
// of the memory.
int WorkingReduction(int width, int height);

}  // namespace sheetrun::scan
