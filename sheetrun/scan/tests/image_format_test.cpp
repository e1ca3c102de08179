// Which files of a scan folder are handed to the image decoders: only those
// that begin like a PNG, JPEG, TIFF or BMP file, whatever their names say;
// and what the decoders make of them: each format read as OpenCV reads it,
// a damaged or oversized page refused with its fault.
#include "common/atomic_file.h"
#include "common/text_file.h"
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "sheetrun/reading_run.h"
#include "sheetrun/scan/card_geometry.h"
#include "sheetrun/scan/image_folder_source.h"
#include "sheetrun/scan/image_decoder.h"
#include "sheetrun/scan/image_format.h"
#include "sheetrun/scan/page_reader.h"
#include "sheetrun/scan/test_pages.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <random>
#include <tiffio.h>

namespace sheetrun::scan {
namespace {

using namespace std::string_literals;

// Each row pairs leading bytes with the format ScanImageFormatOf must report, or nullopt when the
// file must not reach a decoder. The s suffix keeps the embedded zero bytes, which a plain char
// pointer would cut off at the first one.
TEST(ScanImageFormat, IsToldByTheFirstBytes)
{
    const struct {
        const char* name;
        std::string bytes;
        std::optional<ScanImageFormat> format;
    } cases[] = {
        {"PNG", "\x89PNG\r\n\x1a\n\0\0"s, ScanImageFormat::kPng},
        {"JPEG", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, ScanImageFormat::kJpeg},
        {"TIFF, little-endian", "II*\0\x08\0\0\0"s, ScanImageFormat::kTiff},
        {"TIFF, big-endian", "MM\0*\0\0\0\x08"s, ScanImageFormat::kTiff},
        {"BigTIFF", "II+\0\x08\0\0\0"s, ScanImageFormat::kTiff},
        {"BMP", "BM\x36\0\0\0"s, ScanImageFormat::kBmp},
        {"PNG cut inside its signature", "\x89PNG\r\n"s, std::nullopt},
        {"empty", "", std::nullopt},
        {"text", "not a scan\n", std::nullopt},
        {"PDF (rendered by pdftoppm, not decoded here)", "%PDF-1.4\n", std::nullopt},
        {"portable graymap, which OpenCV reads too", "P5\n4 4\n255\n", std::nullopt},
        {"JPEG 2000", "\0\0\0\x0CjP  \r\n\x87\n"s, std::nullopt},
        // Found by fuzzing: two bytes, then a JPEG that a DICOM decoder
        // claims (by "DICM" at byte 128) and asks 3 GB for.
        {"JPEG behind two bytes", "v/\xFF\xD8\xFF\xE0\0\x10JFIF"s, std::nullopt},
    };
    // The case name goes into the failure message, so a failing row is named without a trace
    // scope.
    for (const auto& c : cases)
        EXPECT_EQ(ScanImageFormatOf(c.bytes), c.format) << c.name;
}

// A ReadingUi that keeps only the card-failure texts, in the order they arrive, for the tests to
// compare. Its other overrides do nothing, and RunVarenta reports 0.
struct ListingUi : ReadingUi {
    std::vector<std::string> listed;  // UTF-8
    void ShowMessage(const std::string&) override {}
    void ShowCardImage(const std::vector<std::string>&) override {}
    int RunVarenta() override { return 0; }
    // Failure texts are converted from Shift JIS so that they can be compared with the UTF-8
    // literals in the tests.
    void ListCardFailure(const std::string& text) override { listed.push_back(sjis::ToUtf8(text)); }
    void Delay(int) override {}
};

// Four files are written, named a to d. Only a.png is a real scan. Each of the others must be
// skipped and listed with the not-an-image reason, including d.png, whose name says PNG.
TEST(ScanImageFormat, OnlyScanFormatsOfAFolderReachTheDecoders)
{
    testsupport::TempDir dir;
    const CardGeometry g = LoadGeometry(SCAN_CARD_JSON);
    // A fixed seed makes the mark strokes and the scan noise the same on every run.
    std::mt19937 random(1);
    cv::Mat page = testpages::DrawCard(g, 200);
    // One firm mark at row 1, position 1 gives the reader something to find. Without it, a.png
    // would be listed for having no marks, and the count of three listed lines would fail.
    testpages::Mark(page, g, 200, 1, 1, 0.8, testpages::Stroke::kFilled, random);
    ASSERT_TRUE(cv::imwrite(dir / "a.png", testpages::Scan(page, 200, {}, random)));
    // A graymap OpenCV would decode; a DICOM file; text named like a scan.
    ASSERT_TRUE(cv::imwrite(dir / "b.pgm", cv::Mat(40, 40, CV_8U, cv::Scalar(128))));
    // Its first bytes are zeros, so it matches none of the four formats the scan folder accepts.
    common::WriteFileAtomically(dir / "c.dcm", std::string(128, '\0') + "DICM" + std::string(64, '\x01'));
    common::WriteFileAtomically(dir / "d.png", "not a scan\n");

    ImageFolderSource source(dir.path(), SCAN_CARD_JSON);
    ListingUi ui;
    // Open must succeed before Next is called.
    ASSERT_TRUE(source.Open(ui));
    std::vector<std::string> fed;
    RunEnd end{};
    // Five calls are enough for the four files plus the call that reports the end. The limit also
    // stops the loop if the source never ends.
    for (int count = 1; count <= 5; ++count) {
        SourcedCard card;
        const CardSource::Feed feed = source.Next(count, card, end, ui);
        // kEnded stops the loop. Every other feed is recorded with its file name: kCard as card,
        // and any other value as skipped.
        if (feed == CardSource::Feed::kEnded)
            break;
        fed.push_back(card.origin + (feed == CardSource::Feed::kCard ? " card" : " skipped"));
    }
    // The expected list puts the files in their names' order, a to d.
    EXPECT_EQ(fed, (std::vector<std::string>{"a.png card", "b.pgm skipped", "c.dcm skipped", "d.png skipped"}));
    // There is one listed failure for each skipped file, and each line must contain the
    // not-an-image reason.
    ASSERT_EQ(ui.listed.size(), 3u);
    for (const std::string& line : ui.listed)
        EXPECT_NE(line.find(reasons::kNotAnImage), std::string::npos) << line;
}

// A PDF of the given pages, each its media box ("0 0 595 842") and its
// content stream, with a correct cross-reference table.
std::string Pdf(const std::vector<std::pair<std::string, std::string>>& pages)
{
    std::string pdf = "%PDF-1.4\n";
    // offsets[i] is the byte position of object i + 1, which the cross-reference table needs.
    std::vector<std::size_t> offsets;
    // Objects are numbered by the order of these calls: the catalog is 1, the page tree 2, and
    // page i is 3 + 2i with its content stream at 4 + 2i. The calls below must keep that order for
    // the references to hold.
    const auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    std::string kids;
    // Kids refers to pages before they are written. For two pages the list is "3 0 R 5 0 R ".
    for (std::size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        object("<< /Type /Page /Parent 2 0 R /MediaBox [" + pages[i].first + "] /Contents " +
               std::to_string(4 + 2 * i) + " 0 R >>");
        // /Length counts only the content bytes, not the newline that comes before endstream.
        object("<< /Length " + std::to_string(pages[i].second.size()) + " >>\nstream\n" + pages[i].second +
               "\nendstream");
    }
    // The table's start is kept so that startxref at the end can point to it.
    const std::size_t xref = pdf.size();
    // The count includes the free object 0. Two pages make six objects, so the count is 7.
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t at : offsets) {
        char line[24];
        // Each entry is exactly 20 bytes: a ten-digit offset, a space, a five-digit generation, a
        // space, "n", a space and a newline. The 24-byte buffer holds that plus the terminating
        // zero.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
        pdf += line;
    }
    // /Size again counts object 0, and /Root names the catalog, object 1.
    return pdf + "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
}

// Each PDF page is fed as a card of its own. Card numbers run on across files: two pages in one
// PDF take two numbers. Every fault comes back as a listed reason, and nothing may reach standard
// error.
TEST(ScanImageFormat, PdfPagesAreRenderedOneByOneAndPopplersComplaintsRefuseThem)
{
    testsupport::TempDir dir;
    const std::string blank = "0 0 m";  // a path begun, nothing drawn
    const std::string good = Pdf({{"0 0 595 842", blank}, {"0 0 595 842", blank}});
    // Cut in half, the file has no cross-reference table or trailer left. It is refused as a whole
    // as damaged, and its listed line has no page number.
    common::WriteFileAtomically(dir / "a-cut.pdf", good.substr(0, good.size() / 2));
    // A media box 60000 points square must be refused as too large rather than rendered.
    common::WriteFileAtomically(dir / "b-huge.pdf", Pdf({{"0 0 60000 60000", blank}}));
    // Only the second page's content is broken. The first page still renders and is read as a page
    // without corner marks.
    common::WriteFileAtomically(dir / "c-two.pdf", Pdf({{"0 0 595 842", blank}, {"0 0 595 842", "1 0 0 RG nonsense S"}}));
    common::WriteFileAtomically(dir / "d-good.pdf", good);

    ImageFolderSource source(dir.path(), SCAN_CARD_JSON);
    ListingUi ui;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(source.Open(ui));
    RunEnd end{};
    // Ten calls leave room for the six cards expected plus the end.
    for (int count = 1; count <= 10; ++count) {
        SourcedCard card;
        if (source.Next(count, card, end, ui) == CardSource::Feed::kEnded)
            break;
    }
    // The source is stopped while standard error is still captured, so anything written while it
    // stops is checked too.
    source.Stop(true);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // Pages that render but are blank are listed for missing corner marks.
    const std::string noMarks = std::string("：") + reasons::kNoCornerMarks;
    EXPECT_EQ(ui.listed, (std::vector<std::string>{
                             std::string("1枚目（a-cut.pdf）：") + reasons::kDamaged,
                             std::string("2枚目（b-huge.pdf）：") + reasons::kTooLarge,
                             "3枚目（c-two.pdf（1ページ目））" + noMarks,
                             std::string("4枚目（c-two.pdf（2ページ目））：") + reasons::kDamaged,
                             "5枚目（d-good.pdf（1ページ目））" + noMarks,
                             "6枚目（d-good.pdf（2ページ目））" + noMarks,
                         }));
}

// A grey test picture: gradients, a grid of dark lines and noise.
cv::Mat Picture(int width, int height)
{
    // Dark lines of level 20 run every 97 columns (3 wide) and every 61 rows (2 high). Elsewhere
    // the level rises from 60 at the top left to at most 60 + 149 + 39 = 248.
    cv::Mat grey(height, width, CV_8U);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grey.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(
                (x % 97 < 3 || y % 61 < 2) ? 20 : 60 + (x * 150 / width + y * 40 / height));
    cv::Mat noise(grey.size(), CV_8U);
    // The upper bound is exclusive, so the noise runs from 0 to 11. Added to the picture, it
    // saturates at 255 near the brightest corner.
    cv::randu(noise, 0, 12);
    return grey + noise;
}

// Nearly grey colour: each channel a little off the grey.
cv::Mat Colour(const cv::Mat& grey)
{
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    // Blue gains 6, red 3, and green stays the grey, so each channel differs a little. Sums above
    // 255 saturate.
    colour += cv::Scalar(6, 0, 3);
    return colour;
}

// colour (BGR, 8 bits) as a tiled TIFF with its red, green and blue in
// planes of their own: a layout read through libtiff's RGBA interface.
void WriteTiledPlanarTiff(const std::string& path, const cv::Mat& colour)
{
    // A failed ASSERT here returns only from this helper. The calling test goes on and fails
    // later, when the file is read.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, colour.cols);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, colour.rows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // Each channel is stored in its own set of tiles, which is why the loop below writes plane by
    // plane.
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE);
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 256);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 256);
    // One buffer is reused for every tile. It is cleared each time so that the parts of edge tiles
    // beyond the image are zero.
    std::vector<std::uint8_t> tile(256 * 256);
    for (int plane = 0; plane < 3; ++plane)
        for (int y0 = 0; y0 < colour.rows; y0 += 256)
            for (int x0 = 0; x0 < colour.cols; x0 += 256) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = y0; y < std::min(y0 + 256, colour.rows); ++y)
                    for (int x = x0; x < std::min(x0 + 256, colour.cols); ++x)
                        tile[static_cast<std::size_t>((y - y0) * 256 + x - x0)] = colour.at<cv::Vec3b>(y, x)[2 - plane];
                // TIFFWriteTile returns -1 on error. The z coordinate is 0, and the last argument
                // picks the plane.
                ASSERT_GE(TIFFWriteTile(tif, tile.data(), static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0),
                                        0, static_cast<std::uint16_t>(plane)),
                          0);
            }
    TIFFClose(tif);
}

