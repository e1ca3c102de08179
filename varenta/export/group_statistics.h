#pragma once
// Group statistics of the exported subjects: means and sample standard
// deviations of raw and standard scores, Cronbach's alpha of each keyed
// scale, and item statistics of the basic scales.
//
// Only complete subjects (kItemCount answers) count. The accumulators are integer
// sums (counts, sums of squares and cross products), so their size does
// not depend on the number of subjects and the results are exact up to the
// final division.
#include "varenta/export/subject_table.h"
#include "varenta/scoring/scoring_key.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varenta::table {

struct ScaleStatistics {
    std::string group;  // all, MALE, FEMALE or a norm group
    std::string scale;  // Q, F, Att, E, A, C, N, O
    std::int64_t n = 0;
    std::optional<double> meanRaw, sdRaw, meanT, sdT, alpha;
};

struct ItemStatistics {
    std::string scale;  // E, A, C, N, O
    int item = 0;
    std::optional<double> p, rDrop, alphaDrop;
};

class GroupStatistics {
public:
    GroupStatistics();

    // Counts a complete subject in "all", its sex and its norm group;
    // ignores an incomplete one.
    void Add(const Subject& subject);

    // all, MALE and FEMALE always (n may be 0); each norm group with at
    // least one subject, in age order. Scales in scale order.
    std::vector<ScaleStatistics> ScaleRows() const;

    // Every complete subject; basic scales in order, items by number.
    std::vector<ItemStatistics> ItemRows() const;

    static const std::vector<std::string>& ScaleColumns();
    static const std::vector<std::string>& ItemColumns();

private:
    static constexpr int kKeyed = kScaleCount - 1;  // F .. O
    static constexpr int kMaxItems = MostKeyedItems();

    struct Accumulator {
        std::int64_t n = 0;
        std::array<std::int64_t, kScaleCount> sumRaw{}, sumRaw2{}, sumT{}, sumT2{};
        // Per keyed scale, per key item (in key order): count scored 1 and
        // the sum of the item score times the scale's raw score.
        std::array<std::array<std::int64_t, kMaxItems>, kKeyed> itemSum{}, itemTotal{};
    };

    void AddTo(Accumulator& a, const Subject& s, const std::array<std::array<int, kMaxItems>, kKeyed>& itemScores);

    std::array<Accumulator, 7> groups_;  // all, MALE, FEMALE, 4 norm groups
};

}  // namespace varenta::table
