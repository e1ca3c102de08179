#include "page_reader.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace sheetrun::scan {

namespace {

// The page's shorter side must give at least this many pixels per mm.
constexpr double kMinPxPerMm = 2.8;
// Corner marks are searched on a copy reduced by a whole factor to a
// shorter side of at least this many pixels (5 to 10 px/mm on A4).
constexpr double kWorkShortSide = 1100;
// A box is in shadow when the paper around it is darker than the page's
// paper by this share of the way from paper to printed black, and its
// outline is lost when its contrast falls below this share of the page's
// usual outline.
constexpr double kShadowShare = 0.3;
constexpr double kFaintOutlineShare = 0.35;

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
    const int paper = Percentile(work, 0.75);
    cv::Mat dark;
    cv::threshold(work, dark, paper * 0.5, 255, cv::THRESH_BINARY_INV);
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
        if (w <= 0 || h <= 0 || w / h < 0.75 || w / h > 1.33 || area < 0.85 * w * h)
            continue;
        double holes = 0;
        for (int child = hierarchy[i][2]; child >= 0; child = hierarchy[static_cast<std::size_t>(child)][0])
            holes += cv::contourArea(contours[static_cast<std::size_t>(child)]);
        if (holes > 0.05 * area)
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

// The cells of which a card may hold one mark only.
std::vector<std::vector<std::pair<int, int>>> SingleMarkGroups()
{
    std::vector<std::vector<std::pair<int, int>>> groups;
    for (int row = 1; row <= 10; ++row) {
        groups.emplace_back();
        for (int p = 1; p <= 10; ++p)
            groups.back().emplace_back(row, p);
    }
    for (int yes = 11; yes <= 23; yes += 2)
        for (int p = 1; p <= 10; ++p)
            groups.push_back({{yes, p}, {yes + 1, p}});
    groups.push_back({{11, 11}, {12, 11}});
    return groups;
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
    const double pageShortMm = std::min(g.pageWidthMm, g.pageHeightMm);
    if (grey.empty() || shortSide < kMinPxPerMm * pageShortMm) {
        r.outcome = PageOutcome::kTooSmall;
        return r;
    }

    // Corner marks on a reduced copy.
    // Reduced by a whole factor, for which area averaging is fast.
    const int factor = WorkingReduction(grey.cols, grey.rows);
    cv::Mat work;
    if (factor > 1)
        cv::resize(grey, work, cv::Size(grey.cols / factor, grey.rows / factor), 0, 0, cv::INTER_AREA);
    else
        work = grey;
    const double pxPerMm = std::min(work.cols, work.rows) / pageShortMm;
    double smallest = g.corners[0].sizeMm, largest = g.corners[0].sizeMm;
    for (const CornerMark& m : g.corners) {
        smallest = std::min(smallest, m.sizeMm);
        largest = std::max(largest, m.sizeMm);
    }
    // A scan may hold a margin or be scaled down a little by the printer.
    const std::vector<Blob> blobs = SquareBlobs(work, pxPerMm, smallest * 0.7, largest * 1.4);
    if (blobs.size() < 4) {
        r.outcome = PageOutcome::kNoCornerMarks;
        return r;
    }
    // The blob nearest each corner of the image, clockwise from top left.
    const cv::Point2d imageCorners[4] = {{0, 0}, {static_cast<double>(work.cols), 0},
                                         {static_cast<double>(work.cols), static_cast<double>(work.rows)},
                                         {0, static_cast<double>(work.rows)}};
    std::array<int, 4> slot{};
    for (int c = 0; c < 4; ++c) {
        int best = -1;
        for (std::size_t b = 0; b < blobs.size(); ++b)
            if (best < 0 || Distance(blobs[b].centre, imageCorners[c]) <
                                Distance(blobs[static_cast<std::size_t>(best)].centre, imageCorners[c]))
                best = static_cast<int>(b);
        slot[static_cast<std::size_t>(c)] = best;
        if (Distance(blobs[static_cast<std::size_t>(best)].centre, imageCorners[c]) > 0.3 * std::hypot(work.cols, work.rows)) {
            r.outcome = PageOutcome::kNoCornerMarks;
            return r;
        }
    }
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if (slot[static_cast<std::size_t>(a)] == slot[static_cast<std::size_t>(b)]) {
                r.outcome = PageOutcome::kNoCornerMarks;
                return r;
            }
    // The largest mark is the card's top left; the others follow clockwise
    // whichever way the page lies.
    int top = 0;
    for (int c = 1; c < 4; ++c)
        if (blobs[static_cast<std::size_t>(slot[static_cast<std::size_t>(c)])].area >
            blobs[static_cast<std::size_t>(slot[static_cast<std::size_t>(top)])].area)
            top = c;
    for (int c = 0; c < 4; ++c)
        if (c != top && blobs[static_cast<std::size_t>(slot[static_cast<std::size_t>(c)])].area * 1.4 >
                            blobs[static_cast<std::size_t>(slot[static_cast<std::size_t>(top)])].area) {
            r.outcome = PageOutcome::kNotThisCard;
            return r;
        }
    r.quarterTurns = top;
    std::array<cv::Point2f, 4> found{}, wanted{};
    for (int i = 0; i < 4; ++i) {
        found[static_cast<std::size_t>(i)] = blobs[static_cast<std::size_t>(slot[static_cast<std::size_t>((top + i) % 4)])].centre;
        const CornerMark& m = g.corners[static_cast<std::size_t>(i)];
        wanted[static_cast<std::size_t>(i)] = cv::Point2f(static_cast<float>(m.xMm * kPagePxPerMm), static_cast<float>(m.yMm * kPagePxPerMm));
    }
    // The page's proportions: the marks' rectangle as printed.
    const double across = Distance(found[0], found[1]) + Distance(found[3], found[2]);
    const double down = Distance(found[0], found[3]) + Distance(found[1], found[2]);
    const double expected = Distance(wanted[0], wanted[1]) / Distance(wanted[0], wanted[3]);
    if (down <= 0 || std::abs(across / down / expected - 1) > 0.12) {
        r.outcome = PageOutcome::kNotThisCard;
        return r;
    }
    const cv::Mat transform = cv::getPerspectiveTransform(found.data(), wanted.data());
    const cv::Size pageSize(static_cast<int>(std::lround(g.pageWidthMm * kPagePxPerMm)),
                            static_cast<int>(std::lround(g.pageHeightMm * kPagePxPerMm)));
    cv::warpPerspective(work, r.page, transform, pageSize, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));

