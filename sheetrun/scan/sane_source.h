#pragma once
// A SANE scanner as a card source: each page its feeder delivers is one
// card, read like a page of a folder of scans. The document feeder is chosen
// when the scanner has one, grey at 200 dpi where it offers them; the end of
// the stack is the feeder running out of pages.
#include "card_geometry.h"
#include "sheetrun/card_source.h"

#include <string>

namespace sheetrun::scan {

class SaneSource : public CardSource {
public:
    SaneSource(std::string device, std::string geometryPath);
    ~SaneSource() override;

    bool Open(ReadingUi& ui) override;
    Feed Next(int cardCount, SourcedCard& card, RunEnd& end, ReadingUi& ui) override;
    void Stop(bool returnHopper) override;
    bool PagesStandAlone() const override { return true; }

private:
    void SetOptions();

    std::string device_;
    std::string geometryPath_;
    CardGeometry geometry_;
    void* handle_ = nullptr;  // SANE_Handle
    bool initialised_ = false;
    int page_ = 0;
};

}  // namespace sheetrun::scan
