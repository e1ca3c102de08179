/*
 * Scores one subject in a fixed order: raw scores, the age's norm group, standard scores only when
 * a group exists, then the code type from whatever standard scores stand.
 */
#include "score_subject.h"

#include "varenta/interpretation/chkcode.h"

namespace varenta {

std::optional<NormGroup> ScoreSubject(RunState& state)
{
    ScoreRawScales(state);
    std::optional<NormGroup> group = NormGroupForAge(state.Age);
    if (group)
        ConvertToStandardScores(state, *group);
    MakeCodeType(state);
    return group;
}

std::string_view NormGroupName(std::optional<NormGroup> group)
{
    if (!group)
        return "none";
    switch (*group) {
    case NormGroup::Adlescnt: return "Adlescnt";
    case NormGroup::Adult1: return "Adult1";
    case NormGroup::Adult2: return "Adult2";
    case NormGroup::Adult3: return "Adult3";
    }
    // Reached only by a value outside the four named groups.
    return "none";
}

}  // namespace varenta
