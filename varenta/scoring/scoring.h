#pragma once
// Raw scale scores from the kItemCount answers, and standard scores from
// the norm tables of the subject's age group.
#include "varenta/core/run_state.h"

#include <cstddef>
#include <optional>

namespace varenta {

// The norm groups, youngest first, in the order of kNormGroupAges.
enum class NormGroup { Adlescnt, Adult1, Adult2, Adult3 };
static_assert(kNormGroupAges.size() == static_cast<std::size_t>(NormGroup::Adult3) + 1);

// The norm group of an age: the group whose kNormGroupAges hold it
// (questionnaire_form.h), none for an age outside them all.
std::optional<NormGroup> NormGroupForAge(int age);

// Raw scores of the eight scales from Answers: ? counts the answers equal
// to 0; each keyed scale counts the answers matching its key (scoring_key.h).
// An answer other than 1, -1 and 0 (a hand-edited answer file) counts
// nowhere, not even as undecided.
void ScoreRawScales(RunState& state);

// Standard scores of the eight scales from RawScores with the group's
// tables (norm_tables.h); all eight are overwritten.
void ConvertToStandardScores(RunState& state, NormGroup group);

}  // namespace varenta
