#pragma once
// Where the reading run's cards come from. A card source delivers each card
// as the reader's mark buffer; the reading run does everything else (the
// card image, decoding, files, Varenta runs) the same for every source. The
// mark reader through libmarklink is one source (marklink_source.h), a
// folder of scanned pages another (scan/image_folder_source.h).
#include "card.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sheetrun {

class ReadingUi;

enum class RunEnd {
    kStackEnded,     // the reader reported "Sheet Empty", or the last page was read
    kFeedFailed,     // any other feed failure (jam, double feed, line fault, no answer)
    kNoMarks,        // no marks, not 25 rows, or no answer to the marks query
    kCardRejected,   // CardError after the whole card was examined
    kCardFatal,      // wrong card type or a fatal age fault: ends at once
    kFileFailed,     // an answer, remarks or hand-off file not written
    kReaderNotReady, // not opened, reading method or column count refused; no pages to read
    kDirectoryInUse, // another reading run holds the working directory: nothing was read
};

// A cell whose reading the source cannot vouch for.
struct UncertainCell {
    int row = 0, position = 0;
    std::uint8_t level = 0;  // as read, 0..9
    double confidence = 0;   // 0..1
};

// A scanned page as registered, for the examiner to look at: grey pixels,
// and where each cell's box lies on it.
struct PageImage {
    struct Box {
        int row = 0, position = 0;
        double x = 0, y = 0, width = 0, height = 0;  // pixels, top left corner
    };
    int width = 0, height = 0;
    std::vector<std::uint8_t> grey;  // row after row
    std::vector<Box> boxes;
};

struct SourcedCard {
    // The reader's values, one byte per cell, row after row.
    std::array<std::uint8_t, kCardBytes> marks{};
    // The page a scanned card came from ("scan003.png", "stack.tif（2ページ目）"),
    // UTF-8; empty for the reader.
    std::string origin;
    std::vector<UncertainCell> uncertain;
    PageImage image;  // empty for the reader
    // Why the card decoding rejects a scanned card (UTF-8, its messages);
    // uncertain then holds the cells of the rejected fields, for the
    // examiner to correct. Empty for a card that only has uncertain cells.
    std::string problem;
};

class CardSource {
public:
    virtual ~CardSource() = default;

    enum class Feed {
        kCard,     // card holds the next card
        kSkipped,  // a page that is no card: its message is listed, card.origin names it; the run goes on
        kEnded,    // the run ends as end says; the message is shown
    };

    // Opens and sets up the source. false: its message has been shown and
    // the run ends (RunEnd::kReaderNotReady).
    virtual bool Open(ReadingUi& ui) = 0;
    // The next card; cardCount counts the cards and pages of the run so far,
    // this one included.
    virtual Feed Next(int cardCount, SourcedCard& card, RunEnd& end, ReadingUi& ui) = 0;
    // The run is over: the reader returns the hopper (unless the run ended
    // at once) and is closed.
    virtual void Stop(bool returnHopper) = 0;
    // Scanned pages stand alone, unlike the cards of the reader's stack,
    // which stops at its first rejected card: a page whose card the
    // decoding rejects is set aside (or corrected by the examiner) and the
    // run goes on. Such a source shows no message at the end of its pages;
    // the run counts what became of them.
    virtual bool PagesStandAlone() const { return false; }
};

}  // namespace sheetrun
