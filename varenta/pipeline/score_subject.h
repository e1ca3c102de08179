#pragma once
// Scoring one subject: everything that turns the answers and the age of the
// run state into numbers, in one place, for every program that scores.
// Varenta's run driver calls it before the report; varenta-export calls it
// for each subject of a table. Plain C++, no Qt.
#include "varenta/scoring/scoring.h"
#include "varenta/core/run_state.h"

#include <optional>
#include <string_view>

namespace varenta {

// Raw scores from Answers, the norm group of Age, standard scores from that
// group's tables (left as they are when the age falls in no group) and the
// code type of the basic standard scores into CodeType. Returns the norm
// group applied, if any.
std::optional<NormGroup> ScoreSubject(RunState& state);

// "Adlescnt", "Adult1", "Adult2", "Adult3"; "none" for no group.
std::string_view NormGroupName(std::optional<NormGroup> group);

}  // namespace varenta
