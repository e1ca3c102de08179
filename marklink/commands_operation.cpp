// Feeding and operation settings: feed mode ("FM"), sheet thickness ("FT"),
// warning errors ("WE"), operating panel ("PO"), buzzer ("BZ"),
// identification ("ID"), sleep time ("SE", queried as "ES") and individual
// data ("IE").
#include <cstdio>
#include <cstring>

#include "command.h"
#include "marklink.h"

using namespace marklink::command;

namespace {

// If bit 28 is set in the flags, the warnings are restored.
constexpr int32_t kDefaultWarnings = 0x10000000;
constexpr int kWarningBits = 6;  // flag bits 16-21
constexpr int kIdLength = 20;
constexpr int kIndividualDataMax = 22;

}  // namespace

extern "C" {

int32_t OMR_SetSheetFeedMode(int32_t mode, int32_t value)
{
    if (mode == OMR_DEFAULT)
        return SetText("FM3");
    if (mode == 0)
        return SetText("FM1,0");
    // Mode 1 needs a value of 0-99; mode 0 ignores the value.
    if (mode == 1 && value >= 0 && value <= 99)
        return Set("FM1,1,%02d", value);
    return Refuse(0);
}

int32_t OMR_GetSheetFeedMode(int32_t* mode, int32_t* value)
{
    if (mode == nullptr || value == nullptr)
        return Refuse(0);
    if (!Query("FM2", 4))
        return 0;
    const Reply reply;
    // The payload is "m?vv": the mode at 0 and the value at 2-3.
    const auto modeValue = reply.Parse(0, 1);
    const auto valueValue = reply.Parse(2, 2);
    if (!modeValue || !valueValue)
        return Malformed(0);
    *mode = *modeValue;
    *value = *valueValue;
    return 1;
}

int32_t OMR_SetSheetThickness(int32_t thickness)
{
    if (thickness == OMR_DEFAULT)
        return SetText("FT3");
    if (thickness < 0 || thickness > 5)
        return Refuse(0);
    return Set("FT1,%1d", thickness);
}

int32_t OMR_GetSheetThickness(void)
{
    if (!Query("FT2", 1))
        return -1;
    const auto thickness = Reply().Parse(0, 1);
    return thickness ? *thickness : Malformed(-1);
}

int32_t OMR_SetWarningError(int32_t flags, int32_t value1, int32_t value2)
{
    // With the restore bit set, every other flag bit and both values are ignored.
    if ((flags & kDefaultWarnings) != 0)
        return SetText("WE3");
    if (value1 < 1 || value1 > 155 || value2 < 1 || value2 > 16)
        return Refuse(0);
    int bit[kWarningBits];
    // For example, flags 0x00050000 set bits 16 and 18, so bit[0] and bit[2] are 1.
    for (int k = 0; k < kWarningBits; ++k)
        bit[k] = (flags >> (16 + k)) & 1;
    return Set("WE1,%1d,%1d,%1d,%1d,%1d,%1d,%03d,%02d", bit[0], bit[1], bit[2], bit[3], bit[4], bit[5], value1, value2);
}

int32_t OMR_GetWarningError(int32_t* flags, int32_t* value1, int32_t* value2)
{
    if (flags == nullptr || value1 == nullptr || value2 == nullptr)
        return Refuse(0);
    if (!Query("WE2", 15))
        return 0;
    const Reply reply;
    int32_t bits = 0;
    for (int k = 0; k < kWarningBits; ++k) {
        // Flags sit at 0, 2, … 10, value1 at 12-14 and value2 at 16-17.
        if (reply.At(2 * k) == '1')
            bits |= 1 << (16 + k);
    }
    const auto first = reply.Parse(12, 3);
    const auto second = reply.Parse(16, 2);
    if (!first || !second)
        return Malformed(0);
    *flags = bits;
    *value1 = *first;
    *value2 = *second;
    return 1;
}

int32_t OMR_SetPanelConfig(int32_t setting)
{
    return SetChoice(setting, {{0, "PO1,0"}, {1, "PO1,1"}, {OMR_DEFAULT, "PO3"}});
}

int32_t OMR_GetPanelConfig(void)
{
    if (!Query("PO2", 1))
        return -1;
    const auto setting = Reply().Parse(0, 1);
    return setting ? *setting : Malformed(-1);
}

int32_t OMR_SetBuzzerConfig(int32_t setting, int32_t option)
{
    if (setting == OMR_DEFAULT)
        return SetText("BZ3");
    if (setting == 0)
        return SetText("BZ1,0");
    if (setting >= 1 && setting <= 5 && option >= 1 && option <= 3)
        return Set("BZ1,1,%01d,%01d", setting, option);
    return Refuse(0);
}

int32_t OMR_GetBuzzerConfig(int32_t* setting, int32_t* option)
{
    if (setting == nullptr || option == nullptr)
        return Refuse(0);
    if (!Query("BZ2", 5))
        return 0;
    const Reply reply;
    // A '0' at the start means off, and both outputs become 0 without any further parsing.
    if (reply.At(0) == '0') {
        *setting = 0;
        *option = 0;
    } else {
        // Setting and option are read from offsets 2 and 4.
        const auto settingValue = reply.Parse(2, 1);
        const auto optionValue = reply.Parse(4, 1);
        if (!settingValue || !optionValue)
            return Malformed(0);
        *setting = *settingValue;
        *option = *optionValue;
    }
    return 1;
}

int32_t OMR_SetID(const void* id)
{
    // A null id is not refused; it restores the identification.
    if (id == nullptr)
        return SetText("ID3");
    // The block is "1," followed by 20 bytes copied from id, so id must hold 20 readable bytes.
    char block[2 + kIdLength] = {'1', ','};
    std::memcpy(block + 2, id, kIdLength);
    return SetData("ID", block, sizeof block);
}

int32_t OMR_GetID(void* id)
{
    if (id == nullptr)
        return Refuse(0);
    // The buffer is cleared first, so a failed query leaves 20 zero bytes.
    std::memset(id, 0, kIdLength);
    if (!Query("ID2", kIdLength))
        return 0;
    // The first 20 payload bytes are copied as they are, with no echo skipped.
    std::memcpy(id, Reply().Data(), kIdLength);
    return 1;
}

int32_t OMR_SetSleepTime(int32_t first, int32_t second)
{
    // A default first value restores, whatever the second value is.
    if (first == OMR_DEFAULT)
        return SetText("SE3");
    if (first < 0 || first > 60 || second < 0 || second > 60)
        return Refuse(0);
    return Set("SE1,%02d,%02d", first, second);
}

int32_t OMR_GetSleepTime(int32_t* first, int32_t* second)
{
    if (first == nullptr || second == nullptr)
        return Refuse(0);
    if (!Query("ES2", 7))
        return 0;
    const Reply reply;
    // The two values are read from offsets 2-3 and 5-6.
    const auto firstValue = reply.Parse(2, 2);
    const auto secondValue = reply.Parse(5, 2);
    if (!firstValue || !secondValue)
        return Malformed(0);
    *first = *firstValue;
    *second = *secondValue;
    return 1;
}

int32_t OMR_SetIndividualData(int32_t slot, const void* data, int32_t length)
{
    // -1 selects the restore command.
    if (slot == -1)
        return SetText("IE3");
    if (slot < 0 || slot > 5 || length < 0 || length > kIndividualDataMax || (data == nullptr && length > 0))
        return Refuse(0);
    // The block starts with the slot digit '0'-'5' and a comma. A length of 0 sends just those two
    // characters.
    char block[2 + kIndividualDataMax] = {static_cast<char>('0' + slot), ','};
    if (length > 0)
        std::memcpy(block + 2, data, static_cast<std::size_t>(length));
    return SetData("IE", block, 2 + length);
}

int32_t OMR_GetIndividualData(int32_t slot, void* buffer)
{
    if (buffer == nullptr)
        return Refuse(0);
    // The payload is copied from offset 2, so the buffer must hold Length() - 2 bytes, which is at
    // least 18.
    if (!Run("IE2,%01d", slot) || !Expect(20))
        return 0;
    CopyPayloadFrom(2, buffer);
    return 1;
}

}  // extern "C"
