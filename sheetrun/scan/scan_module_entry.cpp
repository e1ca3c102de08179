// The entry of libsheetrun-scan.so (scan_module.h): its one exported symbol.
#include "card_geometry.h"
#include "image_folder_source.h"
#include "sane_source.h"
#include "scan_module.h"

namespace sheetrun::scan {
namespace {

// Wraps the constructor in a plain function so its address can fill a table pointer. The source is
// handed over as a CardSource.
std::unique_ptr<CardSource> MakeImageFolder(const std::string& folder, const std::string& geometryPath)
{
    return std::make_unique<ImageFolderSource>(folder, geometryPath);
}

std::unique_ptr<CardSource> MakeScanner(const std::string& device, const std::string& geometryPath,
                                        const std::vector<ScannerOption>& options)
{
    return std::make_unique<SaneSource>(device, geometryPath, options);
}

// Has static storage, so the address returned by the entry stays valid while the module is mapped.
// The initialiser order follows ScanModule's fields: version, imageFolder, scanner, loadGeometry.
const ScanModule kTable{kScanModuleVersion, &MakeImageFolder, &MakeScanner, &LoadGeometry};

}  // namespace
}  // namespace sheetrun::scan

// extern "C" keeps the symbol name unmangled, so dlsym can find it by kScanModuleEntry. Default
// visibility exports this one function while the rest of the module stays hidden.
extern "C" __attribute__((visibility("default"))) const sheetrun::scan::ScanModule* sheetrun_scan_module()
{
    return &sheetrun::scan::kTable;
}
