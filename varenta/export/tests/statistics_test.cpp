#include "varenta/export/group_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace varenta::table {
namespace {

// A complete subject whose only "yes" answers are the given items; every
// other answer is "?" (0).
Subject WithYes(const std::string& sex, int age, const std::vector<int>& yesItems)
{
    RunState state;
    state.BasePath = "s";
    state.Sex = sex;
    state.Age = age;
    state.CurrentItem = kItemCount;
    for (int item : yesItems)
        state.Answers[item] = 1;
    return ScoredSubject(state);
}

const ScaleStatistics& Row(const std::vector<ScaleStatistics>& rows, const std::string& group,
                           const std::string& scale)
{
    for (const auto& r : rows)
        if (r.group == group && r.scale == scale)
            return r;
    throw std::runtime_error("no row " + group + " " + scale);
}

const ItemStatistics& Item(const std::vector<ItemStatistics>& rows, int item)
{
    for (const auto& r : rows)
        if (r.scale == "E" && r.item == item)
            return r;
    throw std::runtime_error("no item " + std::to_string(item));
}

// Five subjects who vary only on the E items 3, 11 and 19 (all scored on
// "yes"); E's nine other items are never scored. Worked by hand:
//   item scores (3, 11, 19) and E:  111 3, 110 2, 100 1, 000 0, 111 3
//   item variances 0.2, 0.3, 0.3 (sum 0.8); variance of E 1.7, mean 1.8
//   alpha = 12/11 (1 - 0.8/1.7) = 0.577540
//   item 3:  p 0.8, rest 2 1 0 0 2: cov 0.25, var 1.0, r = 0.25/sqrt(0.2) = 0.559017,
//            alpha without it = 11/10 (1 - 0.6/1.0) = 0.44
//   item 11: p 0.6, rest 2 1 1 0 2: cov 0.35, var 0.7, r = 0.35/sqrt(0.21) = 0.763763,
//            alpha without it = 11/10 (1 - 0.5/0.7) = 0.314286
//   item 4 (never scored): p 0, no r, alpha without it = 11/10 (1 - 0.8/1.7) = 0.517647
class FiveSubjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        stats.Add(WithYes("MALE", 30, {3, 11, 19}));
        stats.Add(WithYes("MALE", 30, {3, 11}));
        stats.Add(WithYes("FEMALE", 30, {3}));
        stats.Add(WithYes("FEMALE", 30, {}));
        stats.Add(WithYes("", 30, {3, 11, 19}));
    }
    GroupStatistics stats;
};

TEST_F(FiveSubjects, MeansDeviationsAndAlphaOfE)
{
    auto rows = stats.ScaleRows();
    const ScaleStatistics& e = Row(rows, "all", "E");
    EXPECT_EQ(e.n, 5);
    EXPECT_NEAR(*e.meanRaw, 1.8, 1e-9);
    EXPECT_NEAR(*e.sdRaw, std::sqrt(1.7), 1e-9);
    EXPECT_NEAR(*e.alpha, 12.0 / 11.0 * (1 - 0.8 / 1.7), 1e-9);
    // Standard scores of early adults: E raw 3, 2, 1, 0, 3 give 45, 43, 40, 34, 45.
    EXPECT_NEAR(*e.meanT, 41.4, 1e-9);
    EXPECT_NEAR(*e.sdT, std::sqrt(21.3), 1e-9);  // deviations 3.6 1.6 -1.4 -7.4 3.6
}

TEST_F(FiveSubjects, GroupsAndWhereAlphaIsEmpty)
{
    auto rows = stats.ScaleRows();
    // all, MALE, FEMALE and the one norm group present, eight scales each;
    // the subject with another sex line counts in "all" only.
    ASSERT_EQ(rows.size(), 4u * 8u);
    EXPECT_EQ(rows.front().group, "all");
    EXPECT_EQ(rows.back().group, "Adult1");
    EXPECT_EQ(Row(rows, "Adult1", "E").n, 5);
    EXPECT_EQ(Row(rows, "MALE", "E").n, 2);
    EXPECT_EQ(Row(rows, "FEMALE", "E").n, 2);
    // Q has no key: no alpha. F is never scored: its total varies not.
    EXPECT_FALSE(Row(rows, "all", "Q").alpha);
    EXPECT_TRUE(Row(rows, "all", "Q").sdRaw);
    EXPECT_FALSE(Row(rows, "all", "F").alpha);
    // MALE: E 3 and 2, only item 19 varies: its variance is the total's.
    EXPECT_NEAR(*Row(rows, "MALE", "E").alpha, 0.0, 1e-12);
}

TEST_F(FiveSubjects, ItemStatisticsOfE)
{
    auto items = stats.ItemRows();
    ASSERT_EQ(items.size(), 60u);  // five basic scales of 12 items
    EXPECT_EQ(items.front().scale, "E");
    EXPECT_EQ(items.front().item, 3);  // by item number within a scale
    EXPECT_EQ(items[1].item, 4);
    EXPECT_EQ(items.back().scale, "O");

    const ItemStatistics& i3 = Item(items, 3);
    EXPECT_NEAR(*i3.p, 0.8, 1e-12);
    EXPECT_NEAR(*i3.rDrop, 0.25 / std::sqrt(0.2), 1e-9);
    EXPECT_NEAR(*i3.alphaDrop, 0.44, 1e-9);
    const ItemStatistics& i11 = Item(items, 11);
    EXPECT_NEAR(*i11.p, 0.6, 1e-12);
    EXPECT_NEAR(*i11.rDrop, 0.35 / std::sqrt(0.21), 1e-9);
    EXPECT_NEAR(*i11.alphaDrop, 1.1 * (1 - 0.5 / 0.7), 1e-9);
    const ItemStatistics& i4 = Item(items, 4);
    EXPECT_NEAR(*i4.p, 0.0, 1e-12);
    EXPECT_FALSE(i4.rDrop);
    EXPECT_NEAR(*i4.alphaDrop, 1.1 * (1 - 0.8 / 1.7), 1e-9);
}

TEST(GroupStatistics, IncompleteSubjectsDoNotCount)
{
    GroupStatistics stats;
    Subject partial = WithYes("MALE", 30, {3});
    partial.answered = 69;
    stats.Add(partial);
    auto rows = stats.ScaleRows();
    ASSERT_EQ(rows.size(), 3u * 8u);  // no norm group is present
    for (const auto& r : rows) {
        EXPECT_EQ(r.n, 0);
        EXPECT_FALSE(r.meanRaw);
        EXPECT_FALSE(r.sdRaw);
        EXPECT_FALSE(r.alpha);
    }
    for (const auto& i : stats.ItemRows())
        EXPECT_FALSE(i.p);
}

}  // namespace
}  // namespace varenta::table