    // Printed black: the inner half of the corner marks.
    Integral integral;
    cv::integral(r.page, integral.sum, CV_64F);
    double ink = 0;
    for (const CornerMark& m : g.corners)
        ink += integral.Mean(Box(m.xMm, m.yMm, m.sizeMm / 2, m.sizeMm / 2)) / 4;
    // Paper: the page with its marks and boxes closed over, at 1/8 scale.
    cv::Mat paper;
    cv::resize(r.page, paper, cv::Size(), 0.125, 0.125, cv::INTER_AREA);
    cv::dilate(paper, paper, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    const auto paperAt = [&](double xMm, double yMm) {
        const int x = std::clamp(static_cast<int>(xMm * kPagePxPerMm / 8), 0, paper.cols - 1);
        const int y = std::clamp(static_cast<int>(yMm * kPagePxPerMm / 8), 0, paper.rows - 1);
        return static_cast<double>(paper.at<std::uint8_t>(y, x));
    };

    // Fill of each box's inside (clear of its printed outline), and the
    // darkness of the band holding the outline.
    constexpr double kInsetMm = 0.75, kBandMm = 0.6;
    std::vector<double> outlines, surroundings, contrasts;
    for (const CellBox& c : g.cells) {
        CellReading cell;
        cell.row = c.row;
        cell.position = c.position;
        const double bg = paperAt(c.xMm, c.yMm);
        // The paper just around the box: the lightest of four small patches
        // beside, above and below it (printed labels darken some of them).
        const double sideX = c.wMm / 2 + 1.5, sideY = c.hMm / 2 + 1.2;
        const double around = std::max({integral.Mean(Box(c.xMm - sideX, c.yMm, 1.0, 1.0)),
                                         integral.Mean(Box(c.xMm + sideX, c.yMm, 1.0, 1.0)),
                                         integral.Mean(Box(c.xMm, c.yMm - sideY, 1.0, 0.8)),
                                         integral.Mean(Box(c.xMm, c.yMm + sideY, 1.0, 0.8))});
        const double span = std::max(bg - ink, 40.0);
        const double inside = integral.Mean(Box(c.xMm, c.yMm, c.wMm - 2 * kInsetMm, c.hMm - 2 * kInsetMm));
        cell.fill = std::clamp((bg - inside) / span, 0.0, 1.2);
        const cv::Rect outer = Box(c.xMm, c.yMm, c.wMm + 2 * kBandMm, c.hMm + 2 * kBandMm);
        const cv::Rect inner = Box(c.xMm, c.yMm, c.wMm - 2 * kBandMm, c.hMm - 2 * kBandMm);
        const double band = (integral.Sum(outer) - integral.Sum(inner)) / std::max(1, outer.area() - inner.area());
        outlines.push_back((bg - band) / span);
        surroundings.push_back(around);
        contrasts.push_back(around - band);
        r.cells.push_back(cell);
    }
    // This card: its boxes are printed where the geometry says, and its
    // card-type box is solid.
    const CellBox* typeBox = g.Find(25, 12);
    CellReading* type = nullptr;
    for (CellReading& c : r.cells)
        if (c.row == 25 && c.position == 12)
            type = &c;
    const double outline = Median(outlines);
    if (outline < 0.1 || !typeBox || !type || type->fill < 0.6) {
        r.outcome = PageOutcome::kNotThisCard;
        return r;
    }
    // A box lying in shadow (a dark band, a pen on a photographed card) or
    // whose printed outline has vanished under something: its fill against
    // the dark around it says nothing, so it is never a confident blank.
    const double pagePaper = Median(surroundings);
    const double pageSpan = std::max(pagePaper - ink, 40.0);
    const double contrast = Median(contrasts);
    std::vector<bool> hidden(r.cells.size());
    for (std::size_t i = 0; i < r.cells.size(); ++i)
        hidden[i] = &r.cells[i] != type && ((pagePaper - surroundings[i]) / pageSpan > kShadowShare ||
                                            contrasts[i] < kFaintOutlineShare * contrast);

    // The page's own threshold.
    std::vector<double> fills;
    for (const CellReading& c : r.cells)
        if (&c != type)
            fills.push_back(c.fill);
    const double blank = Median(fills);
    std::vector<double> marked, deviations;
    for (double f : fills) {
        if (f > blank + 0.2)
            marked.push_back(f);
        if (f < blank + 0.15)
            deviations.push_back(std::abs(f - blank));
    }
    const double mark = marked.empty() ? blank + 0.6 : Median(marked);
    const double t = std::clamp(blank + 0.5 * (mark - blank), blank + 0.12, blank + 0.45);
    const double halfSpan = std::max(0.1, (mark - blank) / 2);
    const double noise = blank + std::max(0.08, 5 * 1.4826 * Median(deviations));
    r.threshold = t;

    bool anything = false;
    for (std::size_t i = 0; i < r.cells.size(); ++i) {
        CellReading& c = r.cells[i];
        if (&c == type) {
            c.level = 9;
            c.confidence = 1;
            continue;
        }
        c.confidence = std::min(1.0, std::abs(c.fill - t) / halfSpan);
        if (c.fill >= t)
            c.level = static_cast<std::uint8_t>(4 + std::min(5, static_cast<int>(5.99 * (c.fill - t) / std::max(0.05, 1 - t))));
        else
            c.level = static_cast<std::uint8_t>(std::min(3, static_cast<int>(4 * std::max(0.0, c.fill - blank) / (t - blank))));
        const bool erased = c.fill < t && c.fill > noise;
        c.uncertain = c.confidence < 0.3 || erased;
        if (erased)
            c.confidence = std::min(c.confidence, 0.3);
        if (hidden[i]) {
            c.uncertain = true;
            c.confidence = std::min(c.confidence, 0.2);
        }
        anything = anything || c.level >= kMarkThreshold || c.uncertain;
    }
    if (!anything) {
        r.outcome = PageOutcome::kNoMarks;
        return r;
    }
    // Two marks where one is allowed: which one the subject meant is the
    // examiner's to say.
    const auto at = [&](int row, int position) -> CellReading& {
        for (CellReading& c : r.cells)
            if (c.row == row && c.position == position)
                return c;
        return *type;  // not reached: the geometry holds every read cell
    };
    for (const auto& group : SingleMarkGroups()) {
        int count = 0;
        for (const auto& [row, position] : group)
            count += at(row, position).level >= kMarkThreshold;
        if (count < 2)
            continue;
        for (const auto& [row, position] : group) {
            CellReading& c = at(row, position);
            if (c.level >= kMarkThreshold) {
                c.uncertain = true;
                c.confidence = std::min(c.confidence, 0.5);
            }
        }
    }
    for (const CellReading& c : r.cells)
        r.marks[static_cast<std::size_t>((c.row - 1) * kCardPositions + c.position - 1)] = c.level;
    r.outcome = PageOutcome::kRead;
    return r;
}

}  // namespace sheetrun::scan
