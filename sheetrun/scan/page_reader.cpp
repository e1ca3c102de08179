#include "page_reader.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace sheetrun::scan {

namespace {

// ---------------------------------------------------------------------------
// Tuning. Shares of "fill" are of the way from the paper around a box (0) to
// the printed black of the corner marks (1).

// Size.
// The page's shorter side must give at least this many pixels per mm: below
// it a box's inside is only a few pixels and a mark cannot be told from dirt.
constexpr double kMinPxPerMm = 2.8;
// Corner marks are searched on a copy reduced by a whole factor to a
// shorter side of at least this many pixels (5 to 10 px/mm on A4): enough
// to see the marks, small enough to search fast.
constexpr double kWorkShortSide = 1100;

// Finding the corner marks.
// Most of a card page is paper, so this share of its pixels is paper or
// darker: the grey level here is the paper's.
constexpr double kPaperPercentile = 0.75;
// A pixel darker than this share of the paper's grey level is ink: the
// corner marks are printed solid black, pencil and grey paper stay above.
constexpr double kInkShareOfPaper = 0.5;
// A scan may hold a margin or be scaled down a little by the printer, so a
// mark may measure this much smaller or larger than the geometry says.
constexpr double kMarkSmallest = 0.7;
constexpr double kMarkLargest = 1.4;
// A square's sides, as the smallest rectangle around it, may differ this
// much (blur, perspective, JPEG) and it must fill that rectangle this much:
// a pencil scrawl or a bar of text does not.
constexpr double kSquareLeastAspect = 0.75;
constexpr double kSquareMostAspect = 1.33;
constexpr double kSquareLeastFill = 0.85;
// Holes of more than this share of its area make an outlined square (a box
// of the grid), not a solid mark; specks of scanner noise stay below it.
constexpr double kSolidMostHoles = 0.05;
// A corner mark lies near its corner of the image: within this share of the
// image's diagonal (margins and skew included).
constexpr double kCornerReach = 0.3;
// The top-left mark is drawn clearly larger than the other three (by area
// more than 2 times); a page whose largest mark is not larger than every
// other by this factor is not this card.
constexpr double kTopLeftLarger = 1.4;

// Registering.
// The marks' rectangle must have the printed proportions within this share:
// perspective and skew stay well inside it, another form's marks do not.
constexpr double kProportionTolerance = 0.12;

// Measuring the boxes.
// The printed black is measured in the inner part of each corner mark (this
// share of its side), clear of its blurred edge.
constexpr double kInkInnerShare = 0.5;
// The paper is measured on a copy reduced by this factor, with dark spots up
// to kPaperClosePx (there) closed over: a box and its mark (5 mm) vanish
// under it, a shadow or grey paper (centimetres) stays.
constexpr int kPaperReduction = 8;
constexpr int kPaperClosePx = 5;
// A box's inside is measured this far within its printed outline (the
// 0.3 mm line, blurred, with a little misregistration), and the outline in a
// band this far either side of it.
constexpr double kInsetMm = 0.75;
constexpr double kBandMm = 0.6;
// The paper just around a box: small patches this far beside and above or
// below its edge, clear of the outline and short of the next box.
constexpr double kBesideMm = 1.5;
constexpr double kAboveMm = 1.2;
constexpr double kBesidePatchWMm = 1.0, kBesidePatchHMm = 1.0;
constexpr double kAbovePatchWMm = 1.0, kAbovePatchHMm = 0.8;
// Grey levels from paper to ink are never taken as fewer than this: on a
// washed-out or dark page the measured span would blow noise up into marks.
constexpr double kLeastSpan = 40.0;
// A fill is kept up to this (graphite can be a little darker than the
// printed black was scanned), never above, so one box cannot pull a median.
constexpr double kMostFill = 1.2;

// Is this the card.
// The boxes' outlines must show at least this fill (a printed line, about a
// third of the band): on a page of something else the band is paper.
constexpr double kLeastOutline = 0.1;
// The card-type box is printed solid: at least this fill.
constexpr double kSolidTypeBox = 0.6;

// A box lying in shadow (a dark band, a pen on a photographed card) or
// whose printed outline has vanished under something: when the paper around
// it is darker than the page's paper by this share of the way from paper to
// printed black, or its outline's contrast falls below this share of the
// page's usual outline.
constexpr double kShadowShare = 0.3;
constexpr double kFaintOutlineShare = 0.35;

// The page's threshold.
// A box this far above the blank boxes' median counts towards the marks'
// median; one this close to it towards the blank boxes' noise.
constexpr double kMarkedAboveBlank = 0.2;
constexpr double kBlankWithin = 0.15;
// A page of no clear mark: the marks are taken to lie this far above blank.
constexpr double kMarkWhenNone = 0.6;
// The threshold lies this share of the way from blank to mark, and never
// closer to blank or farther from it than these (a page of very light or
// very dark pencil alone must not drag it into noise or past light marks).
constexpr double kThresholdShare = 0.5;
constexpr double kThresholdLeast = 0.12;
constexpr double kThresholdMost = 0.45;
// Confidence is the distance from the threshold relative to half the gap
// between blank and mark, that half never taken below this.
constexpr double kLeastHalfSpan = 0.1;
// Above the blank median by this many standard deviations of the blank
// boxes' noise (estimated robustly: median absolute deviation times
// 1.4826), and at least by kLeastNoise, a box holds something: an erasure,
// a dot, a stroke.
constexpr double kNoiseSigmas = 5;
constexpr double kMadToSigma = 1.4826;
constexpr double kLeastNoise = 0.08;

// The reader's scale: blanks 0..3 below the threshold, marks 4..9 from the
// threshold to black (the span to black never taken below kLeastMarkSpan).
constexpr int kTopLevel = 9;
constexpr int kMarkLevels = kTopLevel - kMarkThreshold;  // above the lowest mark level
constexpr double kMarkLevelSteps = 5.99;  // black gives level 9, never 10
constexpr double kLeastMarkSpan = 0.05;

// Flagging doubtful boxes.
// Below this confidence a box goes to review.
constexpr double kDoubtfulConfidence = 0.3;
// The confidence an erasure, a box in shadow and one of two marks where one
// is allowed keep at most.
constexpr double kErasureConfidence = 0.3;
constexpr double kHiddenConfidence = 0.2;
constexpr double kDoubleMarkConfidence = 0.5;

// ---------------------------------------------------------------------------

cv::Mat ToGrey(const cv::Mat& image)
{
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else if (image.channels() == 4)
        cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
    else
        grey = image;
    if (grey.depth() == CV_16U)
        grey.convertTo(grey, CV_8U, 1.0 / 257);
    else if (grey.depth() != CV_8U)
        grey.convertTo(grey, CV_8U);
    return grey;
}

int Percentile(const cv::Mat& grey, double share)
{
    int histogram[256] = {};
    for (int y = 0; y < grey.rows; y += 2) {
        const std::uint8_t* row = grey.ptr<std::uint8_t>(y);
        for (int x = 0; x < grey.cols; x += 2)
            ++histogram[row[x]];
    }
    long total = 0;
    for (int h : histogram)
        total += h;
    long seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[v];
        if (seen >= share * static_cast<double>(total))
            return v;
    }
    return 255;
}

