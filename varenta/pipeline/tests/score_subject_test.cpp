#include "varenta/pipeline/score_subject.h"
#include "varenta/scoring/tests/score_arrays.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace varenta {
namespace {

using testing::Scores;
using testing::ToArray;

TEST(ScoreSubject, RawScoresNormGroupStandardScoresAndCodeType)
{
    struct Case {
        int fill;
        int age;
        std::string group;
        Scores raw;
        Scores standard;
        std::string code;
    };
    const Case cases[] = {
        // Every answer yes, adolescent norms: only O stands out.
        {1, 22, "Adlescnt", {0, 3, 5, 6, 7, 5, 2, 9}, {49, 57, 53, 48, 45, 50, 41, 63}, "5+"},
        // Every answer no, early adult norms: A is low.
        {-1, 23, "Adult1", {0, 5, 5, 6, 5, 7, 10, 3}, {50, 68, 52, 50, 38, 51, 57, 46}, "2-"},
        // No norm group: standard scores stay 0, which reads as "1-2-".
        {0, 151, "none", {70, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, "1-2-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        RunState state;
        state.Answers.Fill(c.fill);
        state.Age = c.age;
        EXPECT_EQ(NormGroupName(ScoreSubject(state)), c.group);
        EXPECT_EQ(ToArray(state.RawScores), c.raw);
        EXPECT_EQ(ToArray(state.StandardScores), c.standard);
        EXPECT_EQ(state.CodeType, c.code);
    }
}

}  // namespace
}  // namespace varenta
