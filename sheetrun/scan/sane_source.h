#pragma once
// A SANE scanner as a card source: each page its feeder delivers is one
// card, read like a page of a folder of scans. The document feeder is chosen
// when the scanner has one, grey where it offers it, and kScanDpi
// (page_reader.h), or the nearest resolution the scanner offers above it
// (the highest when it offers none above). Each setting is read back as the
// scanner took it: a scanner that takes no resolution of kLeastScanDpi or
// more is not used. The end of the stack is the feeder running out of pages.
//
// A scanner that offers no feeder (a flatbed: no scan source of that kind)
// is read one page per scan: after each page the examiner is asked for the
// next sheet (ReadingUi::NextSheet, ［読み取り］ or ［終了］); with nobody at
// the screen the run ends normally after one page. The scan is cancelled
// between pages, as a flatbed wants before it scans again.
//
// Backend options of the string kind may be named as well (such as the pnm
// backend's "filename"); they are set after the usual ones, and a scanner
// that does not take one is not used.
#include "card_geometry.h"
#include "sheetrun/card_source.h"

#include <sane/sane.h>

#include <string>
#include <vector>

namespace sheetrun::scan {

// The resolution to ask a scanner's resolution option for: kScanDpi, or
// where the option's list or range lacks it, the nearest it offers above
// (the highest when it offers nothing above). In the option's own unit
// (whole or fixed point).
SANE_Word ScanResolutionFor(const SANE_Option_Descriptor& option);

// A backend option set by name (string options only).
struct ScannerOption {
    std::string name;
    std::string value;
};

class SaneSource : public CardSource {
public:
    SaneSource(std::string device, std::string geometryPath, std::vector<ScannerOption> options = {});
    ~SaneSource() override;

    bool Open(ReadingUi& ui) override;
    Feed Next(int cardCount, SourcedCard& card, RunEnd& end, ReadingUi& ui) override;
    void Stop(bool returnHopper) override;
    bool PagesStandAlone() const override { return true; }

    // Known once Open has set the scanner up: a document feeder was chosen.
    bool HasFeeder() const { return feeder_; }

private:
    // false, after telling ui, when the scanner cannot scan a readable page.
    bool SetOptions(ReadingUi& ui);

    std::string device_;
    std::string geometryPath_;
    std::vector<ScannerOption> options_;
    CardGeometry geometry_;
    bool feeder_ = false;
    void* handle_ = nullptr;  // SANE_Handle
    bool initialised_ = false;
    int page_ = 0;
};

}  // namespace sheetrun::scan
