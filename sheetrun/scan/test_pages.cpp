/*
 * Makes grey 8-bit pages of the answer card from its millimetre geometry, adds pencil marks and
 * erasures, and degrades pages the way a scanner would. Every drawing step turns millimetres into
 * pixels with k = dpi / 25.4 through P. Greys run from kPaper down toward 25 for pencil and to 15
 * for printed solids. Scan applies border, perspective, skew, quarter turns, blur, noise and JPEG
 * in that order, drawing from the caller's generator, so one seed gives the same pages. The last
 * two functions patch bytes of encoded files to make broken inputs.
 */
#include "test_pages.h"

#include "sheetrun/card.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace sheetrun::scan::testpages {

namespace {

// Paper grey. It is used for the blank page, for Scan's borders and fills, and as the light end of
// every darkness mapping.
constexpr int kPaper = 246;

// Rounds to the nearest pixel. At 300 dpi (k about 11.81), 10 mm becomes 118 px.
cv::Point P(double xMm, double yMm, double pxPerMm)
{
    return cv::Point(static_cast<int>(std::lround(xMm * pxPerMm)), static_cast<int>(std::lround(yMm * pxPerMm)));
}

// Draws a box centred on (x, y) in millimetres. cv::FILLED fills it; a positive thickness draws
// only the outline.
void Square(cv::Mat& page, double xMm, double yMm, double wMm, double hMm, double k, int grey, int thickness)
{
    cv::rectangle(page, P(xMm - wMm / 2, yMm - hMm / 2, k), P(xMm + wMm / 2, yMm + hMm / 2, k), cv::Scalar(grey),
                  thickness, cv::LINE_AA);
}

}  // namespace

cv::Mat DrawCard(const CardGeometry& g, double dpi)
{
    const double k = dpi / 25.4;
    // Rows come from the height and columns from the width. For example, a 100 mm wide page at 150
    // dpi gets lround(590.55) = 591 columns.
    cv::Mat page(static_cast<int>(std::lround(g.pageHeightMm * k)), static_cast<int>(std::lround(g.pageWidthMm * k)),
                 CV_8U, cv::Scalar(kPaper));
    for (const CornerMark& m : g.corners)
        Square(page, m.xMm, m.yMm, m.sizeMm, m.sizeMm, k, 15, cv::FILLED);
    // Outlines are 0.3 mm, but never under one pixel. At 150 dpi that is lround(1.77) = 2 px.
    const int line = std::max(1, static_cast<int>(std::lround(0.3 * k)));
    for (const CellBox& c : g.cells) {
        if (CardCell{c.row, c.position} == kCardTypeCell)
            Square(page, c.xMm, c.yMm, c.wMm, c.hMm, k, 15, cv::FILLED);
        else
            Square(page, c.xMm, c.yMm, c.wMm, c.hMm, k, 40, line);
        // Label clutter of rows: a short dark bar left of the row's last digit box.
        if (c.position == kDigitPositions)
            Square(page, c.xMm - 20, c.yMm, 8, 2, k, 60, cv::FILLED);
    }
    return page;
}

