#pragma once
// Scanned pages made up for tests and the benchmark: the card drawn from its
// geometry (or a rendering of the card PDF), pencil marks of a chosen
// darkness and stroke style, erasures, and what a scanner does to a page
// (quarter turns, skew, perspective, noise, blur, JPEG).
#include "card_geometry.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <random>
#include <string>

namespace sheetrun::scan::testpages {

// The card as printed, grey, at dpi: corner marks, box outlines, the solid
// card-type box and a little label clutter. No text.
cv::Mat DrawCard(const CardGeometry& g, double dpi);

enum class Stroke { kFilled, kScribble, kSmall, kCross, kOverflow };

// A pencil mark in box (row, position); darkness 0 (none) .. 1 (black).
void Mark(cv::Mat& page, const CardGeometry& g, double dpi, int row, int position, double darkness,
          Stroke stroke, std::mt19937& random);
// What is left of a mark rubbed out: a light, uneven smudge.
void Erasure(cv::Mat& page, const CardGeometry& g, double dpi, int row, int position, double darkness,
             std::mt19937& random);
// Paints the corner mark (0 top left .. 3 bottom left) over with paper.
void RemoveCorner(cv::Mat& page, const CardGeometry& g, double dpi, int corner);

struct Scanning {
    int quarterTurns = 0;      // clockwise
    double skewDegrees = 0;    // clockwise, on top of the quarter turns
    double perspective = 0;    // largest corner shift, share of the page's width
    double noise = 0;          // grey levels, standard deviation
    double blur = 0;           // Gaussian sigma in pixels
    int jpegQuality = 0;       // 0: no JPEG round trip
    double marginMm = 6;       // paper-coloured border around the turned page
};

// The page as a scanner would deliver it.
cv::Mat Scan(const cv::Mat& page, double dpi, const Scanning& how, std::mt19937& random);

// Files broken as they come from a failing disk or a careless program:
// Points the next-page offset of a little-endian TIFF's last page past the
// end of the file (the chain announces a page that is not there); false
// when tiff is no such file.
bool BreakOffAfterLastPage(std::string& tiff);
// A PNG whose header gives width x height (its checksum right), with a
// one-pixel picture behind it.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height);

}  // namespace sheetrun::scan::testpages
