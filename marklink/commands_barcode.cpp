// Barcode unit settings ("BC"), barcode data ("BD") and the barcode unit's
// pass-through command ("MM").
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "command.h"
#include "marklink.h"

using namespace marklink::command;

namespace {

// Ten pairs means 20 ints in the caller's array. The reply is "2" plus ten ",ddd,ddd" groups,
// which is 81 characters and matches Expect(81).
constexpr int kAreaPairs = 10;

// A 4-bit option field as the digit the reader takes: v - 1, held to 0-9.
char OptionDigit(int32_t field)
{
    // Worked values: field 0 gives '0' (clamped up), field 5 gives '4', and field 15 gives '9'
    // (clamped down).
    return static_cast<char>('0' + std::clamp(field - 1, 0, 9));
}

// The option field a reply digit stands for; 15 for anything else.
int32_t OptionField(char digit)
{
    // This inverts OptionDigit only for fields 1-10; '4' reads back as 5.
    return digit >= '0' && digit <= '9' ? digit - '0' + 1 : 15;
}

std::string AreaCommand(const int32_t* pairs)
{
    char field[40];
    // The first pair is always written, even when it holds zeros.
    std::snprintf(field, sizeof field, "BC1,2,%03d,%03d", pairs[0], pairs[1]);
    std::string text = field;
    int pair = 1;
    // Pairs are taken until the first one with a coordinate of 0 or less; later positive pairs are
    // dropped. For {5,10,20,30,0,…}, this yields "BC1,2,005,010,020,030" followed by eight
    // ",000,000".
    for (; pair < kAreaPairs && pairs[2 * pair] > 0 && pairs[2 * pair + 1] > 0; ++pair) {
        std::snprintf(field, sizeof field, ",%03d,%03d", pairs[2 * pair], pairs[2 * pair + 1]);
        text += field;
    }
    for (; pair < kAreaPairs; ++pair)
        text += ",000,000";
    return text;
}

}  // namespace

