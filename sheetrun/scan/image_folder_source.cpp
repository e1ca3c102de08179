/*
 * Feeds the pages of a folder of scans to a reading run, one card per page, reading ahead on a
 * worker thread. Open loads the card geometry, lists and sorts the folder's entries, and starts
 * ReadAhead, which calls ReadNext again and again. ReadNext opens each file with OpenFile, decodes
 * one page with Decode (pdfinfo and pdftoppm in a scratch folder for PDFs) and reads it with
 * ScannedCard. Cards, refusals, an exception or the end pass in order through the mutex-guarded
 * queue ahead_ to Next. Stop, also run by the destructor, joins the worker and deletes the scratch
 * folder.
 */
#include "image_folder_source.h"

#include "common/errors.h"
#include "common/sjis.h"
#include "image_decoder.h"
#include "image_format.h"
#include "page_reader.h"
#include "scanned_card.h"
#include "sheetrun/messages.h"
#include "sheetrun/reading_run.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so each tool runs with this process's environment.
extern char** environ;

namespace sheetrun::scan {

namespace fs = std::filesystem;

namespace {

// Judged by the name alone, unlike images, which are told by their first bytes; case is ignored,
// so "SCAN.PDF" counts.
bool IsPdf(const std::string& name)
{
    // A name shorter than ".pdf" cannot end in it, and this keeps the substr below in range.
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    // Each char goes through unsigned char, as tolower requires.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".pdf";
}

// Runs a poppler tool with its standard output to outPath and its standard
// error to errPath. Its exit status, or -1 when it could not be started or
// did not end by itself.
int RunTool(std::vector<std::string> args, const std::string& outPath, const std::string& errPath)
{
    // The pointers point into args, which is taken by value, so they stay valid until the child
    // has been spawned.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so a tool can never wait for input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Both files are truncated first, so text from an earlier call in the same scratch folder is
    // never read again.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // For example, a tool that cannot be found gives -1.
    if (spawned != 0)
        return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A tool killed by a signal gives -1, which callers treat like any nonzero exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The whole file as bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// kDamaged and kNone both fall through to the damaged reason, so callers use the reason only when
// the fault is not kNone.
const char* Reason(PageFault fault)
{
    switch (fault) {
    case PageFault::kUnreadable:
        return reasons::kUnreadable;
    case PageFault::kBrokenOff:
        return reasons::kBrokenOff;
    case PageFault::kTooLarge:
        return reasons::kTooLarge;
    case PageFault::kUnsupported:
        return reasons::kUnsupported;
    case PageFault::kDamaged:
    case PageFault::kNone:
        break;
    }
    return reasons::kDamaged;
}

// kRead has no reason and gives an empty string; ScannedCard asks only for the other outcomes.
const char* Reason(PageOutcome outcome)
{
    switch (outcome) {
    case PageOutcome::kTooSmall:
        return reasons::kTooSmall;
    case PageOutcome::kNoCornerMarks:
        return reasons::kNoCornerMarks;
    case PageOutcome::kNotThisCard:
        return reasons::kNotThisCard;
    case PageOutcome::kNoMarks:
        return reasons::kNoMarks;
    case PageOutcome::kRead:
        break;
    }
    return "";
}

}  // namespace

ImageFolderSource::ImageFolderSource(std::string folder, std::string geometryPath)
    : folder_(std::move(folder)), geometryPath_(std::move(geometryPath))
{
}

ImageFolderSource::~ImageFolderSource()
{
    // Joins the worker before the members it uses are destroyed.
    Stop(true);
}

bool ImageFolderSource::Open(ReadingUi& ui)
{
    // The geometry is loaded first, so a bad layout file is reported before the folder is listed.
    auto geometry = LoadGeometryFor(geometryPath_, ui);
    if (!geometry)
        return false;
    geometry_ = std::move(*geometry);
    std::error_code error;
    fs::directory_iterator it(folder_, error);
    if (error) {
        ui.ShowMessage(messages::ImageFolderNotOpened(common::ErrorReason(error.value()), folder_));
        return false;
    }
    files_.clear();
    // increment with an error code stops the listing at the first failure, keeping the entries
    // found so far.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || it->is_directory(error))
            continue;
        files_.push_back(it->path().string());
    }
    // The paths share the folder, so this orders by file name, byte by byte: "page10" comes before
    // "page2".
    std::sort(files_.begin(), files_.end());
    if (files_.empty()) {
        ui.ShowMessage(messages::NoImagesInFolder(folder_));
        return false;
    }
    // pages_ -1 tells ReadNext that files_[0] still has to be opened.
    file_ = 0;
    pages_ = -1;
    // The page work runs on one thread beside varenta; OpenCV's own pool of
    // threads would only compete with both.
    cv::setNumThreads(1);
    // Stops any earlier worker, then resets the stop flag and the queue before the new thread
    // starts.
    StopWorker();
    stopping_ = false;
    ahead_.clear();
    worker_ = std::thread([this] { ReadAhead(); });
    return true;
}

void ImageFolderSource::ReadAhead()
{
    for (;;) {
        {
            // A page is begun only when there is room for it.
            std::unique_lock<std::mutex> lock(mutex_);
            // Sleeps while the queue is full; Next wakes it after taking a page, StopWorker when
            // stopping.
            changed_.wait(lock, [this] { return stopping_ || ahead_.size() < kReadAhead; });
            if (stopping_)
                return;
        }
        AheadPage page;
        try {
            // Runs outside the lock, so Next can take pages while this one is decoded.
            page = ReadNext();
        } catch (...) {
            // Goes on from Next, at this page's turn.
            page = AheadPage{AheadPage::Kind::kFailed, {}, {}, std::current_exception()};
        }
        // The end and a failure are the last entries queued; the thread then returns, and Next
        // joins it.
        const bool last = page.kind == AheadPage::Kind::kEnd || page.kind == AheadPage::Kind::kFailed;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // A page finished after Stop is dropped.
            if (stopping_)
                return;
            ahead_.push_back(std::move(page));
        }
        changed_.notify_all();
        if (last)
            return;
    }
}

