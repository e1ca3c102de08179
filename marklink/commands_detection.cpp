// Mark detection settings: density thresholds ("DT"), level shift ("SH"),
// sheet thresholds ("TF"), sensor correction ("AR"), sensor levels ("WB")
// and the back sensor unit ("BR").
#include <algorithm>
#include <vector>

#include "command.h"
#include "marklink.h"

using namespace marklink::command;

namespace {

// 9999 lies outside the -128 to 127 shift range, so it can stand for the restore request.
constexpr int32_t kRestoreShift = 9999;

constexpr int kDensityThresholds = 16;
constexpr int kSheetThresholds = 5;

// n values of 3 digits each, every 4 characters of the payload; all or
// nothing: false (and nothing written) when one of them is no number.
bool ReadThreeDigitValues(int32_t* values, int count)
{
    // Values are read as "ddd," groups, so value i starts at 4 × i. The local array holds at most
    // 16 values, which bounds `count`.
    const Reply reply;
    int32_t read[kDensityThresholds];
    for (int i = 0; i < count; ++i) {
        const auto value = reply.Parse(4 * i, 3);
        if (!value)
            return false;
        read[i] = *value;
    }
    std::copy(read, read + count, values);
    return true;
}

}  // namespace

extern "C" {

int32_t OMR_SetDensityThreshold(int32_t index, int32_t threshold)
{
    // Index 0 is tested before the range check, so the threshold is ignored when restoring.
    if (index == 0)
        return SetText("DT3");
    if (index < 1 || index > 16 || threshold < 0 || threshold > 255)
        return Refuse(0);
    return Set("DT1,%02d,%03d", index, threshold);
}

int32_t OMR_GetDensityThreshold(int32_t* thresholds)
{
    if (thresholds == nullptr)
        return Refuse(0);
    // 63 is 16 groups of 4 characters, less the separator after the last one.
    if (!Query("DT2", 63))
        return 0;
    return ReadThreeDigitValues(thresholds, kDensityThresholds) ? 1 : Malformed(0);
}

int32_t OMR_SetDensityLevelShift(int32_t shift)
{
    if (shift == kRestoreShift)
        return SetText("SH3");
    // The sign is always written: 5 sends "SH1,+005" and -5 sends "SH1,-005".
    if (shift >= 0 && shift <= 127)
        return Set("SH1,+%03d", shift);
    if (shift >= -128 && shift <= -1)
        return Set("SH1,-%03d", -shift);
    return Refuse(0);
}

int32_t OMR_GetDensityLevelShift(void)
{
    // -1 is a valid shift, so the failure value lies outside the range of shifts.
    constexpr int32_t kFailure = 0x8000;
    if (!Query("SH2", 4))
        return kFailure;
    const auto shift = Reply().Parse(0, 4);
    return shift ? *shift : Malformed(kFailure);
}

int32_t OMR_SetSheetThreshold(int32_t level)
{
    if (level == OMR_DEFAULT)
        return SetText("TF3");
    if (level < 1 || level > 5)
        return Refuse(0);
    return Set("TF1,%1d", level);
}

int32_t OMR_GetSheetThreshold(int32_t* levels)
{
    if (levels == nullptr)
        return Refuse(0);
    // 19 is 5 groups of 4 characters, less the final separator.
    if (!Query("TF2", 19))
        return 0;
    return ReadThreeDigitValues(levels, kSheetThresholds) ? 1 : Malformed(0);
}

int32_t OMR_SetSensorCorrection(int32_t mode)
{
    return SetChoice(mode, {{0, "AR3"}, {1, "AR1,0"}, {2, "AR1,1"}});
}

int32_t OMR_GetSensorCorrection(int32_t number, int32_t* values)
{
    if (values == nullptr)
        return Refuse(0);
    // Expect(3) requires at least one value after the first two characters.
    if (!Run("AR2,%1d", number) || !Expect(3))
        return 0;
    // One single-digit value per payload character from the third to the
    // payload's end.
    const Reply reply;
    std::vector<int32_t> read;
    // A payload "0,1234" yields 1, 2, 3, 4. The caller's array must hold Length() - 2 values.
    // Values are collected first, so a bad character writes nothing.
    for (int at = 2; at < reply.Length(); ++at) {
        const auto value = reply.Parse(at, 1);
        if (!value)
            return Malformed(0);
        read.push_back(*value);
    }
    std::copy(read.begin(), read.end(), values);
    return 1;
}

int32_t OMR_SetSensorLevel(int32_t selector)
{
    return SetChoice(selector, {{0, "WB3"}, {1, "WB1,0,0"}, {2, "WB1,0,1"}, {3, "WB1,1,0"}, {4, "WB1,1,1"}});
}

int32_t OMR_GetSensorLevel(int32_t selector, char* buffer)
{
    // Selectors 1-4 map to table entries 0-3.
    static constexpr const char* kQueries[] = {"WB2,0,0", "WB2,0,1", "WB2,1,0", "WB2,1,1"};
    if (selector < 1 || selector > 4 || buffer == nullptr)
        return Refuse(0);
    if (!Query(kQueries[selector - 1], 5))
        return 0;
    // Expect(5) admits payloads of 5 or 6 characters, for which nothing is copied but 1 is still
    // returned.
    CopyPayloadFrom(6, buffer);
    return 1;
}

int32_t OMR_SetBackSensorUnit(int32_t unit)
{
    return SetChoice(unit, {{0, "BR1,0"}, {1, "BR1,1"}, {OMR_DEFAULT, "BR3"}});
}

int32_t OMR_GetBackSensorUnit(void)
{
    return SwitchQuery("BR2", 1, 0);
}

}  // extern "C"
