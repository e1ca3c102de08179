#pragma once
// A folder of scanned pages as a card source: the files in file-name order
// (hidden files and folders left out), each page one card. PNG, JPEG, TIFF
// (every page of a multi-page TIFF, one at a time) and BMP, told by their
// first bytes (image_format.h) and decoded by image_decoder.h; PDF pages are
// rendered one at a time with poppler's pdftoppm at kScanDpi (page_reader.h).
//
// A page that is not read as a card (not an image, a damaged file or page,
// a page too large or too small, no corner marks, not this card, nothing
// marked) is refused: listed with its file, page and reason, nothing is
// written for it and the stack goes on. A file whose chain of pages breaks
// off refuses the page it cannot reach. Whatever poppler says about a PDF
// (its warnings included) refuses the file or the page it concerns, and
// never reaches standard error. The end of the folder is the end of the
// stack.
#include "card_geometry.h"
#include "image_format.h"
#include "sheetrun/card_source.h"
#include "sheetrun/messages.h"

#include <opencv2/core.hpp>

#include <string>
#include <utility>
#include <vector>

namespace sheetrun::scan {

class ImageFolderSource : public CardSource {
public:
    ImageFolderSource(std::string folder, std::string geometryPath);
    ~ImageFolderSource() override;

    bool Open(ReadingUi& ui) override;
    Feed Next(int cardCount, SourcedCard& card, RunEnd& end, ReadingUi& ui) override;
    void Stop(bool returnHopper) override;

    bool PagesStandAlone() const override { return true; }

private:
    // Opens files_[file_]: its format and pages. false: skipped for reason.
    bool OpenFile(std::string& reason);
    // Page page_ of files_[file_] as grey; false: refused for reason.
    bool Decode(const std::string& path, int page, cv::Mat& image, std::string& reason);
    // A scratch folder for poppler's output; false when none can be made.
    bool ScratchFolder();

    std::string folder_;
    std::string geometryPath_;
    CardGeometry geometry_;
    std::vector<std::string> files_;
    std::size_t file_ = 0;
    int page_ = 0;
    int pages_ = -1;  // of files_[file_], the unreachable one included; -1 not yet opened
    bool brokenOff_ = false;  // the last of pages_ cannot be reached
    bool pdf_ = false;
    ScanImageFormat format_ = ScanImageFormat::kPng;
    std::vector<std::pair<double, double>> pdfPagesPt_;  // a PDF's page sizes in points
    std::string scratch_;
};

// Reasons a page is skipped (UTF-8), from the message catalogue.
namespace reasons = sheetrun::messages::reasons;

}  // namespace sheetrun::scan
