#pragma once
// A SANE scanner as a card source: each page its feeder delivers is one
// card, read like a page of a folder of scans. The document feeder is chosen
// when the scanner has one, grey where it offers it, and kScanDpi
// (page_reader.h), or the nearest resolution the scanner offers above it
// (the highest when it offers none above). Each setting is read back as the
// scanner took it: a scanner that takes no resolution of kLeastScanDpi or
// more is not used. The end of the stack is the feeder running out of pages.
#include "card_geometry.h"
#include "sheetrun/card_source.h"

#include <sane/sane.h>

#include <string>

namespace sheetrun::scan {

// The resolution to ask a scanner's resolution option for: kScanDpi, or
// where the option's list or range lacks it, the nearest it offers above
// (the highest when it offers nothing above). In the option's own unit
// (whole or fixed point).
SANE_Word ScanResolutionFor(const SANE_Option_Descriptor& option);

class SaneSource : public CardSource {
public:
    SaneSource(std::string device, std::string geometryPath);
    ~SaneSource() override;

    bool Open(ReadingUi& ui) override;
    Feed Next(int cardCount, SourcedCard& card, RunEnd& end, ReadingUi& ui) override;
    void Stop(bool returnHopper) override;
    bool PagesStandAlone() const override { return true; }

private:
    // false, after telling ui, when the scanner cannot scan a readable page.
    bool SetOptions(ReadingUi& ui);

    std::string device_;
    std::string geometryPath_;
    CardGeometry geometry_;
    void* handle_ = nullptr;  // SANE_Handle
    bool initialised_ = false;
    int page_ = 0;
};

}  // namespace sheetrun::scan
