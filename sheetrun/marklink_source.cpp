#include "marklink_source.h"

#include "marklink.h"
#include "messages.h"
#include "reading_run.h"

#include <algorithm>
#include <vector>

namespace sheetrun {

namespace {

constexpr int32_t kSheetEmpty = 0x40110000;

// A step's limit for each wait on the reader: for its answers, and over USB
// for taking the command (the library's default is a minute for either).
void SetStepTimeout(int milliseconds)
{
    OMR_SetRecvTimeOut(milliseconds);
    OMR_SetSendTimeOut(milliseconds);
}

}  // namespace

bool MarklinkSource::Open(ReadingUi& ui)
{
    if (!OpenDevice()) {
        ui.ShowMessage(messages::CannotOpenReader());
        return false;
    }
    SetStepTimeout(timeouts_.setupMs);
    OMR_MoveHopper(1);
    if (OMR_SetReadingMethod(3, 0) == 0) {
        ui.ShowMessage(StepFailed(messages::ReadingMethodRefused()));
        return false;
    }
    if (OMR_SetNumberOfColumnsToRead(kCardPositions) == 0) {
        ui.ShowMessage(StepFailed(messages::ColumnCountRefused()));
        return false;
    }
    return true;
}

bool MarklinkSource::OpenDevice() const
{
    if (settings_.port.empty())
        return OMR_OpenDeviceUSB() == 0;
    return OMR_OpenDeviceSerial(settings_.port.c_str(), settings_.baudrate) == 0;
}

std::string MarklinkSource::StepFailed(const std::string& stepMessage) const
{
    if (OMR_GetLastError() != OMR_ERR_TIMEOUT)
        return stepMessage;
    return stepMessage + "\r\n" + messages::ReaderDidNotAnswer();
}

CardSource::Feed MarklinkSource::Next(int cardCount, SourcedCard& card, RunEnd& end, ReadingUi& ui)
{
    std::vector<unsigned char> buffer(kMarkBufferBytes, 0);
    SetStepTimeout(timeouts_.feedMs);
    OMR_FeedSheet();
    const int32_t fed = OMR_GetLastError();
    if (fed != 0) {
        if (fed == kSheetEmpty) {
            // Every card before this feed was read and handed on.
            ui.ShowMessage(messages::FeedFailed() + "\r\n" + messages::AllCardsRead(cardCount - 1));
            end = RunEnd::kStackEnded;
        } else {
            ui.ShowMessage(StepFailed(messages::FeedFailed()));
            end = RunEnd::kFeedFailed;
        }
        return Feed::kEnded;
    }
    SetStepTimeout(timeouts_.marksMs);
    OmrMarkInfo info{0, kInfoRows, kInfoColumns};
    // Over a serial line the library queries the reader only for a call
    // without an info record; the call with the record then copies the
    // marks just fetched. Over USB the one call does both.
    const bool fetched = settings_.port.empty() || OMR_GetMarks(0, nullptr, nullptr) != 0;
    const bool marked = fetched && OMR_GetMarks(0, &info, buffer.data()) != 0;
    if (!marked || info.rows != kCardRows) {
        ui.ShowMessage(!marked && OMR_GetLastError() == OMR_ERR_TIMEOUT ? messages::ReaderDidNotAnswer()
                                                                         : messages::NoMarkCard());
        end = RunEnd::kNoMarks;
        return Feed::kEnded;
    }
    std::copy_n(buffer.begin(), kCardBytes, card.marks.begin());
    return Feed::kCard;
}

void MarklinkSource::Stop(bool returnHopper)
{
    SetStepTimeout(timeouts_.setupMs);
    if (returnHopper)
        OMR_MoveHopper(0);
    OMR_CloseDevice();
}

}  // namespace sheetrun