extern "C" {

int32_t OMR_SetBarcodeReaderUnit(int32_t unit)
{
    return SetChoice(unit, {{0, "BC1,1,0"}, {1, "BC1,1,1"}, {OMR_DEFAULT, "BC3,1"}});
}

int32_t OMR_GetBarcodeReaderUnit(void)
{
    return SwitchQuery("BC2,1", 3, 2);
}

int32_t OMR_SetBarCodeArea(const int32_t* pairs)
{
    if (pairs == nullptr)
        return Refuse(0);
    // A default marker in the first entry restores the area, whatever the other entries hold.
    if (pairs[0] == OMR_DEFAULT)
        return SetText("BC3,2");
    return SetText(AreaCommand(pairs));
}

int32_t OMR_GetBarCodeArea(int32_t* pairs)
{
    if (pairs == nullptr)
        return Refuse(0);
    if (!RunText("BC2,2"))
        return 0;
    // A reply too short gives -1 here, while a failed exchange gives 0.
    if (!Expect(81))
        return -1;
    const Reply reply;
    if (reply.At(0) != '2')
        return Malformed(0);
    for (int pair = 0; pair < kAreaPairs; ++pair) {
        // Pair 3 starts at 25: ',' at 25, x at 26-28, ',' at 29 and y at 30-32.
        const int at = 1 + 8 * pair;  // ",ddd,ddd"
        // Pair by pair: a malformed pair leaves the earlier ones written.
        const auto x = reply.Parse(at + 1, 3);
        const auto y = reply.Parse(at + 5, 3);
        if (reply.At(at) != ',' || reply.At(at + 4) != ',' || !x || !y)
            return Malformed(0);
        pairs[2 * pair] = *x;
        pairs[2 * pair + 1] = *y;
    }
    return 1;
}

int32_t OMR_SetBarCodeReadType(int32_t bits)
{
    if (bits == OMR_DEFAULT)
        return SetText("BC3,3");
    std::string text = "BC1,3";
    // Bit k becomes the k-th field and bits above 7 are ignored. For example, bits 0x05 gives
    // "BC1,3,1,0,1,0,0,0,0,0".
    for (int bit = 0; bit < 8; ++bit)
        text += (bits & (1 << bit)) != 0 ? ",1" : ",0";
    return SetText(text);
}

int32_t OMR_GetBarCodeReadType(int32_t* bits)
{
    if (bits == nullptr)
        return Refuse(0);
    *bits = 0;
    if (!Query("BC2,3", 17, "3,"))
        return 0;
    const Reply reply;
    for (int bit = 0; bit < 8; ++bit) {
        // Fields sit at 2, 4, … 16 after the "3," echo. Any character other than '1' leaves its
        // bit clear; *bits was zeroed first, so a failed query leaves 0.
        if (reply.At(2 + 2 * bit) == '1')
            *bits |= 1 << bit;
    }
    return 1;
}

int32_t OMR_SetBarCodeCheckDigit(char kind, int32_t setting)
{
    if (setting == OMR_DEFAULT)
        return Set("BC3,4,%c", kind);
    return Set("BC1,4,%c,%01d", kind, setting);
}

int32_t OMR_GetBarCodeCheckDigit(char kind, int32_t* setting)
{
    if (setting == nullptr)
        return Refuse(0);
    // Because the echo includes `kind`, a reply for another kind fails Expect.
    const char echo[] = {'4', ',', kind, ','};
    if (!Run("BC2,4,%c", kind) || !Expect(5, std::string_view(echo, sizeof echo)))
        return 0;
    const auto value = Reply().Parse(4, 1);
    if (!value)
        return Malformed(0);
    *setting = *value;
    return 1;
}

int32_t OMR_SetBarCodeOption(char kind, int32_t option)
{
    // -1 selects the restore command here.
    if (option == -1)
        return Set("BC3,5,%c", kind);
    // The low nibble gives the first digit and the high nibble the second; option 0x23 sends '2'
    // then '1'.
    return Set("BC1,5,%c,%c,%c", kind, OptionDigit(option & 0xF), OptionDigit((option >> 4) & 0xF));
}

int32_t OMR_GetBarCodeOption(char kind, int32_t* option)
{
    if (option == nullptr)
        return Refuse(0);
    const char echo[] = {'5', ',', kind, ','};
    if (!Run("BC2,5,%c", kind) || !Expect(7, std::string_view(echo, sizeof echo)))
        return 0;
    const Reply reply;
    *option = OptionField(reply.At(4)) | (OptionField(reply.At(6)) << 4);
    return 1;
}

int32_t OMR_GetBarcodeInfo(int32_t* first, int32_t* second)
{
    if (first == nullptr || second == nullptr)
        return Refuse(0);
    if (!Query("BD1", 7, "1,"))
        return 0;
    const Reply reply;
    // The payload is "1,dd,dd".
    const auto firstValue = reply.Parse(2, 2);
    const auto secondValue = reply.Parse(5, 2);
    if (reply.At(4) != ',' || !firstValue || !secondValue)
        return Malformed(0);
    *first = *firstValue;
    *second = *secondValue;
    return 1;
}

int32_t OMR_GetBarcodeData(int32_t number, char* kind, int32_t* length, char* buffer)
{
    if (kind == nullptr || length == nullptr || buffer == nullptr)
        return Refuse(0);
    if (!Run("BD2,%02d", number) || !Expect(4, "2,"))
        return 0;
    const Reply reply;
    // A payload with no data part still succeeds, reporting kind 0 and length 0.
    if (reply.Length() < 7) {
        *kind = 0;
        *length = 0;
        return 1;
    }
    *kind = reply.At(5);
    // On entry *length is the buffer capacity. With a 12-byte payload and capacity 100, 5 bytes
    // are taken; a negative capacity gives 0.
    const int32_t count = std::max(0, std::min(*length, reply.Length() - 7));
    std::strncpy(buffer, reply.Data() + 7, static_cast<std::size_t>(count));
    *length = count;
    return 1;
}

int32_t OMR_ControlBarcode(const void* data, char* reply, int32_t* length)
{
    if (reply == nullptr || length == nullptr)
        return Refuse(0);
    // *length goes in as the size of the data sent and comes out as the whole reply length, header
    // included.
    if (!RunData("MM", data, *length))
        return 0;
    CopyText(reply);
    *length = marklink::command::ReplyLength();
    return 1;
}

}  // extern "C"
