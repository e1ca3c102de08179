// The status pair decoding of every reply: two pairs of any bytes, their
// codes, the combined code and its English and Japanese messages.
#include "marklink.h"
#include "status.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    // As the library keeps them: two characters, then zero bytes.
    char pair0[4] = {static_cast<char>(data[0]), static_cast<char>(data[1])};
    char pair1[4] = {static_cast<char>(data[2]), static_cast<char>(data[3])};
    const std::uint32_t front = marklink::DecodeStatusPair(pair0, 0);
    const std::uint32_t back = marklink::DecodeStatusPair(pair1, 1);
    const std::uint32_t both = marklink::CombineStatusPairs(pair0, pair1);
    if (both != front && both != back && both != 0x40120003u && both != 0x40120004u)
        std::abort();
    std::int32_t extra = 0;
    std::memcpy(&extra, data + 4, std::min<std::size_t>(size - 4, sizeof extra));
    for (std::uint32_t code : {front, back, both, static_cast<std::uint32_t>(extra)})
        for (std::int32_t language : {0, 1, 2, 3, extra})
            if (const char* text = OMR_FormatMessage(static_cast<std::int32_t>(code), language))
                (void)std::strlen(text);
            else
                std::abort();
    return 0;
}
