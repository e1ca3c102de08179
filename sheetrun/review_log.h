#pragma once
// The review log of a run over scanned cards: scan-review.csv in the data
// directory, one line per uncertain or corrected cell with the page, the
// cell, what was read and what became of it, and one line per card set
// aside for what the card decoding rejects. Shift-JIS, CR LF, comma-separated; a field
// holding a comma or a double quote is quoted. The first entry of a run
// replaces the log of an earlier run.
#include "card_source.h"

#include <string>

namespace sheetrun {

// What became of an uncertain cell.
enum class ReviewDecision { kMark, kNoMark, kNotWritten };

class ReviewLog {
public:
    explicit ReviewLog(std::string path) : path_(std::move(path)) {}

    // The log's place for a data directory ("" the current directory).
    static std::string PathIn(const std::string& dataDirectory);

    // Adds a line and rewrites the log. Throws common::IoError.
    void Add(const std::string& origin, int cardCount, const UncertainCell& cell, ReviewDecision decision);

    // A card set aside because the card decoding rejects it: one line
    // with the reason (UTF-8) in the field's place, no cell, no reading.
    // Throws common::IoError.
    void AddSetAside(const std::string& origin, int cardCount, const std::string& reason);

    const std::string& Path() const { return path_; }

private:
    void Append(const std::string& line);

    std::string path_;
    std::string text_;
};

// The field of a cell in words (UTF-8), from the card layout (card.h):
// "問 21：はい", "問 21：いいえ", "ファイル番号 3 けた目：5", "年齢 十の位：4",
// "性別：男"; "" for a cell the card does not use.
std::string CellField(int row, int position);
// The field first, the reader's coordinates after: "問 21：はい（13 行 10 位置）";
// more (such as the reading) follows the coordinates: "（13 行 10 位置、読み取り値 4）".
std::string CellInWords(int row, int position, const std::string& more = "");

}  // namespace sheetrun
