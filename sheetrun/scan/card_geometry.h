#pragma once
// The printable answer card's geometry, read from scan_card.json (in the
// data directory: beside the executables, or share/varenta when installed):
// page size, the four corner marks and one box per card cell, all in
// millimetres from the page's top left corner, y down.
// The PDF writer draws the card from it and the image reader measures the
// boxes at the same places, so the two cannot drift apart.
#include <array>
#include <string>
#include <vector>

namespace sheetrun::scan {

struct CornerMark {
    double xMm = 0, yMm = 0;  // centre
    double sizeMm = 0;        // side of the solid square
};

struct CellBox {
    int row = 0, position = 0;  // card row 1..25, position 1..12
    double xMm = 0, yMm = 0;    // centre
    double wMm = 0, hMm = 0;
};

struct CardGeometry {
    double pageWidthMm = 0, pageHeightMm = 0;
    // Top-left, top-right, bottom-right, bottom-left. The top-left mark is
    // the largest: it tells which way up a scanned page lies.
    std::array<CornerMark, 4> corners{};
    std::vector<CellBox> cells;

    // The box of (row, position), or nullptr when the card has none there.
    const CellBox* Find(int row, int position) const
    {
        for (const CellBox& cell : cells)
            if (cell.row == row && cell.position == position)
                return &cell;
        return nullptr;
    }
};

// The file's name and where the programs look for it: the data directory
// (common::ProgramDataDirectory).
inline constexpr const char* kGeometryFileName = "scan_card.json";
inline std::string GeometryPath(const std::string& dataDirectory)
{
    return dataDirectory.empty() ? kGeometryFileName : dataDirectory + "/" + kGeometryFileName;
}

// Reads and checks the file: the page, four marks, and exactly the cells of
// the card layout (sheetrun::LayoutCells), each inside the page. The file
// says where each cell lies; what a cell means is the layout's alone.
// Throws common::InputError naming the file and what is wrong.
CardGeometry LoadGeometry(const std::string& path);

}  // namespace sheetrun::scan
