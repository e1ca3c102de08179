#pragma once
// The questionnaire form: how many items it has, what the lines of the
// subject's record hold, the ages its norm groups cover and the answer count
// that makes a yes/no pattern. Every stage, program, tool and text that
// needs one of these facts takes it from here; the items' texts are the item
// file (data/), and which items each scale scores is the scoring key
// (varenta/scoring/scoring_key.h), which is checked against kItemCount.
#include <array>
#include <cstddef>

namespace varenta {

// Items 1..kItemCount; each is answered 1 (yes), -1 (no) or 0 (？).
inline constexpr int kItemCount = 70;

// The subject record, the lines of the remarks file (1..kRemarkLines), and
// the lines whose meaning a stage relies on.
inline constexpr int kRemarkLines = 10;
inline constexpr int kNameLine = 1;      // 氏名
inline constexpr int kAgeLine = 2;       // 年齢: a whole number as typed
inline constexpr int kDateLine = 3;      // 実施日: the date of testing
inline constexpr int kExaminerLine = 4;  // 実施者

// More than this many of the kItemCount answers alike (all yes, or all no)
// is a yes/no answer pattern.
inline constexpr int kPatternLimit = 64;
static_assert(kPatternLimit < kItemCount);

// An inclusive range of ages.
struct AgeRange {
    int first;
    int last;
    constexpr bool Holds(int age) const { return age >= first && age <= last; }
};

// The ages of the four norm groups, youngest first (the order of
// NormGroup, varenta/scoring/scoring.h). An age in none of them (0,
// negative, above the last) is scored in no group.
inline constexpr std::array<AgeRange, 4> kNormGroupAges{{{1, 22}, {23, 39}, {40, 59}, {60, 150}}};

// The face sheet names the oldest group only up to this age; an older
// subject gets the label of an age in no group, although the oldest group's
// tables score it.
inline constexpr int kOldestNamedAge = 99;
static_assert(kNormGroupAges.back().Holds(kOldestNamedAge));

}  // namespace varenta
