// Which files of a scan folder are handed to the image decoders: only those
// that begin like a PNG, JPEG, TIFF or BMP file, whatever their names say.
#include "common/atomic_file.h"
#include "common/sjis.h"
#include "common/testing/temp_dir.h"
#include "sheetrun/reading_run.h"
#include "sheetrun/scan/card_geometry.h"
#include "sheetrun/scan/image_folder_source.h"
#include "sheetrun/scan/image_format.h"
#include "sheetrun/scan/test_pages.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <random>

namespace sheetrun::scan {
namespace {

using namespace std::string_literals;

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
    for (const auto& c : cases)
        EXPECT_EQ(ScanImageFormatOf(c.bytes), c.format) << c.name;
}

struct ListingUi : ReadingUi {
    std::vector<std::string> listed;  // UTF-8
    void ShowMessage(const std::string&) override {}
    void ShowCardImage(const std::vector<std::string>&) override {}
    int RunVarenta() override { return 0; }
    void ListCardFailure(const std::string& text) override { listed.push_back(sjis::ToUtf8(text)); }
    void Delay(int) override {}
};

TEST(ScanImageFormat, OnlyScanFormatsOfAFolderReachTheDecoders)
{
    testsupport::TempDir dir;
    const CardGeometry g = LoadGeometry(SCAN_CARD_JSON);
    std::mt19937 random(1);
    cv::Mat page = testpages::DrawCard(g, 200);
    testpages::Mark(page, g, 200, 1, 1, 0.8, testpages::Stroke::kFilled, random);
    ASSERT_TRUE(cv::imwrite(dir / "a.png", testpages::Scan(page, 200, {}, random)));
    // A graymap OpenCV would decode; a DICOM file; text named like a scan.
    ASSERT_TRUE(cv::imwrite(dir / "b.pgm", cv::Mat(40, 40, CV_8U, cv::Scalar(128))));
    common::WriteFileAtomically(dir / "c.dcm", std::string(128, '\0') + "DICM" + std::string(64, '\x01'));
    common::WriteFileAtomically(dir / "d.png", "not a scan\n");

    ImageFolderSource source(dir.path(), SCAN_CARD_JSON);
    ListingUi ui;
    ASSERT_TRUE(source.Open(ui));
    std::vector<std::string> fed;
    RunEnd end{};
    for (int count = 1; count <= 5; ++count) {
        SourcedCard card;
        const CardSource::Feed feed = source.Next(count, card, end, ui);
        if (feed == CardSource::Feed::kEnded)
            break;
        fed.push_back(card.origin + (feed == CardSource::Feed::kCard ? " card" : " skipped"));
    }
    EXPECT_EQ(fed, (std::vector<std::string>{"a.png card", "b.pgm skipped", "c.dcm skipped", "d.png skipped"}));
    ASSERT_EQ(ui.listed.size(), 3u);
    for (const std::string& line : ui.listed)
        EXPECT_NE(line.find(reasons::kNotAnImage), std::string::npos) << line;
}

}  // namespace
}  // namespace sheetrun::scan
