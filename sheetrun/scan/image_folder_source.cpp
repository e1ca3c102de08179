#include "image_folder_source.h"

#include "common/errors.h"
#include "image_format.h"
#include "page_reader.h"
#include "scanned_card.h"
#include "sheetrun/messages.h"
#include "sheetrun/reading_run.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sheetrun::scan {

namespace fs = std::filesystem;

namespace {

bool IsPdf(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".pdf";
}

// pdftoppm's exit status, or -1 when it could not be started.
int Render(const std::string& pdf, const std::string& prefix)
{
    std::vector<std::string> args = {"pdftoppm", "-r", "200", "-gray", "-png", pdf, prefix};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, "pdftoppm", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    Stop(true);
}

bool ImageFolderSource::Open(ReadingUi& ui)
{
    auto geometry = LoadGeometryFor(geometryPath_, ui);
    if (!geometry)
        return false;
    geometry_ = std::move(*geometry);
    std::error_code error;
    fs::directory_iterator it(folder_, error);
    if (error) {
        ui.ShowMessage(messages::Lenient("画像フォルダーを開けませんでした：" + common::ErrorReason(error.value()) +
                                         "\r\n" + folder_));
        return false;
    }
    files_.clear();
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || it->is_directory(error))
            continue;
        files_.push_back(it->path().string());
    }
    std::sort(files_.begin(), files_.end());
    if (files_.empty()) {
        ui.ShowMessage(messages::Lenient("画像フォルダーに読み取るファイルがありません。\r\n" + folder_));
        return false;
    }
    file_ = 0;
    pages_ = -1;
    return true;
}

bool ImageFolderSource::OpenFile(std::string& reason)
{
    const std::string& path = files_[file_];
    page_ = 0;
    rendered_.clear();
    if (IsPdf(path)) {
        if (renderDir_.empty()) {
            std::string pattern = (fs::temp_directory_path() / "sheetrun-pdf-XXXXXX").string();
            if (::mkdtemp(pattern.data()))
                renderDir_ = pattern;
        }
        std::error_code ignored;
        for (const auto& old : fs::directory_iterator(renderDir_, ignored))
            fs::remove(old.path(), ignored);
        if (renderDir_.empty() || Render(path, renderDir_ + "/page") != 0) {
            reason = reasons::kDamaged;
            return false;
        }
        for (const auto& page : fs::directory_iterator(renderDir_, ignored))
            rendered_.push_back(page.path().string());
        std::sort(rendered_.begin(), rendered_.end());
        pages_ = static_cast<int>(rendered_.size());
    } else {
        const std::optional<std::string> signature = ReadImageSignature(path);
        if (!signature) {
            reason = reasons::kDamaged;
            return false;
        }
        if (!ScanImageFormatOf(*signature)) {
            reason = reasons::kNotAnImage;
            return false;
        }
        try {
            pages_ = static_cast<int>(cv::imcount(path, cv::IMREAD_GRAYSCALE));
        } catch (const cv::Exception&) {
            pages_ = 0;
        }
    }
    if (pages_ <= 0) {
        reason = reasons::kDamaged;
        return false;
    }
    return true;
}

CardSource::Feed ImageFolderSource::Next(int cardCount, SourcedCard& card, RunEnd& end, ReadingUi& ui)
{
    const auto skip = [&](const std::string& reason) {
        ui.ListCardFailure(
            messages::PageNotRead(std::to_string(cardCount) + "枚目（" + card.origin + "）", reason));
        return Feed::kSkipped;
    };
    if (file_ >= files_.size()) {
        ui.ShowMessage(messages::AllCardsRead(cardCount - 1));
        end = RunEnd::kStackEnded;
        return Feed::kEnded;
    }
    const std::string path = files_[file_];
    const std::string name = fs::path(path).filename().string();
    if (pages_ < 0) {
        std::string reason;
        if (!OpenFile(reason)) {
            card.origin = name;
            ++file_;
            pages_ = -1;
            return skip(reason);
        }
    }
    const int page = page_++;
    card.origin = pages_ > 1 ? name + "（" + std::to_string(page + 1) + "ページ目）" : name;
    cv::Mat image;
    try {
        if (!rendered_.empty()) {
            image = cv::imread(rendered_[static_cast<std::size_t>(page)], cv::IMREAD_GRAYSCALE);
        } else if (pages_ == 1) {
            image = cv::imread(path, cv::IMREAD_GRAYSCALE);
        } else {
            std::vector<cv::Mat> one;
            if (cv::imreadmulti(path, one, page, 1, cv::IMREAD_GRAYSCALE) && !one.empty())
                image = one.front();
        }
    } catch (const cv::Exception&) {
        image.release();
    }
    if (page_ >= pages_) {
        ++file_;
        pages_ = -1;
    }
    if (image.empty())
        return skip(reasons::kDamaged);
    std::string reason;
    if (!ScannedCard(image, geometry_, card, reason))
        return skip(reason);
    return Feed::kCard;
}

std::optional<CardGeometry> LoadGeometryFor(const std::string& path, ReadingUi& ui)
{
    try {
        return LoadGeometry(path);
    } catch (const common::ContentError& e) {
        ui.ShowMessage(messages::Lenient("用紙定義ファイルを読み込めませんでした：" + e.problem() + "\r\n" + e.path()));
    } catch (const common::IoError& e) {
        ui.ShowMessage(messages::Lenient("用紙定義ファイルを読み込めませんでした：" + common::ErrorReason(e.error()) +
                                         "\r\n" + e.path()));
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
    card.image.grey.resize(static_cast<std::size_t>(grey.cols) * static_cast<std::size_t>(grey.rows));
    for (int y = 0; y < grey.rows; ++y)
        std::copy_n(grey.ptr<std::uint8_t>(y), grey.cols, card.image.grey.begin() + static_cast<long>(y) * grey.cols);
    for (const CellBox& box : geometry.cells)
        card.image.boxes.push_back({box.row, box.position, (box.xMm - box.wMm / 2) * kPagePxPerMm,
                                    (box.yMm - box.hMm / 2) * kPagePxPerMm, box.wMm * kPagePxPerMm,
                                    box.hMm * kPagePxPerMm});
    return true;
}

void ImageFolderSource::Stop(bool)
{
    if (renderDir_.empty())
        return;
    std::error_code ignored;
    fs::remove_all(renderDir_, ignored);
    renderDir_.clear();
}

}  // namespace sheetrun::scan
