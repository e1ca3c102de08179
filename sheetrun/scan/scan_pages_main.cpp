// scan-pages: made-up scans of the answer card, and the page reader's
// accuracy and speed on them.
//
//   scan-pages generate --card DIR --out DIR [--count N] [--seed S] [--plain [--dpi D]]
//       Writes N scanned pages (scan-0001.png / .jpg ...) and truth.txt (one
//       line per page: file name, a tab, the 300 cells as 0/1, a tab and the
//       subject's file number). The blank card comes from DIR/card-150.png,
//       card-200.png and card-300.png (the card PDF rendered by pdftoppm at
//       those resolutions); the pages vary in resolution, pencil darkness,
//       stroke style (one per page, with a few strays), erasures, quarter turns, skew up to 5 degrees,
//       perspective, noise, blur and JPEG compression. --plain makes clean,
//       upright PNG pages of dark marks (for the demo), at 200 dpi or D
//       (150, 200 or 300).
//   scan-pages bench DIR
//       Reads every page of DIR's truth.txt and reports the share of cells
//       read right, how many wrongly read cells were flagged uncertain, the
//       share of cells and pages flagged, and pages per second at 300 dpi
//       (file decoding included, on one core), by the clock and per CPU
//       second of the reading thread.
#include "card_geometry.h"
#include "image_decoder.h"
#include "image_format.h"
#include "page_reader.h"
#include "test_pages.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <ctime>

