#pragma once
// The scan sources (a folder of scanned pages, a SANE scanner) and the card
// geometry's reader live in a module of their own, libsheetrun-scan.so,
// loaded (ScanModulePath) the first time a run reads scans or the
// printable card is written. The libraries they need (OpenCV, libpng,
// libjpeg, libtiff, SANE, and what OpenCV brings: GDAL, poppler, HDF5 ...)
// come with it, so a run over the mark reader never maps them: sheetrun
// starts and hands a card over as a program without them.
//
// The module is built from the same sources as the static libraries the
// tests link; only the table below is exported, everything else stays
// inside it. It is never unloaded: sources it made may live to the
// program's end.
#include "card_geometry.h"
#include "sane_source.h"  // ScannerOption (SANE's header only, nothing linked)
#include "sheetrun/card_source.h"

#include <memory>
#include <string>
#include <vector>

namespace sheetrun::scan {

inline constexpr const char* kScanModuleFileName = "libsheetrun-scan.so";
inline constexpr const char* kScanModuleEntry = "sheetrun_scan_module";
// Raised whenever the table changes: a module of another build is refused.
inline constexpr int kScanModuleVersion = 1;

struct ScanModule {
    int version = kScanModuleVersion;
    // image_folder_source.h and sane_source.h.
    std::unique_ptr<CardSource> (*imageFolder)(const std::string& folder, const std::string& geometryPath) = nullptr;
    std::unique_ptr<CardSource> (*scanner)(const std::string& device, const std::string& geometryPath,
                                           const std::vector<ScannerOption>& options) = nullptr;
    // LoadGeometry of card_geometry.h (throws as it does).
    CardGeometry (*loadGeometry)(const std::string& path) = nullptr;
};

// Where the module of a program in executableDirectory lies: beside it (the
// build tree, a portable installation), else in <libdir>/varenta of its
// prefix (installed: the step from bin compiled in, so any prefix works).
std::string ScanModulePath(const std::string& executableDirectory);

// The module of `directory` (the executable's), loaded at the first call;
// later calls give the same table. nullptr when it cannot be loaded or is
// of another build: problem then says why, and modulePath where it was
// looked for.
const ScanModule* LoadScanModule(const std::string& directory, std::string& problem, std::string& modulePath);

// A card source standing in for one the module would have made: it shows
// sjisMessage when opened and ends the run as a source that cannot be
// opened (RunEnd::kReaderNotReady).
std::unique_ptr<CardSource> UnavailableSource(std::string sjisMessage);

}  // namespace sheetrun::scan