std::size_t ImageFolderSource::PagesReadAhead() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return ahead_.size();
}

void ImageFolderSource::StopWorker()
{
    if (!worker_.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
    // Pages still queued are dropped; with the worker joined, no lock is needed.
    ahead_.clear();
}

bool ImageFolderSource::ScratchFolder()
{
    // Made once and reused for every PDF until Stop removes it; mkdtemp fills in the XXXXXX in
    // place, so pattern becomes the created path.
    if (scratch_.empty()) {
        std::string pattern = (fs::temp_directory_path() / "sheetrun-pdf-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            scratch_ = pattern;
    }
    // On failure scratch_ stays empty, so the next PDF tries again.
    return !scratch_.empty();
}

bool ImageFolderSource::OpenFile(std::string& reason)
{
    const std::string& path = files_[file_];
    page_ = 0;
    brokenOff_ = false;
    pdfPagesPt_.clear();
    pdf_ = IsPdf(path);
    if (pdf_) {
        // The pages and their sizes; any complaint of poppler's about the
        // file refuses it.
        if (!ScratchFolder()) {
            reason = reasons::kUnreadable;
            return false;
        }
        const std::string out = scratch_ + "/info.txt", err = scratch_ + "/info.err";
        // The page range asks pdfinfo for the size lines parsed below.
        const int status = RunTool({"pdfinfo", "-f", "1", "-l", "1000000", path}, out, err);
        std::istringstream lines(Slurp(out));
        int count = -1;
        for (std::string line; std::getline(lines, line);) {
            int number = 0;
            double w = 0, h = 0;
            // Size lines are appended in output order, so pdfPagesPt_[i] is taken as page i+1.
            if (std::sscanf(line.c_str(), "Pages: %d", &number) == 1)
                count = number;
            else if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf pts", &number, &w, &h) == 3)
                pdfPagesPt_.emplace_back(w, h);
        }
        // Refused unless pdfinfo exits 0, writes nothing to standard error and gives one size per
        // counted page; "Pages: 3" with two size lines is damaged.
        if (status != 0 || !Slurp(err).empty() || count <= 0 || static_cast<int>(pdfPagesPt_.size()) != count) {
            reason = reasons::kDamaged;
            return false;
        }
        pages_ = count;
        return true;
    }
    const std::optional<std::string> signature = ReadImageSignature(path);
    if (!signature) {
        reason = reasons::kUnreadable;
        return false;
    }
    const std::optional<ScanImageFormat> format = ScanImageFormatOf(*signature);
    if (!format) {
        reason = reasons::kNotAnImage;
        return false;
    }
    format_ = *format;
    int pages = 0;
    // When the chain of pages breaks off, brokenOff_ is set and only the pages before the break
    // are counted.
    const PageFault fault = CountPages(path, format_, pages, brokenOff_);
    if (fault != PageFault::kNone || pages <= 0) {
        reason = Reason(fault);
        return false;
    }
    // One extra page stands for the unreachable one: 3 readable pages and a break give pages_ 4,
    // and page index 3 is refused as broken off.
    pages_ = pages + (brokenOff_ ? 1 : 0);
    return true;
}

bool ImageFolderSource::Decode(const std::string& path, int page, cv::Mat& image, std::string& reason)
{
    // The extra page added by OpenFile is refused without decoding anything.
    if (brokenOff_ && page == pages_ - 1) {
        reason = reasons::kBrokenOff;
        return false;
    }
    if (!pdf_) {
        const PageFault fault = DecodePage(path, format_, page, image);
        reason = Reason(fault);
        return fault == PageFault::kNone;
    }
    // Points are 1/72 inch, so a 612 pt side is 8.5 inches and becomes 8.5 × kScanDpi pixels; the
    // size is checked before anything is rendered.
    const auto [wPt, hPt] = pdfPagesPt_[static_cast<std::size_t>(page)];
    if (TooLargeForAPage(std::llround(wPt / 72 * kScanDpi), std::llround(hPt / 72 * kScanDpi))) {
        reason = reasons::kTooLarge;
        return false;
    }
    // pdftoppm numbers pages from 1.
    const std::string number = std::to_string(page + 1);
    const std::string prefix = scratch_ + "/page", err = scratch_ + "/page.err";
    const int status = RunTool({"pdftoppm", "-f", number, "-l", number, "-r", std::to_string(kScanDpi), "-gray",
                                "-png", "-singlefile", path, prefix},
                               "/dev/null", err);
    const bool rendered = status == 0 && Slurp(err).empty();
    // The render goes through the same PNG decoder as scanned pages, as page 0, its only page.
    const PageFault fault = rendered ? DecodePage(prefix + ".png", ScanImageFormat::kPng, 0, image) : PageFault::kDamaged;
    std::error_code ignored;
    // Removed whether or not it decoded, so a later page cannot pick up a stale render.
    fs::remove(prefix + ".png", ignored);
    reason = Reason(fault);
    return fault == PageFault::kNone;
}

ImageFolderSource::AheadPage ImageFolderSource::ReadNext()
{
    AheadPage read;
    // refuse moves read out, so it is used only in a return.
    const auto refuse = [&](const std::string& reason) {
        read.kind = AheadPage::Kind::kRefused;
        read.reason = reason;
        return std::move(read);
    };
    // A default AheadPage has kind kEnd.
    if (file_ >= files_.size())
        return read;  // the end of the folder
    const std::string path = files_[file_];
    const std::string name = fs::path(path).filename().string();
    if (pages_ < 0) {
        std::string reason;
        if (!OpenFile(reason)) {
            read.card.origin = name;
            // A file that cannot be opened is refused once, under its file name, and the walk
            // moves to the next file.
            ++file_;
            pages_ = -1;
            return refuse(reason);
        }
    }
    const int page = page_++;
    // Only a file of more than one page names the page, for example the second page of a TIFF as
    // page 2.
    read.card.origin = pages_ > 1 ? messages::PageOfFile(name, page + 1) : name;
    cv::Mat image;
    std::string reason;
    const bool decoded = Decode(path, page, image, reason);
    // The position moves to the next file after its last page, before ScannedCard runs, so a
    // refused page never stalls the walk.
    if (page_ >= pages_) {
        ++file_;
        pages_ = -1;
    }
    if (!decoded || !ScannedCard(image, geometry_, read.card, reason))
        return refuse(reason);
    read.kind = AheadPage::Kind::kCard;
    return read;
}

CardSource::Feed ImageFolderSource::Next(int cardCount, SourcedCard& card, RunEnd& end, ReadingUi& ui)
{
    AheadPage page;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // With no worker and nothing queued, the source has already ended, so further calls keep
        // reporting the end.
        if (!worker_.joinable() && ahead_.empty()) {
            end = RunEnd::kStackEnded;
            return Feed::kEnded;
        }
        changed_.wait(lock, [this] { return !ahead_.empty(); });
        page = std::move(ahead_.front());
        ahead_.pop_front();
    }
    // Wakes the worker, which may be waiting for room.
    changed_.notify_all();
    if (page.kind == AheadPage::Kind::kEnd || page.kind == AheadPage::Kind::kFailed)
        worker_.join();  // its last page: it has ended, or is about to
    switch (page.kind) {
    case AheadPage::Kind::kEnd:
        // The run counts what became of the pages.
        end = RunEnd::kStackEnded;
        return Feed::kEnded;
    case AheadPage::Kind::kFailed:
        // The worker's exception comes out here, at its page's turn.
        std::rethrow_exception(page.failure);
    case AheadPage::Kind::kRefused:
        card.origin = page.card.origin;
        // The refused page is listed with its card label and reason; the caller counts it as
        // skipped.
        ui.ListCardFailure(messages::PageNotRead(messages::CardLabel(cardCount, card.origin), page.reason));
        return Feed::kSkipped;
    case AheadPage::Kind::kCard:
        break;
    }
    card = std::move(page.card);
    return Feed::kCard;
}

// The two geometry error types become a message and an empty result; any other exception passes
// through.
std::optional<CardGeometry> LoadGeometryFor(const std::string& path, ReadingUi& ui)
{
    try {
        return LoadGeometry(path);
    } catch (const common::ContentError& e) {
        ui.ShowMessage(messages::CardLayoutNotRead(e.problem(), e.path()));
    } catch (const common::IoError& e) {
        ui.ShowMessage(messages::CardLayoutNotRead(common::ErrorReason(e.error()), e.path()));
    }
    return std::nullopt;
}

bool ScannedCard(const cv::Mat& image, const CardGeometry& geometry, SourcedCard& card, std::string& reason)
{
    const PageReading reading = ReadPage(image, geometry);
    if (reading.outcome != PageOutcome::kRead) {
        reason = Reason(reading.outcome);
        return false;
    }
    card.marks = reading.marks;
    for (const CellReading* cell : reading.Uncertain())
        card.uncertain.push_back({cell->row, cell->position, cell->level, cell->confidence});
    const cv::Mat& grey = reading.page;
    card.image.width = grey.cols;
    card.image.height = grey.rows;
    // Copied row by row into a packed buffer, because a Mat's rows may be padded.
    card.image.grey.resize(static_cast<std::size_t>(grey.cols) * static_cast<std::size_t>(grey.rows));
    for (int y = 0; y < grey.rows; ++y)
        std::copy_n(grey.ptr<std::uint8_t>(y), grey.cols, card.image.grey.begin() + static_cast<long>(y) * grey.cols);
    // Boxes are stored by centre and size in mm, so the corner is centre minus half the size: a 4
    // mm wide box at x 20 mm starts at 18 mm, times kPagePxPerMm.
    for (const CellBox& box : geometry.cells)
        card.image.boxes.push_back({box.row, box.position, (box.xMm - box.wMm / 2) * kPagePxPerMm,
                                    (box.yMm - box.hMm / 2) * kPagePxPerMm, box.wMm * kPagePxPerMm,
                                    box.hMm * kPagePxPerMm});
    return true;
}

void ImageFolderSource::Stop(bool)
{
    StopWorker();
    if (scratch_.empty())
        return;
    std::error_code ignored;
    // Errors are ignored so that stopping never fails; the next PDF makes a new folder.
    fs::remove_all(scratch_, ignored);
    scratch_.clear();
}

}  // namespace sheetrun::scan