struct Blob {
    cv::Point2d centre;
    double area;
};

// Solid, square, dark blobs of a corner mark's size.
std::vector<Blob> SquareBlobs(const cv::Mat& work, double pxPerMm, double minMm, double maxMm)
{
    const int paper = Percentile(work, kPaperPercentile);
    cv::Mat dark;
    cv::threshold(work, dark, paper * kInkShareOfPaper, 255, cv::THRESH_BINARY_INV);
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(dark, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    std::vector<Blob> blobs;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (hierarchy[i][3] >= 0)
            continue;  // a hole
        const double area = cv::contourArea(contours[i]);
        const double sideMm = std::sqrt(area) / pxPerMm;
        if (sideMm < minMm || sideMm > maxMm)
            continue;
        const cv::RotatedRect box = cv::minAreaRect(contours[i]);
        const double w = box.size.width, h = box.size.height;
        if (w <= 0 || h <= 0 || w / h < kSquareLeastAspect || w / h > kSquareMostAspect ||
            area < kSquareLeastFill * w * h)
            continue;
        double holes = 0;
        for (int child = hierarchy[i][2]; child >= 0; child = hierarchy[static_cast<std::size_t>(child)][0])
            holes += cv::contourArea(contours[static_cast<std::size_t>(child)]);
        if (holes > kSolidMostHoles * area)
            continue;  // an outline, not a solid mark
        const cv::Moments m = cv::moments(contours[i]);
        blobs.push_back({{m.m10 / m.m00, m.m01 / m.m00}, area});
    }
    return blobs;
}