namespace {

using namespace sheetrun;
using namespace sheetrun::scan;
namespace tp = sheetrun::scan::testpages;

// CPU time of the calling thread: steadier than the clock on a shared machine.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string ExecutableDirectory(const char* argv0)
{
    std::string path = argv0;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

struct Card {
    std::array<bool, kCardBytes> cells{};
    std::string number;
    void Set(int row, int position) { cells[CellIndex(row, position)] = true; }
    void Set(const CardCell& cell) { Set(cell.first, cell.second); }
};

// Filled boxes mostly; overflowing, scribbled, small and crossed marks too.
tp::Stroke Style(double s)
{
    return s < 0.6    ? tp::Stroke::kFilled
           : s < 0.7  ? tp::Stroke::kOverflow
           : s < 0.85 ? tp::Stroke::kScribble
           : s < 0.95 ? tp::Stroke::kSmall
                      : tp::Stroke::kCross;
}

Card RandomSubject(std::mt19937& random)
{
    Card card;
    std::uniform_int_distribution<int> digit(0, 9), rows(2, 6);
    const int n = rows(random);
    for (int r = 1; r <= n; ++r) {
        int d = digit(random);
        if (r == 1 && d == 0)
            d = 1;
        card.Set(r, DigitPosition(d));
        card.number += static_cast<char>('0' + d);
    }
    const int age = std::uniform_int_distribution<int>(6, 89)(random);
    if (age >= 10)
        card.Set(kAgeTensRow, DigitPosition(age / 10));
    card.Set(kAgeUnitsRow, DigitPosition(age % 10));
    card.Set(std::bernoulli_distribution(0.5)(random) ? kMaleCell : kFemaleCell);
    std::uniform_real_distribution<double> u(0, 1);
    for (int item = 1; item <= varenta::kItemCount; ++item) {
        const double a = u(random);
        if (a < 0.08)
            continue;
        card.Set(AnswerCell(item, a < 0.54));
    }
    card.Set(kCardTypeCell);  // printed on the card
    return card;
}

int Generate(const std::string& cardDir, const std::string& out, int count, unsigned seed, bool plain,
             int plainDpi, const CardGeometry& g)
{
    std::map<int, cv::Mat> blanks;
    for (int dpi : {150, 200, 300}) {
        blanks[dpi] = cv::imread(cardDir + "/card-" + std::to_string(dpi) + ".png", cv::IMREAD_GRAYSCALE);
        if (blanks[dpi].empty()) {
            std::fprintf(stderr, "scan-pages: %s/card-%d.png cannot be read\n", cardDir.c_str(), dpi);
            return 2;
        }
    }
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(0, 1);
    std::ofstream truth(out + "/truth.txt", std::ios::binary);
    for (int page = 1; page <= count; ++page) {
        const int dpi = plain ? plainDpi : std::array<int, 3>{150, 200, 300}[page % 3];
        cv::Mat image = blanks[dpi].clone();
        const Card card = RandomSubject(random);
        const double base = plain ? 0.85 : 0.35 + 0.65 * u(random);
        const tp::Stroke pageStroke = plain ? tp::Stroke::kFilled : Style(u(random));
        for (const CellBox& box : g.cells) {
            if (CardCell{box.row, box.position} == kCardTypeCell)
                continue;
            const bool marked = card.cells[CellIndex(box.row, box.position)];
            if (marked) {
                // A subject keeps to one way of marking, with a few strays.
                const tp::Stroke stroke = u(random) < 0.03 ? Style(u(random)) : pageStroke;
                tp::Mark(image, g, dpi, box.row, box.position, std::min(1.0, base * (0.85 + 0.25 * u(random))), stroke,
                         random);
            } else if (!plain && u(random) < 0.002) {
                tp::Erasure(image, g, dpi, box.row, box.position, 0.05 + 0.15 * u(random), random);
            }
        }
        tp::Scanning how;
        if (!plain) {
            const double turn = u(random);
            how.quarterTurns = turn < 0.7 ? 0 : turn < 0.8 ? 1 : turn < 0.9 ? 2 : 3;
            how.skewDegrees = -5 + 10 * u(random);
            how.perspective = 0.006 * u(random);
            how.noise = 6 * u(random);
            how.blur = u(random) < 0.5 ? 0 : u(random);
            how.jpegQuality = u(random) < 0.5 ? 0 : 60 + static_cast<int>(35 * u(random));
        }
        cv::Mat scanned = tp::Scan(image, dpi, how, random);
        char name[32];
        std::snprintf(name, sizeof name, "scan-%04d.%s", page, how.jpegQuality > 0 ? "jpg" : "png");
        if (how.jpegQuality > 0)
            cv::imwrite(out + "/" + name, scanned, {cv::IMWRITE_JPEG_QUALITY, how.jpegQuality});
        else
            cv::imwrite(out + "/" + name, scanned, {cv::IMWRITE_PNG_COMPRESSION, 1});
        truth << name << '\t';
        for (bool c : card.cells)
            truth << (c ? '1' : '0');
        truth << '\t' << card.number << '\t' << dpi << '\n';
    }
    return 0;
}

int Bench(const std::string& dir, const CardGeometry& g)
{
    cv::setNumThreads(1);
    std::ifstream truth(dir + "/truth.txt");
    std::string line;
    long pages = 0, refused = 0, flaggedPages = 0, cells = 0, right = 0, wrong = 0, wrongFlagged = 0, flagged = 0;
    long pages300 = 0;
    double seconds300 = 0, readSeconds300 = 0, cpuSeconds300 = 0;
    while (std::getline(truth, line)) {
        std::istringstream fields(line);
        std::string name, expected, number;
        int dpi = 0;
        fields >> name >> expected >> number >> dpi;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        // Decoded as a scan run decodes it.
        cv::Mat image;
        const std::string path = dir + "/" + name;
        const auto signature = ReadImageSignature(path);
        const auto format = signature ? ScanImageFormatOf(*signature) : std::nullopt;
        if (format)
            DecodePage(path, *format, 0, image);
        const auto decoded = std::chrono::steady_clock::now();
        const PageReading reading = ReadPage(image, g);
        const auto end = std::chrono::steady_clock::now();
        if (dpi == 300) {
            ++pages300;
            cpuSeconds300 += ThreadCpuSeconds() - cpuStart;
            seconds300 += std::chrono::duration<double>(end - start).count();
            readSeconds300 += std::chrono::duration<double>(end - decoded).count();
        }
        ++pages;
        if (reading.outcome != PageOutcome::kRead) {
            ++refused;
            std::printf("refused: %s (%d)\n", name.c_str(), static_cast<int>(reading.outcome));
            continue;
        }
        bool anyFlag = false;
        for (const CellReading& c : reading.cells) {
            if (CardCell{c.row, c.position} == kCardTypeCell)
                continue;
            const std::size_t at = CellIndex(c.row, c.position);
            const bool read = c.level >= kMarkThreshold;
            ++cells;
            flagged += c.uncertain;
            anyFlag = anyFlag || c.uncertain;
            if (read == (expected[at] == '1')) {
                ++right;
            } else {
                ++wrong;
                wrongFlagged += c.uncertain;
                if (!c.uncertain)
                    std::printf("silent error: %s row %d position %d fill %.3f threshold %.3f\n", name.c_str(), c.row,
                                c.position, c.fill, reading.threshold);
            }
        }
        flaggedPages += anyFlag;
    }
    if (pages == 0) {
        std::fprintf(stderr, "scan-pages: no pages in %s/truth.txt\n", dir.c_str());
        return 2;
    }
    std::printf("pages: %ld, refused: %ld\n", pages, refused);
    std::printf("cells read right: %.4f%% (%ld of %ld)\n", 100.0 * right / std::max(1L, cells), right, cells);
    std::printf("wrongly read cells: %ld, flagged uncertain: %ld, silent: %ld\n", wrong, wrongFlagged, wrong - wrongFlagged);
    std::printf("cells flagged uncertain: %.3f%%, pages with a flagged cell: %.1f%%\n", 100.0 * flagged / std::max(1L, cells),
                100.0 * flaggedPages / std::max(1L, pages - refused));
    if (pages300 > 0) {
        std::printf("300 dpi: %.1f pages/s on one core (%ld pages, file decoding included); "
                    "%.1f pages/s for the page reader alone\n",
                    pages300 / seconds300, pages300, pages300 / readSeconds300);
        std::printf("300 dpi: %.1f pages per CPU second (file decoding included)\n", pages300 / cpuSeconds300);
    }
    return wrong - wrongFlagged == 0 && refused == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: scan-pages generate --card DIR --out DIR [--count N] [--seed S] [--plain [--dpi D]]\n"
                             "       scan-pages bench DIR\n");
        return 2;
    }
    const CardGeometry g = LoadGeometry(GeometryPath(ExecutableDirectory(argv[0])));
    const std::string mode = argv[1];
    if (mode == "bench" && argc == 3)
        return Bench(argv[2], g);
    std::string card, out;
    int count = 200;
    unsigned seed = 1;
    bool plain = false;
    int plainDpi = 200;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--card" && i + 1 < argc)
            card = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--count" && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc)
            seed = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (a == "--plain")
            plain = true;
        else if (a == "--dpi" && i + 1 < argc)
            plainDpi = std::atoi(argv[++i]);
    }
    if (mode != "generate" || card.empty() || out.empty() ||
        (plainDpi != 150 && plainDpi != 200 && plainDpi != 300)) {
        std::fprintf(stderr, "scan-pages: unknown or incomplete arguments\n");
        return 2;
    }
    return Generate(card, out, count, seed, plain, plainDpi, g);
}
