// Card decoding from a 300-byte mark buffer (shorter inputs are padded with
// blank cells): the card type, file number, age, sex and the kItemCount answers.
// Every message is Shift-JIS; every answer is yes, no or unanswered.
#include "common/sjis.h"
#include "sheetrun/card.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t buffer[sheetrun::kCardBytes] = {};
    std::memcpy(buffer, data, std::min(size, sizeof buffer));
    const sheetrun::MarkGrid grid = sheetrun::MarkGrid::FromBuffer(buffer);

    const sheetrun::ShowMessage show = [](const std::string& text) {
        if (text.empty())
            std::abort();
        sjis::ToUtf8(text);  // throws (and so fails) on bytes that are not Shift-JIS
    };
    varenta::RunState state;
    if (sheetrun::CheckCardType(grid, show) == sheetrun::CardCheck::kEndAtOnce)
        return 0;
    bool cardError = false;
    if (sheetrun::DecodeHeader(grid, state, cardError, show) == sheetrun::CardCheck::kEndAtOnce)
        return 0;
    sheetrun::DecodeAnswers(grid, state, cardError, show);
    for (int item = 1; item <= varenta::kItemCount; ++item)
        if (state.Answers[item] < -1 || state.Answers[item] > 1)
            std::abort();
    if (!cardError && (state.Age < 0 || state.Age > 99 || state.BasePath.empty()))
        std::abort();
    return 0;
}