void Mark(cv::Mat& page, const CardGeometry& g, double dpi, int row, int position, double darkness, Stroke stroke,
          std::mt19937& random)
{
    const CellBox* c = g.Find(row, position);
    if (!c || darkness <= 0)
        return;
    const double k = dpi / 25.4;
    // Maps darkness linearly from kPaper to 25. Darkness 1 gives 25; 0.5 gives lround(135.5) =
    // 136.
    const int grey = static_cast<int>(std::lround(kPaper - darkness * (kPaper - 25)));
    std::uniform_real_distribution<double> jitter(-0.25, 0.25);
    // The centre is shifted up to 0.25 mm each way. These two draws happen before any
    // stroke-specific ones.
    const double x = c->xMm + jitter(random), y = c->yMm + jitter(random);
    const double w = c->wMm, h = c->hMm;
    switch (stroke) {
    case Stroke::kFilled:
        // Ellipse radii of 0.46w by 0.44h, plus a rectangle of 0.8 by 0.75 of the box, nearly fill
        // it.
        cv::ellipse(page, P(x, y, k), cv::Size(static_cast<int>(w * 0.46 * k), static_cast<int>(h * 0.44 * k)), 0, 0,
                    360, cv::Scalar(grey), cv::FILLED, cv::LINE_AA);
        Square(page, x, y, w * 0.8, h * 0.75, k, grey, cv::FILLED);
        break;
    case Stroke::kOverflow:
        // Radii above half the box (0.62w, 0.65h) make the mark spill over the outline.
        cv::ellipse(page, P(x, y, k), cv::Size(static_cast<int>(w * 0.62 * k), static_cast<int>(h * 0.65 * k)), 0, 0,
                    360, cv::Scalar(grey), cv::FILLED, cv::LINE_AA);
        break;
    case Stroke::kSmall:
        cv::ellipse(page, P(x, y, k), cv::Size(static_cast<int>(w * 0.36 * k), static_cast<int>(h * 0.36 * k)), 0, 0,
                    360, cv::Scalar(grey), cv::FILLED, cv::LINE_AA);
        break;
    case Stroke::kScribble: {
        const int pen = std::max(1, static_cast<int>(std::lround(0.7 * k)));
        for (int i = 0; i < 6; ++i) {
            // Draws six lines, starting 0.4h above centre and stepping 0.16h, each falling 0.1h
            // across 0.84w. The pen is 0.7 mm: 8 px at 300 dpi.
            const double y0 = y - h * 0.4 + i * h * 0.16;
            cv::line(page, P(x - w * 0.42, y0, k), P(x + w * 0.42, y0 + h * 0.1, k), cv::Scalar(grey), pen, cv::LINE_AA);
        }
        break;
    }
    case Stroke::kCross: {
        const int pen = std::max(1, static_cast<int>(std::lround(0.5 * k)));
        // The two diagonals run out to 0.45 of the box from centre.
        cv::line(page, P(x - w * 0.45, y - h * 0.45, k), P(x + w * 0.45, y + h * 0.45, k), cv::Scalar(grey), pen, cv::LINE_AA);
        cv::line(page, P(x - w * 0.45, y + h * 0.45, k), P(x + w * 0.45, y - h * 0.45, k), cv::Scalar(grey), pen, cv::LINE_AA);
        break;
    }
    }
}

void Erasure(cv::Mat& page, const CardGeometry& g, double dpi, int row, int position, double darkness,
             std::mt19937& random)
{
    const CellBox* c = g.Find(row, position);
    if (!c)
        return;
    const double k = dpi / 25.4;
    // The mask has the page's size. Five ellipses are jittered up to 0.4 mm across and 0.2 mm
    // down.
    cv::Mat smudge(page.size(), CV_8U, cv::Scalar(0));
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    for (int i = 0; i < 5; ++i)
        cv::ellipse(smudge, P(c->xMm + jitter(random), c->yMm + jitter(random) * 0.5, k),
                    cv::Size(static_cast<int>(c->wMm * 0.4 * k), static_cast<int>(c->hMm * 0.35 * k)), 0, 0, 360,
                    cv::Scalar(255), cv::FILLED);
    // Only a region twice the box's width and height, centred on it, is visited.
    const cv::Rect area(P(c->xMm - c->wMm, c->yMm - c->hMm, k), P(c->xMm + c->wMm, c->yMm + c->hMm, k));
    cv::Mat roi = page(area);
    cv::Mat shade = smudge(area);
    for (int y = 0; y < roi.rows; ++y)
        for (int x = 0; x < roi.cols; ++x)
            if (shade.at<std::uint8_t>(y, x))
                roi.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(
                    std::min<int>(roi.at<std::uint8_t>(y, x), static_cast<int>(kPaper - darkness * (kPaper - 25))));
}

void RemoveCorner(cv::Mat& page, const CardGeometry& g, double dpi, int corner)
{
    const CornerMark& m = g.corners[static_cast<std::size_t>(corner)];
    // Paints paper over a square 1 mm larger than the mark, so anti-aliased edges go too. corner
    // indexes g.corners directly.
    Square(page, m.xMm, m.yMm, m.sizeMm + 1, m.sizeMm + 1, dpi / 25.4, kPaper, cv::FILLED);
}

