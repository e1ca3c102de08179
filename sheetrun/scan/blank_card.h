#pragma once
// The printable answer card as a one-page A4 PDF, drawn from the card
// geometry: corner marks, the boxes of every cell with their Japanese labels
// (file number digits, age, sex, the kItemCount items in yes/no rows), a short
// instruction, and the card-type box printed solid.
#include "card_geometry.h"

#include <string>

namespace sheetrun::scan {

// Writes the card to path. Needs a QGuiApplication (fonts). Throws
// common::IoError when the file cannot be written.
void WriteBlankCard(const CardGeometry& geometry, const std::string& path);

}  // namespace sheetrun::scan
