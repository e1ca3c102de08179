#pragma once
// Scale tables of the run state as plain arrays, for comparing whole rows of
// scores in the scoring tests.
#include "varenta/core/run_state.h"

#include <array>

namespace varenta::testing {

using Scores = std::array<int, kScaleCount>;  // ?, F, Att, E, A, C, N, O

inline Scores ToArray(const OneBased<int, kScaleCount>& table)
{
    Scores out{};
    for (int s = 1; s <= kScaleCount; ++s)
        out[static_cast<std::size_t>(s - 1)] = table[s];
    return out;
}

}  // namespace varenta::testing
