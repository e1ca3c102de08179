#pragma once
// Decoding a scanned page into grey pixels, with the decoders' every
// complaint heard: PNG through libpng, JPEG through libjpeg, TIFF through
// libtiff (one page of a multi-page file at a time), BMP through OpenCV.
//
// - The page's size is taken from its header before anything is decoded;
//   a page over kMaxPageSide pixels a side or kMaxPagePixels pixels is no
//   card page and is refused without being decoded.
// - Any error or warning a decoder reports while reading a page (a file cut
//   short, a JPEG's "premature end", a CRC error, a TIFF whose chain of
//   pages points past its end) makes the page damaged: it is refused, never
//   read with the grey a decoder fills in for what it lacked. TIFF warnings
//   about tags the library does not know are the one exception: they name
//   metadata, not the picture. Ancillary PNG chunks (colour profiles, text,
//   gamma) are skipped unread, since the page reader needs none of them.
// - Nothing a decoder says reaches standard error; the caller names the
//   file and page in its own words.
// - PNG, JPEG and TIFF are reduced while they are decoded, row by row, by
//   the whole factor the page reader would reduce them by
//   (WorkingReduction), so a page costs a few megabytes whatever its
//   resolution (an interlaced PNG is held whole, one byte a pixel; a BMP
//   is decoded whole by OpenCV, one byte a pixel).
#include "image_format.h"

#include <opencv2/core.hpp>

#include <string>

namespace sheetrun::scan {

inline constexpr int kMaxPageSide = 12000;
inline constexpr long long kMaxPagePixels = 150'000'000;

enum class PageFault {
    kNone,
    kUnreadable,   // the file cannot be opened or read
    kDamaged,      // a decoder reported an error or a warning
    kBrokenOff,    // the file's chain of pages breaks off before this page
    kTooLarge,     // the header gives more pixels than a card page has
    kUnsupported,  // a kind of picture not turned into grey (a CMYK JPEG)
};

// Whether a page of width x height pixels is too large to be a card page
// (maxPixels: a smaller bound on the pixels, for the fuzz harness).
bool TooLargeForAPage(long long width, long long height, long long maxPixels = kMaxPagePixels);

// The pages of a file: 1 for PNG, JPEG and BMP; a TIFF's pages as its chain
// of pages gives them. brokenOff: the chain announces one more page that
// cannot be reached (it points past the end of the file, or loops); that
// page (number `pages`, from 0) is then refused as kBrokenOff. A file whose
// first page cannot be found gives kDamaged (kUnreadable when it cannot be
// opened).
PageFault CountPages(const std::string& path, ScanImageFormat format, int& pages, bool& brokenOff);

// Page `page` (from 0) of the file as 8-bit grey, already reduced by
// WorkingReduction of its size. Leaves grey empty unless kNone. maxPixels:
// as for TooLargeForAPage.
PageFault DecodePage(const std::string& path, ScanImageFormat format, int page, cv::Mat& grey,
                     long long maxPixels = kMaxPagePixels);

}  // namespace sheetrun::scan
