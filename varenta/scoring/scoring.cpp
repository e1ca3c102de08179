/*
 * Turns answers into raw scale scores, and raw scores into standard scores from the norm tables.
 * ScoreRawScales fills RawScores from Answers, and ConvertToStandardScores reads RawScores, so it
 * must run after ScoreRawScales. NormGroupForAge gives the group that ConvertToStandardScores
 * takes.
 */
#include "scoring.h"

#include "varenta/scoring/norm_tables.h"
#include "varenta/scoring/scoring_key.h"

#include <cstddef>

namespace varenta {

namespace {

// Answer codes; an answer with any other value equals none of them and so counts for no scale.
constexpr int kYes = 1;
constexpr int kNo = -1;
constexpr int kUndecidedAnswer = 0;

// KeyWellFormed holds every listed item to 1..kItemCount, so answers[item] stays in range.
int CountMatching(const OneBased<int, kItemCount>& answers, const ItemList& items, int answer)
{
    int count = 0;
    for (int item : items)
        if (answers[item] == answer)
            ++count;
    return count;
}

}  // namespace

// The index of the first matching range becomes the group, which relies on NormGroup listing the
// groups in the order of kNormGroupAges.
std::optional<NormGroup> NormGroupForAge(int age)
{
    for (std::size_t group = 0; group < kNormGroupAges.size(); ++group)
        if (kNormGroupAges[group].Holds(age))
            return static_cast<NormGroup>(group);
    return std::nullopt;
}

void ScoreRawScales(RunState& state)
{
    int undecided = 0;
    for (int answer : state.Answers)
        if (answer == kUndecidedAnswer)
            ++undecided;
    state.RawScores[kUndecided] = undecided;

    // Yes-matches and no-matches add up, and an item in two keys scores for both: item 50 answered
    // 1 gives F 1 and Att 1.
    for (const ScaleKey& key : kScoringKey)
        state.RawScores[key.scale] =
            CountMatching(state.Answers, key.yes, kYes) + CountMatching(state.Answers, key.no, kNo);
}

void ConvertToStandardScores(RunState& state, NormGroup group)
{
    // Look every score up before storing any, so that a raw score out of
    // range leaves StandardScores as they were.
    OneBased<int, kScaleCount> converted;
    // Walks the scales from ? to O in scale order, filling every one of the kScaleCount entries of
    // converted.
    for (int scale = kUndecided; scale <= kOpenness; ++scale)
        converted[scale] = StandardScoreOf(group, static_cast<Scale>(scale), state.RawScores[scale]);
    state.StandardScores = converted;
}

}  // namespace varenta
