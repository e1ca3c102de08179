#include "reading_run.h"

#include "card_image.h"
#include "common/errors.h"
#include "marklink.h"
#include "messages.h"
#include "process.h"
#include "common/text_file.h"
#include "varenta/core/messages.h"
#include "varenta/core/subject_files.h"

namespace sheetrun {

namespace {

constexpr int32_t kSheetEmpty = 0x40110000;

}  // namespace

int ExitStatus(RunEnd end, int failedReports)
{
    switch (end) {
    case RunEnd::kStackEnded:
        return failedReports > 0 ? 1 : 0;
    case RunEnd::kCardRejected:
    case RunEnd::kCardFatal:
    case RunEnd::kFileFailed:
        return 1;
    case RunEnd::kReaderNotReady:
        return 2;
    case RunEnd::kFeedFailed:
    case RunEnd::kNoMarks:
        return 3;
    }
    return 1;
}

ReadingRun::ReadingRun(varenta::RunState& state, const ReaderSettings& settings, ReadingUi& ui,
                       std::string handOffPath)
    : state_(state), settings_(settings), ui_(ui), handOffPath_(std::move(handOffPath)),
      buffer_(kMarkBufferBytes)
{
}

RunEnd ReadingRun::Run()
{
    failedCards_.clear();
    const RunEnd end = readCards();
    if (!failedCards_.empty())
        ui_.ShowMessage(messages::FailedCards(failedCards_));
    return end;
}

RunEnd ReadingRun::readCards()
{
    RunEnd end = RunEnd::kStackEnded;
    if (!OpenReader(end)) {
        StopReading(true);
        return end;
    }
    const ShowMessage show = [this](const std::string& text) { ui_.ShowMessage(text); };
    for (;;) {
        ++cardCount_;
        if (!ReadCard(end)) {
            StopReading(end != RunEnd::kCardFatal);
            return end;
        }
        ui_.ShowCardImage(CardImageLines(grid_, cardCount_));
        if (DecodeHeader(grid_, state_, cardError_, show) == CardCheck::kEndAtOnce) {
            StopReading(false);
            return RunEnd::kCardFatal;
        }
        DecodeAnswers(grid_, state_, cardError_, show);
        if (cardError_) {
            StopReading(true);
            return RunEnd::kCardRejected;
        }
        if (!WriteCard(end)) {
            StopReading(true);
            return end;
        }
        runVarenta();
        ui_.Delay(settings_.delaytime);
    }
}

void ReadingRun::runVarenta()
{
    // The card's own files are written and sound whatever varenta does: a
    // card without its report is listed, and the run goes on.
    const int status = ui_.RunVarenta();
    if (status == 0)
        return;
    const std::string card = std::to_string(cardCount_) + "枚目（" +
                             common::FileNameOf(state_.BasePath) + "）";
    failedCards_.push_back(card);
    ui_.ListCardFailure(status == kNotStarted ? messages::VarentaNotStarted(card)
                                              : messages::ReportFailed(card, status));
}

bool ReadingRun::OpenReader(RunEnd& end)
{
    cardCount_ = 0;
    cardError_ = false;
    end = RunEnd::kReaderNotReady;
    if (!OpenDevice()) {
        ui_.ShowMessage(messages::CannotOpenReader());
        return false;
    }
    OMR_SetRecvTimeOut(timeouts_.setupMs);
    OMR_MoveHopper(1);
    if (OMR_SetReadingMethod(3, 0) == 0) {
        ui_.ShowMessage(StepFailed(messages::ReadingMethodRefused()));
        return false;
    }
    if (OMR_SetNumberOfColumnsToRead(kCardPositions) == 0) {
        ui_.ShowMessage(StepFailed(messages::ColumnCountRefused()));
        return false;
    }
    return true;
}

bool ReadingRun::OpenDevice() const
{
    if (settings_.port.empty())
        return OMR_OpenDeviceUSB() == 0;
    return OMR_OpenDeviceSerial(settings_.port.c_str(), settings_.baudrate) == 0;
}

std::string ReadingRun::StepFailed(const std::string& stepMessage) const
{
    if (OMR_GetLastError() != OMR_ERR_TIMEOUT)
        return stepMessage;
    return stepMessage + "\r\n" + messages::ReaderDidNotAnswer();
}

bool ReadingRun::ReadCard(RunEnd& end)
{
    std::fill(buffer_.begin(), buffer_.end(), 0);
    OMR_SetRecvTimeOut(timeouts_.feedMs);
    OMR_FeedSheet();
    const int32_t fed = OMR_GetLastError();
    if (fed != 0) {
        if (fed == kSheetEmpty) {
            // Every card before this feed was read and handed on.
            ui_.ShowMessage(messages::FeedFailed() + "\r\n" + messages::AllCardsRead(cardCount_ - 1));
            end = RunEnd::kStackEnded;
        } else {
            ui_.ShowMessage(StepFailed(messages::FeedFailed()));
            end = RunEnd::kFeedFailed;
        }
        return false;
    }
    OMR_SetRecvTimeOut(timeouts_.marksMs);
    OmrMarkInfo info{0, kInfoRows, kInfoColumns};
    // Over a serial line the library queries the reader only for a call
    // without an info record; the call with the record then copies the
    // marks just fetched. Over USB the one call does both.
    const bool fetched = settings_.port.empty() || OMR_GetMarks(0, nullptr, nullptr) != 0;
    const bool marked = fetched && OMR_GetMarks(0, &info, buffer_.data()) != 0;
    if (!marked || info.rows != kCardRows) {
        ui_.ShowMessage(!marked && OMR_GetLastError() == OMR_ERR_TIMEOUT ? messages::ReaderDidNotAnswer()
                                                                          : messages::NoMarkCard());
        end = RunEnd::kNoMarks;
        return false;
    }
    grid_ = MarkGrid::FromBuffer(buffer_.data());
    if (CheckCardType(grid_, [this](const std::string& text) { ui_.ShowMessage(text); }) ==
        CardCheck::kEndAtOnce) {
        end = RunEnd::kCardFatal;
        return false;
    }
    return true;
}

bool ReadingRun::WriteCard(RunEnd& end)
{
    try {
        WriteCardAnswers(state_);
        WriteCardRemarks(state_);
        varenta::WriteHandOffFile(handOffPath_, state_.BasePath, cardCount_);
    } catch (const common::IoError& failure) {
        ui_.ShowMessage(varenta::messages::WithReason(messages::CannotWriteFile(), failure));
        end = RunEnd::kFileFailed;
        return false;
    } catch (const common::InputError&) {
        // A data directory whose name Shift-JIS cannot hold.
        ui_.ShowMessage(messages::CannotWriteFile());
        end = RunEnd::kFileFailed;
        return false;
    }
    return true;
}

void ReadingRun::StopReading(bool returnHopper)
{
    OMR_SetRecvTimeOut(timeouts_.setupMs);
    if (returnHopper)
        OMR_MoveHopper(0);
    OMR_CloseDevice();
}

}  // namespace sheetrun
