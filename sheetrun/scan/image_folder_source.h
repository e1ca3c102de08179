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
//
// Pages are read ahead: from Open on, a worker thread opens, decodes (PDF
// pages rendered one at a time as they come) and reads the pages in order
// into a queue of at most kReadAhead pages, while the run writes the card in
// hand and varenta scores it. Next takes the pages in page order; what the
// worker met (a page refused for its reason, or an exception) comes out of
// Next exactly as if the page had been read there, so messages, outcomes
// and the card count are the same as without reading ahead. Cards are still
// handed over one at a time. Stop (or the end of the source) ends the
// worker; a page read ahead but never taken is simply dropped.
#include "card_geometry.h"
#include "image_format.h"
#include "sheetrun/card_source.h"
#include "sheetrun/messages.h"

#include <opencv2/core.hpp>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sheetrun::scan {

class ImageFolderSource : public CardSource {
public:
    // Pages read ahead of the one in hand: enough to keep the worker busy
    // while varenta runs, few enough to hold two registered pages at most.
    static constexpr std::size_t kReadAhead = 2;

    ImageFolderSource(std::string folder, std::string geometryPath);
    ~ImageFolderSource() override;

    bool Open(ReadingUi& ui) override;
    Feed Next(int cardCount, SourcedCard& card, RunEnd& end, ReadingUi& ui) override;
    void Stop(bool returnHopper) override;

    bool PagesStandAlone() const override { return true; }
    // Pages read and waiting for Next, at most kReadAhead; the worker
    // begins a page only when there is room for it.
    std::size_t PagesReadAhead() const;

private:
    // A page as the worker left it: a card, a page refused for its reason,
    // an exception to go on from Next, or the end of the folder.
    struct AheadPage {
        enum class Kind { kCard, kRefused, kFailed, kEnd } kind = Kind::kEnd;
        SourcedCard card;  // origin set for every kind but kEnd
        std::string reason;
        std::exception_ptr failure;
    };
    // The worker: every page of files_ in order into ahead_.
    void ReadAhead();
    // The next page of files_ (file_, page_, pages_ advance).
    AheadPage ReadNext();
    void StopWorker();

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
    // From Open to Stop the members above are the worker's alone.
    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<AheadPage> ahead_;  // guarded by mutex_
    bool stopping_ = false;       // guarded by mutex_
};

// Reasons a page is skipped (UTF-8), from the message catalogue.
namespace reasons = sheetrun::messages::reasons;

}  // namespace sheetrun::scan