cv::Mat Scan(const cv::Mat& page, double dpi, const Scanning& how, std::mt19937& random)
{
    const double k = dpi / 25.4;
    cv::Mat out;
    const int margin = static_cast<int>(std::lround(how.marginMm * k));
    // The default 6 mm margin at 300 dpi is lround(70.87) = 71 px on each side.
    cv::copyMakeBorder(page, out, margin, margin, margin, margin, cv::BORDER_CONSTANT, cv::Scalar(kPaper));
    if (how.perspective > 0) {
        // The range is based on the unpadded page's width. Perspective 0.006 on 2480 columns moves
        // each corner up to ±14.88 px in x and in y independently.
        std::uniform_real_distribution<double> shift(-how.perspective * page.cols, how.perspective * page.cols);
        const float w = static_cast<float>(out.cols), h = static_cast<float>(out.rows);
        const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        cv::Point2f to[4];
        for (int i = 0; i < 4; ++i)
            to[i] = from[i] + cv::Point2f(static_cast<float>(shift(random)), static_cast<float>(shift(random)));
        cv::warpPerspective(out, out, cv::getPerspectiveTransform(from, to), out.size(), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar(kPaper));
    }
    if (how.skewDegrees != 0) {
        const cv::Point2f centre(out.cols / 2.0f, out.rows / 2.0f);
        // OpenCV turns counterclockwise for positive angles, so the angle is negated for a
        // clockwise skew.
        cv::Mat turn = cv::getRotationMatrix2D(centre, -how.skewDegrees, 1.0);
        const double a = std::abs(how.skewDegrees) * CV_PI / 180;
        // The canvas grows to the turned page's bounding box. The added translation moves the
        // centre to the new centre, so no corner is cut off.
        const cv::Size size(static_cast<int>(out.cols * std::cos(a) + out.rows * std::sin(a)),
                            static_cast<int>(out.cols * std::sin(a) + out.rows * std::cos(a)));
        turn.at<double>(0, 2) += (size.width - out.cols) / 2.0;
        turn.at<double>(1, 2) += (size.height - out.rows) / 2.0;
        cv::warpAffine(out, out, turn, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(kPaper));
    }
    static const cv::RotateFlags turns[] = {cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_COUNTERCLOCKWISE};
    // Normalises negative counts: -1 becomes 3, which is ROTATE_90_COUNTERCLOCKWISE (three
    // clockwise quarters).
    const int q = ((how.quarterTurns % 4) + 4) % 4;
    if (q > 0)
        cv::rotate(out, out, turns[q - 1]);
    if (how.blur > 0)
        cv::GaussianBlur(out, out, cv::Size(), how.blur);
    if (how.noise > 0) {
        // Signed 16-bit values let sums fall below 0 or above 255. convertTo then saturates them
        // back into 0..255.
        cv::Mat noise(out.size(), CV_16S);
        cv::randn(noise, 0, how.noise);
        cv::Mat wide;
        out.convertTo(wide, CV_16S);
        wide += noise;
        wide.convertTo(out, CV_8U);
    }
    if (how.jpegQuality > 0) {
        std::vector<std::uint8_t> bytes;
        cv::imencode(".jpg", out, bytes, {cv::IMWRITE_JPEG_QUALITY, how.jpegQuality});
        // Encoding and decoding in memory leaves JPEG artefacts in the pixels. The result is read
        // back as grey.
        out = cv::imdecode(bytes, cv::IMREAD_GRAYSCALE);
    }
    return out;
}

bool BreakOffAfterLastPage(std::string& tiff)
{
    // Reads little-endian values. u32 joins two u16 reads, low half first.
    const auto u16 = [&](std::size_t at) {
        return unsigned(std::uint8_t(tiff[at])) | unsigned(std::uint8_t(tiff[at + 1])) << 8;
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    // Needs at least the 8-byte header and the little-endian magic. Anything else, such as a
    // big-endian "MM" file, returns false.
    if (tiff.size() < 8 || tiff.compare(0, 4, std::string("II*\0", 4)) != 0)
        return false;
    std::size_t ifd = u32(4);
    // The cap of 1000 pages stops the walk on a chain that loops back on itself.
    for (int page = 0; page < 1000 && ifd + 2 <= tiff.size(); ++page) {
        // An IFD is a 2-byte entry count, 12-byte entries, then a 4-byte next offset. For example,
        // a count of 10 at offset 8 puts the next offset at 130.
        const std::size_t next = ifd + 2 + 12 * std::size_t(u16(ifd));
        if (next + 4 > tiff.size())
            return false;
        if (u32(next) == 0) {
            // Writes a little-endian offset 4096 bytes past the end of the file.
            const auto past = static_cast<std::uint32_t>(tiff.size() + 4096);
            for (std::size_t i = 0; i < 4; ++i)
                tiff[next + i] = static_cast<char>(past >> (8 * i));
            return true;
        }
        ifd = u32(next);
    }
    return false;
}

std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> png;
    // A real 1×1 PNG supplies the signature and IHDR. The width and height sit big-endian at bytes
    // 16 and 20, after the 8-byte signature and the chunk's length and type.
    cv::imencode(".png", cv::Mat(1, 1, CV_8U, cv::Scalar(255)), png);
    for (std::size_t i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    std::uint32_t crc = 0xFFFFFFFF;  // over "IHDR" and its 13 bytes
    // This is the PNG chunk CRC-32 (reflected, bit by bit) over bytes 12..28. The result is stored
    // big-endian at byte 29.
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= png[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFF;
    for (std::size_t i = 0; i < 4; ++i)
        png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return std::string(png.begin(), png.end());
}

}  // namespace sheetrun::scan::testpages
