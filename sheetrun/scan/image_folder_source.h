#pragma once
// A folder of scanned pages as a card source: the files in file-name order
// (hidden files and folders left out), each page one card. PNG, JPEG, TIFF
// (every page of a multi-page TIFF, one at a time) and BMP, told by their
// first bytes (image_format.h); PDF pages are rendered with poppler's
// pdftoppm at 200 dpi.
//
// A page that is not read as a card (not an image, a damaged file, too
// small, no corner marks, not this card, nothing marked) is listed with its
// reason and skipped: nothing is written for it and the stack goes on. The
// end of the folder is the end of the stack.
#include "card_geometry.h"
#include "sheetrun/card_source.h"

#include <string>
#include <vector>

namespace sheetrun::scan {

class ImageFolderSource : public CardSource {
public:
    ImageFolderSource(std::string folder, std::string geometryPath);
    ~ImageFolderSource() override;

    bool Open(ReadingUi& ui) override;
    Feed Next(int cardCount, SourcedCard& card, RunEnd& end, ReadingUi& ui) override;
    void Stop(bool returnHopper) override;

private:
    // Opens files_[file_]: its page count (pdf: renders it). false: skipped.
    bool OpenFile(std::string& reason);

    std::string folder_;
    std::string geometryPath_;
    CardGeometry geometry_;
    std::vector<std::string> files_;
    std::size_t file_ = 0;
    int page_ = 0;
    int pages_ = -1;                     // of files_[file_]; -1 not yet opened
    std::vector<std::string> rendered_;  // a PDF's pages as PNG files
    std::string renderDir_;
};

// Reasons a page is skipped (UTF-8).
namespace reasons {
inline constexpr const char* kNotAnImage = "画像ファイルではないため、読み飛ばしました。";
inline constexpr const char* kDamaged = "画像を読み込めませんでした。ファイルが壊れているおそれがあります。";
inline constexpr const char* kTooSmall =
    "画像が小さすぎて、マーク欄を読み取れません。150 dpi 以上で読み取ってください。";
inline constexpr const char* kNoCornerMarks =
    "四隅の位置合わせマークが見つかりません。白紙か、この解答用紙ではないページです。";
inline constexpr const char* kNotThisCard = "この解答用紙のページではありません。";
inline constexpr const char* kNoMarks = "マークが一つもありません。";
}  // namespace reasons

}  // namespace sheetrun::scan
