#pragma once
// The mark reader as a card source: open and set up the reader, feed a card
// and fetch its marks, return the hopper and close at the end.
#include "card_source.h"
#include "settings.h"

namespace sheetrun {

// Receive timeouts of the steps of a run, in milliseconds. A feed moves a
// sheet through the reader; the set-up commands and the marks query are
// answered at once (the marks of one card take about 0.35 s at 9600 baud).
struct ReaderTimeouts {
    int setupMs = 5000;
    int feedMs = 10000;
    int marksMs = 5000;
};

// Mark buffer size and the capacity announced in OmrMarkInfo.
inline constexpr int kMarkBufferBytes = 7441;
inline constexpr int kInfoRows = 25;
inline constexpr int kInfoColumns = 12;

class MarklinkSource : public CardSource {
public:
    explicit MarklinkSource(const ReaderSettings& settings) : settings_(settings) {}

    void SetTimeouts(const ReaderTimeouts& timeouts) { timeouts_ = timeouts; }

    bool Open(ReadingUi& ui) override;
    Feed Next(int cardCount, SourcedCard& card, RunEnd& end, ReadingUi& ui) override;
    void Stop(bool returnHopper) override;

private:
    bool OpenDevice() const;
    // The step's message, with the reader's silence named when the last
    // exchange ran out of time.
    std::string StepFailed(const std::string& stepMessage) const;

    const ReaderSettings& settings_;
    ReaderTimeouts timeouts_;
};

}  // namespace sheetrun