double Distance(cv::Point2d a, cv::Point2d b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Sum of a rectangle of the integral image, the rectangle cut to the page.
struct Integral {
    cv::Mat sum;  // CV_64F, one larger than the page
    double Mean(cv::Rect r) const
    {
        r &= cv::Rect(0, 0, sum.cols - 1, sum.rows - 1);
        if (r.area() <= 0)
            return 255;
        const double s = sum.at<double>(r.y + r.height, r.x + r.width) - sum.at<double>(r.y, r.x + r.width) -
                         sum.at<double>(r.y + r.height, r.x) + sum.at<double>(r.y, r.x);
        return s / r.area();
    }
    double Sum(cv::Rect r) const { return Mean(r) * (r & cv::Rect(0, 0, sum.cols - 1, sum.rows - 1)).area(); }
};

cv::Rect Box(double xMm, double yMm, double wMm, double hMm)
{
    const double k = kPagePxPerMm;
    return cv::Rect(static_cast<int>(std::lround((xMm - wMm / 2) * k)), static_cast<int>(std::lround((yMm - hMm / 2) * k)),
                    std::max(1, static_cast<int>(std::lround(wMm * k))), std::max(1, static_cast<int>(std::lround(hMm * k))));
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<long>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Step 1: the working copy, reduced by a whole factor, for which area
// averaging is fast.
cv::Mat WorkingCopy(const cv::Mat& grey)
{
    const int factor = WorkingReduction(grey.cols, grey.rows);
    cv::Mat work;
    if (factor > 1)
        cv::resize(grey, work, cv::Size(grey.cols / factor, grey.rows / factor), 0, 0, cv::INTER_AREA);
    else
        work = grey;
    return work;
}

// Step 2: the four corner marks in the working copy, in the card's order
// (top left first, clockwise), and how many quarter turns the page lies.
struct Corners {
    PageOutcome outcome = PageOutcome::kRead;  // kRead when found
    std::array<cv::Point2f, 4> found{};
    int quarterTurns = 0;
};

Corners FindCorners(const cv::Mat& work, const CardGeometry& g)
{
    Corners corners;
    const double pxPerMm = std::min(work.cols, work.rows) / std::min(g.pageWidthMm, g.pageHeightMm);
    double smallest = g.corners[0].sizeMm, largest = g.corners[0].sizeMm;
    for (const CornerMark& m : g.corners) {
        smallest = std::min(smallest, m.sizeMm);
        largest = std::max(largest, m.sizeMm);
    }
    const std::vector<Blob> blobs = SquareBlobs(work, pxPerMm, smallest * kMarkSmallest, largest * kMarkLargest);
    if (blobs.size() < 4) {
        corners.outcome = PageOutcome::kNoCornerMarks;
        return corners;
    }
    // The blob nearest each corner of the image, clockwise from top left.
    const cv::Point2d imageCorners[4] = {{0, 0}, {static_cast<double>(work.cols), 0},
                                         {static_cast<double>(work.cols), static_cast<double>(work.rows)},
                                         {0, static_cast<double>(work.rows)}};
    std::array<const Blob*, 4> slot{};
    for (int c = 0; c < 4; ++c) {
        const Blob* best = nullptr;
        for (const Blob& b : blobs)
            if (!best || Distance(b.centre, imageCorners[c]) < Distance(best->centre, imageCorners[c]))
                best = &b;
        slot[static_cast<std::size_t>(c)] = best;
        if (Distance(best->centre, imageCorners[c]) > kCornerReach * std::hypot(work.cols, work.rows)) {
            corners.outcome = PageOutcome::kNoCornerMarks;
            return corners;
        }
    }
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if (slot[static_cast<std::size_t>(a)] == slot[static_cast<std::size_t>(b)]) {
                corners.outcome = PageOutcome::kNoCornerMarks;
                return corners;
            }
    // The largest mark is the card's top left; the others follow clockwise
    // whichever way the page lies.
    int top = 0;
    for (int c = 1; c < 4; ++c)
        if (slot[static_cast<std::size_t>(c)]->area > slot[static_cast<std::size_t>(top)]->area)
            top = c;
    for (int c = 0; c < 4; ++c)
        if (c != top && slot[static_cast<std::size_t>(c)]->area * kTopLeftLarger > slot[static_cast<std::size_t>(top)]->area) {
            corners.outcome = PageOutcome::kNotThisCard;
            return corners;
        }
    corners.quarterTurns = top;
    for (int i = 0; i < 4; ++i)
        corners.found[static_cast<std::size_t>(i)] = slot[static_cast<std::size_t>((top + i) % 4)]->centre;
    return corners;
}

// Step 3: the page registered to the geometry at kPagePxPerMm, or an empty
// image when the marks' proportions are not the card's.
cv::Mat Register(const cv::Mat& work, const CardGeometry& g, const std::array<cv::Point2f, 4>& found)
{
    std::array<cv::Point2f, 4> wanted{};
    for (int i = 0; i < 4; ++i) {
        const CornerMark& m = g.corners[static_cast<std::size_t>(i)];
        wanted[static_cast<std::size_t>(i)] = cv::Point2f(static_cast<float>(m.xMm * kPagePxPerMm), static_cast<float>(m.yMm * kPagePxPerMm));
    }
    // The page's proportions: the marks' rectangle as printed.
    const double across = Distance(found[0], found[1]) + Distance(found[3], found[2]);
    const double down = Distance(found[0], found[3]) + Distance(found[1], found[2]);
    const double expected = Distance(wanted[0], wanted[1]) / Distance(wanted[0], wanted[3]);
    if (down <= 0 || std::abs(across / down / expected - 1) > kProportionTolerance)
        return {};
    const cv::Mat transform = cv::getPerspectiveTransform(found.data(), wanted.data());
    const cv::Size pageSize(static_cast<int>(std::lround(g.pageWidthMm * kPagePxPerMm)),
                            static_cast<int>(std::lround(g.pageHeightMm * kPagePxPerMm)));
    cv::Mat page;
    cv::warpPerspective(work, page, transform, pageSize, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    return page;
}

// Step 4: each box's fill (into cells, in the geometry's order) and what
// tells whether the page is this card and whether a box can be seen.
struct BoxMeasures {
    double ink = 0;                    // grey of the printed black
    std::vector<double> outlines;      // fill of the band holding each box's outline
    std::vector<double> surroundings;  // grey of the paper just around each box
    std::vector<double> contrasts;     // that paper against the outline band
};

BoxMeasures MeasureBoxes(const cv::Mat& page, const CardGeometry& g, std::vector<CellReading>& cells)
{
    BoxMeasures measures;
    Integral integral;
    cv::integral(page, integral.sum, CV_64F);
    for (const CornerMark& m : g.corners)
        measures.ink += integral.Mean(Box(m.xMm, m.yMm, m.sizeMm * kInkInnerShare, m.sizeMm * kInkInnerShare)) / 4;
    // Paper: the page with its marks and boxes closed over.
    cv::Mat paper;
    cv::resize(page, paper, cv::Size(), 1.0 / kPaperReduction, 1.0 / kPaperReduction, cv::INTER_AREA);
    cv::dilate(paper, paper, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kPaperClosePx, kPaperClosePx)));
    const auto paperAt = [&](double xMm, double yMm) {
        const int x = std::clamp(static_cast<int>(xMm * kPagePxPerMm / kPaperReduction), 0, paper.cols - 1);
        const int y = std::clamp(static_cast<int>(yMm * kPagePxPerMm / kPaperReduction), 0, paper.rows - 1);
        return static_cast<double>(paper.at<std::uint8_t>(y, x));
    };

    // Fill of each box's inside (clear of its printed outline), and the
    // darkness of the band holding the outline.
    for (const CellBox& c : g.cells) {
        CellReading cell;
        cell.row = c.row;
        cell.position = c.position;
        const double bg = paperAt(c.xMm, c.yMm);
        // The paper just around the box: the lightest of four small patches
        // beside, above and below it (printed labels darken some of them).
        const double sideX = c.wMm / 2 + kBesideMm, sideY = c.hMm / 2 + kAboveMm;
        const double around =
            std::max({integral.Mean(Box(c.xMm - sideX, c.yMm, kBesidePatchWMm, kBesidePatchHMm)),
                      integral.Mean(Box(c.xMm + sideX, c.yMm, kBesidePatchWMm, kBesidePatchHMm)),
                      integral.Mean(Box(c.xMm, c.yMm - sideY, kAbovePatchWMm, kAbovePatchHMm)),
                      integral.Mean(Box(c.xMm, c.yMm + sideY, kAbovePatchWMm, kAbovePatchHMm))});
        const double span = std::max(bg - measures.ink, kLeastSpan);
        const double inside = integral.Mean(Box(c.xMm, c.yMm, c.wMm - 2 * kInsetMm, c.hMm - 2 * kInsetMm));
        cell.fill = std::clamp((bg - inside) / span, 0.0, kMostFill);
        const cv::Rect outer = Box(c.xMm, c.yMm, c.wMm + 2 * kBandMm, c.hMm + 2 * kBandMm);
        const cv::Rect inner = Box(c.xMm, c.yMm, c.wMm - 2 * kBandMm, c.hMm - 2 * kBandMm);
        const double band = (integral.Sum(outer) - integral.Sum(inner)) / std::max(1, outer.area() - inner.area());
        measures.outlines.push_back((bg - band) / span);
        measures.surroundings.push_back(around);
        measures.contrasts.push_back(around - band);
        cells.push_back(cell);
    }
    return measures;
}

// Step 5: the page's own threshold, from the fills of every box but the
// card type's.
struct Threshold {
    double blank = 0;     // the blank boxes' fill
    double at = 0;        // fill from which a box is a mark
    double halfSpan = 0;  // half the gap between blank and mark
    double noise = 0;     // fill above which a box below the threshold holds something
};

Threshold PageThreshold(const std::vector<double>& fills)
{
    Threshold t;
    t.blank = Median(fills);
    std::vector<double> marked, deviations;
    for (double f : fills) {
        if (f > t.blank + kMarkedAboveBlank)
            marked.push_back(f);
        if (f < t.blank + kBlankWithin)
            deviations.push_back(std::abs(f - t.blank));
    }
    const double mark = marked.empty() ? t.blank + kMarkWhenNone : Median(marked);
    t.at = std::clamp(t.blank + kThresholdShare * (mark - t.blank), t.blank + kThresholdLeast, t.blank + kThresholdMost);
    t.halfSpan = std::max(kLeastHalfSpan, (mark - t.blank) / 2);
    t.noise = t.blank + std::max(kLeastNoise, kNoiseSigmas * kMadToSigma * Median(deviations));
    return t;
}

// A box's level on the reader's scale and its confidence.
void Grade(CellReading& c, const Threshold& t)
{
    c.confidence = std::min(1.0, std::abs(c.fill - t.at) / t.halfSpan);
    if (c.fill >= t.at)
        c.level = static_cast<std::uint8_t>(
            kMarkThreshold + std::min(kMarkLevels, static_cast<int>(kMarkLevelSteps * (c.fill - t.at) /
                                                                    std::max(kLeastMarkSpan, 1 - t.at))));
    else
        c.level = static_cast<std::uint8_t>(std::min(
            kMarkThreshold - 1, static_cast<int>(kMarkThreshold * std::max(0.0, c.fill - t.blank) / (t.at - t.blank))));
}

// Step 6: doubtful boxes. A box close to the threshold, one holding
// something below it (an erasure, a dot), one that cannot be seen.
void FlagDoubtful(CellReading& c, const Threshold& t, bool hidden)
{
    const bool erased = c.fill < t.at && c.fill > t.noise;
    c.uncertain = c.confidence < kDoubtfulConfidence || erased;
    if (erased)
        c.confidence = std::min(c.confidence, kErasureConfidence);
    if (hidden) {
        c.uncertain = true;
        c.confidence = std::min(c.confidence, kHiddenConfidence);
    }
}

// Two marks where one is allowed: which one the subject meant is the
// examiner's to say.
void FlagDoubleMarks(std::vector<CellReading>& cells)
{
    // The geometry holds every cell of the layout (LoadGeometry checks it).
    std::array<CellReading*, kCardBytes> at{};
    for (CellReading& c : cells)
        if (c.row >= 1 && c.row <= kCardRows && c.position >= 1 && c.position <= kCardPositions)
            at[CellIndex(c.row, c.position)] = &c;
    for (const auto& group : SingleMarkGroups()) {
        int count = 0;
        for (const auto& [row, position] : group)
            if (const CellReading* c = at[CellIndex(row, position)])
                count += c->level >= kMarkThreshold;
        if (count < 2)
            continue;
        for (const auto& [row, position] : group) {
            CellReading* c = at[CellIndex(row, position)];
            if (c && c->level >= kMarkThreshold) {
                c->uncertain = true;
                c->confidence = std::min(c->confidence, kDoubleMarkConfidence);
            }
        }
    }
}

}  // namespace