// Each case writes one page, counts and decodes it, and compares the result with OpenCV's grey
// reading. That reading is reduced by the same WorkingReduction factor, and every pixel must lie
// within the case's tolerance.
TEST(ScanImageDecoder, DecodesEachScanFormatAsOpenCVReadsIt)
{
    testsupport::TempDir dir;
    // large is twice the size of page each way. The cases named "reduced by 2" use it.
    const cv::Mat page = Picture(1240, 1754), large = Picture(2480, 3508);
    cv::Mat wide;
    // Scaling by 257 maps 0..255 exactly onto 0..65535, since 255 × 257 = 65535.
    page.convertTo(wide, CV_16U, 257);
    cv::Mat withAlpha;
    cv::cvtColor(Colour(page), withAlpha, cv::COLOR_BGR2BGRA);
    const struct {
        const char* name;
        const char* file;
        cv::Mat image;
        std::vector<int> parameters{};
        ScanImageFormat format;
        int tolerance = 1;
        // Written by libtiff, and compared with OpenCV's grey of the image.
        bool tiledPlanes = false;
    } cases[] = {
        {"PNG, grey", "grey.png", page, {}, ScanImageFormat::kPng},
        {"PNG, grey, reduced by 2 while decoded", "large.png", large, {}, ScanImageFormat::kPng},
        {"PNG, colour", "colour.png", Colour(page), {}, ScanImageFormat::kPng, 3},
        {"PNG, colour with alpha", "alpha.png", withAlpha, {}, ScanImageFormat::kPng, 3},
        {"PNG, 16 bits", "wide.png", wide, {}, ScanImageFormat::kPng},
        {"JPEG, grey", "grey.jpg", page, {cv::IMWRITE_JPEG_QUALITY, 90}, ScanImageFormat::kJpeg},
        {"JPEG, colour, reduced by 2", "colour.jpg", Colour(large), {cv::IMWRITE_JPEG_QUALITY, 90},
         ScanImageFormat::kJpeg},
        {"TIFF, grey", "grey.tif", page, {}, ScanImageFormat::kTiff},
        {"TIFF, colour, reduced by 2", "colour.tif", Colour(large), {}, ScanImageFormat::kTiff, 2},
        {"TIFF, 16 bits", "wide.tif", wide, {}, ScanImageFormat::kTiff},
        {"TIFF, colour in tiles and planes, reduced by 2", "tiles.tif", Colour(large), {}, ScanImageFormat::kTiff, 2,
         true},
        {"BMP, grey", "grey.bmp", page, {}, ScanImageFormat::kBmp},
        {"BMP, colour", "colour.bmp", Colour(page), {}, ScanImageFormat::kBmp, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.file;
        if (c.tiledPlanes)
            WriteTiledPlanarTiff(path, c.image);
        else
            ASSERT_TRUE(cv::imwrite(path, c.image, c.parameters));
        int pages = 0;
        // It starts true so that a CountPages that never sets it fails the check below.
        bool brokenOff = true;
        ASSERT_EQ(CountPages(path, c.format, pages, brokenOff), PageFault::kNone);
        EXPECT_EQ(pages, 1);
        EXPECT_FALSE(brokenOff);
        cv::Mat decoded;
        ASSERT_EQ(DecodePage(path, c.format, 0, decoded), PageFault::kNone);
        cv::Mat expected;
        // OpenCV's reading is not used for the libtiff file. The expected grey comes from the
        // source colour instead.
        if (c.tiledPlanes)
            cv::cvtColor(c.image, expected, cv::COLOR_BGR2GRAY);
        else
            expected = cv::imread(path, cv::IMREAD_GRAYSCALE);
        // The reference is reduced the way the decoder reduces. The case names expect a factor of
        // 2 for 2480 × 3508 and none for 1240 × 1754. INTER_AREA averages each block.
        const int factor = WorkingReduction(expected.cols, expected.rows);
        cv::resize(expected, expected, cv::Size(expected.cols / factor, expected.rows / factor), 0, 0, cv::INTER_AREA);
        ASSERT_EQ(decoded.size(), expected.size());
        ASSERT_EQ(decoded.type(), CV_8U);
        // NORM_INF is the largest absolute difference of any single pixel.
        EXPECT_LE(cv::norm(decoded, expected, cv::NORM_INF), c.tolerance);
    }
}

// Pages are damaged in known ways. CountPages must succeed on each one and report the page count
// and the broken-off flag. DecodePage of the chosen page returns the fault and leaves the image
// empty exactly when there is a fault.
TEST(ScanImageDecoder, RefusesDamagedAndOversizedPagesWithTheirFault)
{
    testsupport::TempDir dir;
    const cv::Mat page = Picture(1240, 1754);
    const auto encoded = [&](const char* extension, const cv::Mat& image) {
        std::vector<std::uint8_t> bytes;
        cv::imencode(extension, image, bytes);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string png = encoded(".png", page), jpeg = encoded(".jpg", page), bmp = encoded(".bmp", page);
    // Two pages are written to one TIFF and read back as bytes, so that copies can be cut or
    // broken.
    ASSERT_TRUE(cv::imwritemulti(dir / "two.tif", std::vector<cv::Mat>{page, page}));
    const std::string tiff = common::ReadFile(dir / "two.tif");
    std::string brokenTiff = tiff;
    // The page is broken off in place. The cases expect it still to count 2 pages and to set the
    // flag.
    ASSERT_TRUE(testpages::BreakOffAfterLastPage(brokenTiff));
    std::string crc = png;
    crc[png.size() / 2] ^= 0x55;  // inside the picture's data
    std::string hugeBmp = bmp;
    hugeBmp[18] = '\x00', hugeBmp[19] = '\x40', hugeBmp[20] = hugeBmp[21] = '\0';  // 16384 wide

    const struct {
        const char* name;
        std::string bytes;
        ScanImageFormat format;
        int pages;
        bool brokenOff;
        // This is the zero-based page index. Index 2 in the broken TIFF is the page its chain
        // announces beyond the two it counts.
        int page;
        PageFault fault;
    } cases[] = {
        {"PNG cut short", png.substr(0, png.size() / 2), ScanImageFormat::kPng, 1, false, 0, PageFault::kDamaged},
        {"PNG with a checksum error", crc, ScanImageFormat::kPng, 1, false, 0, PageFault::kDamaged},
        {"JPEG cut short (a premature end)", jpeg.substr(0, jpeg.size() * 2 / 3), ScanImageFormat::kJpeg, 1, false,
         0, PageFault::kDamaged},
        {"TIFF of two pages", tiff, ScanImageFormat::kTiff, 2, false, 1, PageFault::kNone},
        {"TIFF whose chain breaks off: its page is read", brokenTiff, ScanImageFormat::kTiff, 2, true, 1,
         PageFault::kNone},
        {"TIFF whose chain breaks off: the page it announces", brokenTiff, ScanImageFormat::kTiff, 2, true, 2,
         PageFault::kBrokenOff},
        {"TIFF cut inside its second page", tiff.substr(0, tiff.size() * 3 / 4), ScanImageFormat::kTiff, 1, true, 1,
         PageFault::kBrokenOff},
        {"PNG of 32000 x 32000 pixels", testpages::PngHeaderOnly(32000, 32000), ScanImageFormat::kPng, 1, false, 0,
         PageFault::kTooLarge},
        {"PNG of 12001 x 100 pixels", testpages::PngHeaderOnly(12001, 100), ScanImageFormat::kPng, 1, false, 0,
         PageFault::kTooLarge},
        {"BMP of 16384 pixels across", hugeBmp, ScanImageFormat::kBmp, 1, false, 0, PageFault::kTooLarge},
        {"BMP cut short", bmp.substr(0, bmp.size() / 2), ScanImageFormat::kBmp, 1, false, 0, PageFault::kDamaged},
    };
    // Whatever the decoders make of these, none of it reaches standard error.
    ::testing::internal::CaptureStderr();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        common::WriteFileAtomically(dir / "page", c.bytes);
        int pages = 0;
        // It starts false here, so a true result must come from CountPages.
        bool brokenOff = false;
        ASSERT_EQ(CountPages(dir / "page", c.format, pages, brokenOff), PageFault::kNone);
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(brokenOff, c.brokenOff);
        cv::Mat grey;
        EXPECT_EQ(DecodePage(dir / "page", c.format, c.page, grey), c.fault);
        // A failed decode must leave the output image empty, and a successful one must fill it.
        EXPECT_EQ(grey.empty(), c.fault != PageFault::kNone);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The limit is 12000 pixels on each side, inclusive: 12000 × 12000 passes, and 12001 on either
    // side fails whatever the other side is.
    EXPECT_FALSE(TooLargeForAPage(12000, 12000));
    EXPECT_TRUE(TooLargeForAPage(12001, 1));
    EXPECT_TRUE(TooLargeForAPage(1, 12001));
}

}  // namespace
}  // namespace sheetrun::scan
