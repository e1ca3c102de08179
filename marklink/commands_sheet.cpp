// Sheet reading: hopper, reading method, columns to read, feeding a sheet,
// fetching its marks per side, and the housekeeping of the same cycle
// (eject, reset, initial setting, cancel error, raw density levels).
#include <algorithm>
#include <cstring>

#include "command.h"
#include "mark_tables.h"
#include "marklink.h"
#include "protocol.h"
#include "state.h"

using namespace marklink::command;
using marklink::State;

namespace {

// The reply capacity passed with "SF" to ExchangeText.
constexpr std::int32_t kFeedReplyCapacity = 16;
// Upper bound of "NC1"; "%02d" turns 5 into "NC1,05".
constexpr std::int32_t kMaxColumnsToRead = 48;

bool ValidSide(std::int32_t side) { return side == 0 || side == 1; }

}  // namespace

extern "C" {

int32_t OMR_FeedSheet(void)
{
    // The exchange result becomes the last error directly, so 1 means only that the exchange
    // succeeded; whether a sheet was read shows in the status pairs.
    const std::int32_t result = marklink::ExchangeText("SF", kFeedReplyCapacity);
    State().lastError = result;
    return result == OMR_NORMAL ? 1 : 0;
}

int32_t OMR_ReadSheetAndGetData(void)
{
    return SetText("SD");
}

int32_t OMR_GetMarks(int32_t side, OmrMarkInfo* info, void* buffer)
{
    if (!ValidSide(side))
        return Refuse(0);
    marklink::LibraryState& state = State();
    // Checked here because the serial path with an info record makes no exchange that could report
    // the missing connection; without this check it would copy a stale table.
    if (!state.Connected()) {
        state.lastError = OMR_ERR_NOT_CONNECTED;
        return 0;
    }
    marklink::MarkTable& table = state.marks[side];
    // Over USB, or when no info record is given, the reader is queried; over serial with a record,
    // the table kept from the previous fetch is copied.
    const bool query = state.connection == marklink::Connection::kUsb || info == nullptr;
    if (query) {
        if (!Run("MD%01d", side))
            return 0;
        const Reply reply;
        if (!marklink::FillMarkTable(table, reply.Data(), reply.Length())) {
            state.lastError = OMR_ERR_MEMORY;
            return 0;
        }
    }
    table.size = 16;
    // A null info makes this call only a fetch: the table is filled and nothing is copied.
    if (info == nullptr)
        return 1;
    if (!marklink::CopyMarks(table, *info, buffer)) {
        state.lastError = OMR_ERR_MEMORY;
        return 0;
    }
    return 1;
}

int32_t OMR_MoveHopper(int32_t position)
{
    if (position != 0 && position != 1)
        return Refuse(0);
    return Set("HU%1d", position);
}

int32_t OMR_EjectSheet(int32_t destination)
{
    if (destination < 1 || destination > 4)
        return Refuse(0);
    return Set("ER%1d", destination);
}

int32_t OMR_SetReadingMethod(int32_t method, int32_t option)
{
    if (method == OMR_DEFAULT)
        return SetText("RM3");
    // Method 1 takes option 1-9 and method 2 only 2-9, so (2, 1) is refused; methods 3-6 ignore
    // the option.
    if ((method == 1 && option >= 1 && option <= 9) || (method == 2 && option >= 2 && option <= 9))
        return Set("RM1,%1d,%1d", method, option);
    if (method >= 3 && method <= 6)
        return Set("RM1,%1d", method);
    return Refuse(0);
}

int32_t OMR_GetReadingMethod(int32_t* method, int32_t* option)
{
    if (method == nullptr || option == nullptr)
        return Refuse(0);
    if (!Query("RM2", 3))
        return 0;
    const Reply reply;
    // For a reply "1,5" the method is at offset 0 and the option at offset 2; the comma is not
    // checked.
    const auto methodValue = reply.Parse(0, 1);
    const auto optionValue = reply.Parse(2, 1);
    if (!methodValue || !optionValue)
        return Malformed(0);
    *method = *methodValue;
    *option = *optionValue;
    return 1;
}

int32_t OMR_SetNumberOfColumnsToRead(int32_t count)
{
    if (count == 0)
        return SetText("NC3");
    if (count < 1 || count > kMaxColumnsToRead)
        return Refuse(0);
    return Set("NC1,%02d", count);
}

int32_t OMR_GetNumberOfColumnsToRead(void)
{
    if (!Query("NC2", 2))
        return 0;
    const auto count = Reply().Parse(0, 2);
    return count ? *count : Malformed(0);
}

int32_t OMR_GetDensityLevel(int32_t side, char* buffer)
{
    if (!ValidSide(side) || buffer == nullptr)
        return Refuse(0);
    if (!RunText(side == 0 ? "DL0" : "DL1"))
        return 0;
    // Reply length bytes from the payload start: the payload, then zeros
    // (written here rather than read from beyond the receive buffer).
    const Reply reply;
    const std::int32_t total = ReplyLength();
    // The payload is clamped to between 0 and the reply length, so a negative length copies and
    // zeroes nothing.
    const std::int32_t payload = std::max<std::int32_t>(0, std::min(reply.Length(), total));
    if (payload > 0)
        std::memcpy(buffer, reply.Data(), static_cast<std::size_t>(payload));
    if (total > payload)
        std::memset(buffer + payload, 0, static_cast<std::size_t>(total - payload));
    // Success sets the last error to normal explicitly, since the result of RunText is not stored
    // here.
    State().lastError = OMR_NORMAL;
    return 1;
}

int32_t OMR_Reset(void)
{
    return SetText("SR");
}

int32_t OMR_InitialSetting(void)
{
    return SetText("IS");
}

int32_t OMR_CancelError(void)
{
    // Returns the raw exchange result (0 when accepted) rather than 1/0, and leaves the last error
    // as it was.
    return marklink::ExchangeText("CE");
}

}  // extern "C"
