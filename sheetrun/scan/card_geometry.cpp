/*
 * Reads the card geometry JSON through OpenCV's FileStorage and checks it before anything uses it.
 * The page size comes first because every later box is tested against it. Then come the four
 * corner marks, and then each cell, which is refused if it repeats a (row, position) pair or
 * leaves the page. The set of pairs must equal the layout's cells exactly. The cells are returned
 * sorted by row, then position.
 */
#include "card_geometry.h"

#include "common/errors.h"
#include "common/text_file.h"
#include "sheetrun/card.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cerrno>
#include <set>

namespace sheetrun::scan {

namespace {

const char* const kKind = "用紙定義ファイル";

// Every problem in the file becomes the same ContentError, carrying the file kind and path, so
// callers catch one type.
[[noreturn]] void Bad(const std::string& path, const std::string& problem)
{
    throw common::ContentError(kKind, path, 0, problem);
}

// A missing key yields a node that is neither real nor int, so absence and a wrong type give the
// same error.
double Number(const cv::FileNode& node, const char* key, const std::string& path)
{
    const cv::FileNode value = node[key];
    if (!value.isReal() && !value.isInt())
        Bad(path, std::string("「") + key + "」が数値ではありません");
    return static_cast<double>(value);
}

}  // namespace

CardGeometry LoadGeometry(const std::string& path)
{
    if (!common::FileExists(path))
        throw common::IoError(common::IoOperation::kOpen, path, ENOENT);
    cv::FileStorage file;
    // FileStorage reports unparsable input either by returning false or by throwing cv::Exception;
    // both cases end in the same error.
    try {
        if (!file.open(path, cv::FileStorage::READ | cv::FileStorage::FORMAT_JSON))
            Bad(path, "JSON として読めません");
    } catch (const cv::Exception&) {
        Bad(path, "JSON として読めません");
    }
    const cv::FileNode root = file.root();
    CardGeometry g;
    const cv::FileNode page = root["page_mm"];
    if (!page.isSeq() || page.size() != 2)
        Bad(path, "「page_mm」は幅と高さの二つの数値です");
    g.pageWidthMm = static_cast<double>(page[0]);
    g.pageHeightMm = static_cast<double>(page[1]);
    if (g.pageWidthMm <= 0 || g.pageHeightMm <= 0)
        Bad(path, "用紙の大きさが正しくありません");

    // Boxes are given by centre and size, so the edges are centre ± size/2. For example, x 10 with
    // width 8 spans 6 to 14. Zero or negative sizes are refused too.
    const auto inside = [&](double x, double y, double w, double h) {
        return x - w / 2 >= 0 && y - h / 2 >= 0 && x + w / 2 <= g.pageWidthMm &&
               y + h / 2 <= g.pageHeightMm && w > 0 && h > 0;
    };
    const cv::FileNode marks = root["corner_marks"];
    if (!marks.isSeq() || marks.size() != 4)
        Bad(path, "「corner_marks」は四つの位置合わせマークです");
    for (int i = 0; i < 4; ++i) {
        CornerMark& m = g.corners[static_cast<std::size_t>(i)];
        m.xMm = Number(marks[i], "x_mm", path);
        m.yMm = Number(marks[i], "y_mm", path);
        m.sizeMm = Number(marks[i], "size_mm", path);
        if (!inside(m.xMm, m.yMm, m.sizeMm, m.sizeMm))
            Bad(path, "位置合わせマークが用紙からはみ出しています");
    }
    // Every other mark times 1.3 must not exceed the top-left mark. With the others at 5 mm, the
    // top-left mark needs at least 6.5 mm.
    const double topLeft = g.corners[0].sizeMm;
    for (int i = 1; i < 4; ++i)
        if (g.corners[static_cast<std::size_t>(i)].sizeMm * 1.3 > topLeft)
            Bad(path, "左上の位置合わせマークはほかの三つより大きくなければなりません");

    const cv::FileNode cells = root["cells"];
    if (!cells.isSeq())
        Bad(path, "「cells」がありません");
    // Holds every (row, position) pair read, to catch duplicates here and to compare with the
    // layout afterwards.
    std::set<std::pair<int, int>> seen;
    for (const cv::FileNode& node : cells) {
        CellBox c;
        // The cast truncates toward zero, so 2.7 becomes row 2.
        c.row = static_cast<int>(Number(node, "row", path));
        c.position = static_cast<int>(Number(node, "position", path));
        c.xMm = Number(node, "x_mm", path);
        c.yMm = Number(node, "y_mm", path);
        c.wMm = Number(node, "w_mm", path);
        c.hMm = Number(node, "h_mm", path);
        if (!seen.insert({c.row, c.position}).second)
            Bad(path, "同じ欄（" + std::to_string(c.row) + " 行 " + std::to_string(c.position) +
                          " 位置）が二度あります");
        if (!inside(c.xMm, c.yMm, c.wMm, c.hMm))
            Bad(path, "欄（" + std::to_string(c.row) + " 行 " + std::to_string(c.position) +
                          " 位置）が用紙からはみ出しています");
        g.cells.push_back(c);
    }
    const auto wanted = LayoutCells();
    // Set equality refuses both a layout cell the file lacks and a file cell the layout does not
    // read.
    if (seen != std::set<std::pair<int, int>>(wanted.begin(), wanted.end()))
        Bad(path, "欄の組が解答用紙の読み取る欄と一致しません");
    std::sort(g.cells.begin(), g.cells.end(), [](const CellBox& a, const CellBox& b) {
        return std::pair(a.row, a.position) < std::pair(b.row, b.position);
    });
    return g;
}

}  // namespace sheetrun::scan