int WorkingReduction(int width, int height)
{
    return std::max(1, static_cast<int>(std::min(width, height) / kWorkShortSide));
}

std::vector<const CellReading*> PageReading::Uncertain() const
{
    std::vector<const CellReading*> out;
    for (const CellReading& c : cells)
        if (c.uncertain)
            out.push_back(&c);
    return out;
}

PageReading ReadPage(const cv::Mat& image, const CardGeometry& g)
{
    PageReading r;
    const cv::Mat grey = image.empty() ? image : ToGrey(image);
    const double shortSide = std::min(grey.cols, grey.rows);
    if (grey.empty() || shortSide < kMinPxPerMm * std::min(g.pageWidthMm, g.pageHeightMm)) {
        r.outcome = PageOutcome::kTooSmall;
        return r;
    }

    const cv::Mat work = WorkingCopy(grey);
    const Corners corners = FindCorners(work, g);
    if (corners.outcome != PageOutcome::kRead) {
        r.outcome = corners.outcome;
        return r;
    }
    r.quarterTurns = corners.quarterTurns;
    r.page = Register(work, g, corners.found);
    if (r.page.empty()) {
        r.outcome = PageOutcome::kNotThisCard;
        return r;
    }

    const BoxMeasures measures = MeasureBoxes(r.page, g, r.cells);
    // This card: its boxes are printed where the geometry says, and its
    // card-type box is solid.
    CellReading* type = nullptr;
    for (CellReading& c : r.cells)
        if (CardCell{c.row, c.position} == kCardTypeCell)
            type = &c;
    if (Median(measures.outlines) < kLeastOutline || !type || type->fill < kSolidTypeBox) {
        r.outcome = PageOutcome::kNotThisCard;
        return r;
    }
    // A box in shadow or whose outline has vanished: its fill against the
    // dark around it says nothing, so it is never a confident blank.
    const double pagePaper = Median(measures.surroundings);
    const double pageSpan = std::max(pagePaper - measures.ink, kLeastSpan);
    const double contrast = Median(measures.contrasts);
    std::vector<bool> hidden(r.cells.size());
    for (std::size_t i = 0; i < r.cells.size(); ++i)
        hidden[i] = &r.cells[i] != type && ((pagePaper - measures.surroundings[i]) / pageSpan > kShadowShare ||
                                            measures.contrasts[i] < kFaintOutlineShare * contrast);

    std::vector<double> fills;
    for (const CellReading& c : r.cells)
        if (&c != type)
            fills.push_back(c.fill);
    const Threshold threshold = PageThreshold(fills);
    r.threshold = threshold.at;

    bool anything = false;
    for (std::size_t i = 0; i < r.cells.size(); ++i) {
        CellReading& c = r.cells[i];
        if (&c == type) {
            c.level = kTopLevel;
            c.confidence = 1;
            continue;
        }
        Grade(c, threshold);
        FlagDoubtful(c, threshold, hidden[i]);
        anything = anything || c.level >= kMarkThreshold || c.uncertain;
    }
    if (!anything) {
        r.outcome = PageOutcome::kNoMarks;
        return r;
    }
    FlagDoubleMarks(r.cells);
    for (const CellReading& c : r.cells)
        r.marks[CellIndex(c.row, c.position)] = c.level;
    r.outcome = PageOutcome::kRead;
    return r;
}

}  // namespace sheetrun::scan
