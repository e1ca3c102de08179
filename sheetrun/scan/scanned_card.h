#pragma once
// A scanned page turned into the card a card source delivers: the page
// reader's marks, its uncertain cells and the registered page for review.
// Shared by the folder of scans and the scanner.
#include "card_geometry.h"
#include "sheetrun/card_source.h"

#include <opencv2/core.hpp>

#include <optional>
#include <string>

namespace sheetrun {
class ReadingUi;
}

namespace sheetrun::scan {

// The card geometry a scan source reads pages with. A file that cannot be
// used is told to the examiner through ui and gives nothing.
std::optional<CardGeometry> LoadGeometryFor(const std::string& path, ReadingUi& ui);

// Reads image into card (card.origin is left as it is). false, with the
// reason in words (UTF-8), when the page is not read as a card.
bool ScannedCard(const cv::Mat& image, const CardGeometry& geometry, SourcedCard& card, std::string& reason);

}  // namespace sheetrun::scan
