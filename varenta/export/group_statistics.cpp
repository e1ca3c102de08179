/*
 * Accumulates integer sums over complete subjects for seven groups (all, each sex, four norm
 * groups) and derives statistics only when rows are asked for. Add scores every key item 0 or 1
 * once, then AddTo adds those scores to each group the subject belongs to. ScaleRows and ItemRows
 * turn the sums into means, deviations, alpha and item statistics. Variances are kept as n (n - 1)
 * times their sample values, a factor that cancels in every ratio.
 */
#include "group_statistics.h"

#include "varenta/pipeline/score_subject.h"
#include "varenta/scoring/scoring_key.h"

#include <algorithm>
#include <cmath>

namespace varenta::table {

namespace {

// The indexes match groups_: 0 is all, 1 and 2 are the sexes, and 3 + group is each norm group.
constexpr std::array<const char*, 7> kGroupNames{"all",    "MALE",   "FEMALE", "Adlescnt",
                                                 "Adult1", "Adult2", "Adult3"};

// Every key item of a scale in key order: the "yes" list, then the "no" list.
struct KeyItem {
    int item;
    int scoredAnswer;
};

// A yes item scores 1 when answered 1, and a no item scores 1 when answered -1.
std::vector<KeyItem> ListKeyItems(const ScaleKey& key)
{
    std::vector<KeyItem> items;
    for (int item : key.yes)
        items.push_back({item, 1});
    for (int item : key.no)
        items.push_back({item, -1});
    return items;
}

const std::vector<KeyItem>& KeyItems(const ScaleKey& key)
{
    static const std::array<std::vector<KeyItem>, 7> all = [] {
        std::array<std::vector<KeyItem>, 7> a;
        for (std::size_t k = 0; k < kScoringKey.size(); ++k)
            a[k] = ListKeyItems(kScoringKey[k]);
        return a;
    }();
    // The index is the key's position found by pointer difference, so key must be an element of
    // kScoringKey itself, not a copy.
    return all[static_cast<std::size_t>(&key - kScoringKey.data())];
}

// n times the sum of products less the product of sums: n (n - 1) times the
// sample covariance, exact in integers.
double Scaled(std::int64_t n, std::int64_t sumAB, std::int64_t sumA, std::int64_t sumB)
{
    // For scores 1, 1, 0, 0: n = 4, sum 2 and sum of squares 2 give 4 * 2 - 2 * 2 = 4, and 4 / (4
    // * 3) = 1/3 is the sample variance.
    return static_cast<double>(n * sumAB - sumA * sumB);
}

std::optional<double> Mean(std::int64_t n, std::int64_t sum)
{
    if (n == 0)
        return std::nullopt;
    return static_cast<double>(sum) / static_cast<double>(n);
}

std::optional<double> SampleSd(std::int64_t n, std::int64_t sum, std::int64_t sum2)
{
    // A sample deviation needs two subjects; with one there is no value rather than zero.
    if (n < 2)
        return std::nullopt;
    double scaled = std::max(0.0, Scaled(n, sum2, sum, sum));
    return std::sqrt(scaled / (static_cast<double>(n) * static_cast<double>(n - 1)));
}

// Cronbach's alpha from n (n - 1)-scaled variances.
std::optional<double> Alpha(int k, double sumItemVariances, double totalVariance)
{
    // Both variances carry the same n (n - 1) factor, so their ratio equals that of the sample
    // variances; a scale with fewer than two items or no spread has no alpha.
    if (k < 2 || totalVariance <= 0)
        return std::nullopt;
    return static_cast<double>(k) / (k - 1) * (1.0 - sumItemVariances / totalVariance);
}

}  // namespace

GroupStatistics::GroupStatistics() = default;

const std::vector<std::string>& GroupStatistics::ScaleColumns()
{
    static const std::vector<std::string> c{"group", "scale", "n", "mean_raw", "sd_raw",
                                            "mean_t", "sd_t",  "alpha"};
    return c;
}

const std::vector<std::string>& GroupStatistics::ItemColumns()
{
    static const std::vector<std::string> c{"scale", "item", "p", "r_drop", "alpha_drop"};
    return c;
}

void GroupStatistics::Add(const Subject& s)
{
    if (!s.Complete())
        return;
    // Zero-initialised, so slots past a scale's item count stay 0 and add nothing in AddTo.
    std::array<std::array<int, kMaxItems>, kKeyed> itemScores{};
    for (std::size_t k = 0; k < kScoringKey.size(); ++k) {
        const std::vector<KeyItem>& items = KeyItems(kScoringKey[k]);
        for (std::size_t i = 0; i < items.size(); ++i)
            itemScores[k][i] =
                s.answers[static_cast<std::size_t>(items[i].item - 1)] == items[i].scoredAnswer;
    }
    AddTo(groups_[0], s, itemScores);
    // Only the exact texts MALE and FEMALE count toward a sex; a subject with no norm group is
    // counted in "all" and its sex group only.
    if (s.sex == "MALE")
        AddTo(groups_[1], s, itemScores);
    else if (s.sex == "FEMALE")
        AddTo(groups_[2], s, itemScores);
    if (s.group)
        AddTo(groups_[3 + static_cast<std::size_t>(*s.group)], s, itemScores);
}

void GroupStatistics::AddTo(Accumulator& a, const Subject& s,
                            const std::array<std::array<int, kMaxItems>, kKeyed>& itemScores)
{
    ++a.n;
    for (std::size_t k = 0; k < kScaleCount; ++k) {
        const std::int64_t raw = s.raw[k], t = s.standard[k];
        a.sumRaw[k] += raw;
        a.sumRaw2[k] += raw * raw;
        a.sumT[k] += t;
        a.sumT2[k] += t * t;
    }
    // Keyed scale k sits at scale position k + 1; position 0 has no key.
    for (std::size_t k = 0; k < static_cast<std::size_t>(kKeyed); ++k) {
        const std::int64_t total = s.raw[k + 1];  // the keyed raw score is the item sum
        for (std::size_t i = 0; i < static_cast<std::size_t>(kMaxItems); ++i) {
            a.itemSum[k][i] += itemScores[k][i];
            a.itemTotal[k][i] += itemScores[k][i] * total;
        }
    }
}

std::vector<ScaleStatistics> GroupStatistics::ScaleRows() const
{
    std::vector<ScaleStatistics> rows;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const Accumulator& a = groups_[g];
        if (g >= 3 && a.n == 0)
            continue;
        for (std::size_t k = 0; k < kScaleCount; ++k) {
            ScaleStatistics row;
            row.group = kGroupNames[g];
            row.scale = kScaleNames[k];
            row.n = a.n;
            row.meanRaw = Mean(a.n, a.sumRaw[k]);
            row.sdRaw = SampleSd(a.n, a.sumRaw[k], a.sumRaw2[k]);
            row.meanT = Mean(a.n, a.sumT[k]);
            row.sdT = SampleSd(a.n, a.sumT[k], a.sumT2[k]);
            // Scale 0 has no key and so no alpha; key k - 1 is the keyed scale at position k.
            if (k > 0 && a.n >= 2) {
                const std::size_t key = k - 1;
                const int items = static_cast<int>(KeyItems(kScoringKey[key]).size());
                double itemVariances = 0;
                for (int i = 0; i < items; ++i) {
                    const std::int64_t x = a.itemSum[key][static_cast<std::size_t>(i)];
                    itemVariances += Scaled(a.n, x, x, x);  // an item score squared is itself
                }
                row.alpha = Alpha(items, itemVariances, Scaled(a.n, a.sumRaw2[k], a.sumRaw[k], a.sumRaw[k]));
            }
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::vector<ItemStatistics> GroupStatistics::ItemRows() const
{
    const Accumulator& a = groups_[0];
    std::vector<ItemStatistics> rows;
    for (std::size_t key = 0; key < kScoringKey.size(); ++key) {
        if (kScoringKey[key].scale < kExtraversion)
            continue;
        const std::size_t k = key + 1;  // scale position 0-based
        const std::vector<KeyItem>& items = KeyItems(kScoringKey[key]);
        const int count = static_cast<int>(items.size());
        const double totalVar = Scaled(a.n, a.sumRaw2[k], a.sumRaw[k], a.sumRaw[k]);
        double itemVariances = 0;
        for (int i = 0; i < count; ++i) {
            const std::int64_t x = a.itemSum[key][static_cast<std::size_t>(i)];
            itemVariances += Scaled(a.n, x, x, x);
        }
        std::vector<ItemStatistics> scaleRows;
        for (int i = 0; i < count; ++i) {
            const std::size_t ii = static_cast<std::size_t>(i);
            const std::int64_t x = a.itemSum[key][ii];
            ItemStatistics row;
            row.scale = kScaleNames[k];
            row.item = items[ii].item;
            row.p = Mean(a.n, x);
            if (a.n >= 2) {
                const double varX = Scaled(a.n, x, x, x);
                const double covXT = Scaled(a.n, a.itemTotal[key][ii], x, a.sumRaw[k]);
                // The item is removed from the total: cov(X, T - X) = cov(X, T) - var X, and var(T
                // - X) = var T - 2 cov(X, T) + var X, all carrying the same factor.
                const double covXRest = covXT - varX;
                const double varRest = totalVar - 2 * covXT + varX;
                // An item everyone answered alike, or a rest score with no spread, gets no
                // correlation.
                if (varX > 0 && varRest > 0)
                    row.rDrop = covXRest / std::sqrt(varX * varRest);
                // Alpha of the remaining count - 1 items, from their variances and the rest
                // score's variance.
                row.alphaDrop = Alpha(count - 1, itemVariances - varX, varRest);
            }
            scaleRows.push_back(row);
        }
        // Rows were built in key order (the yes list, then the no list); they are listed by item
        // number within the scale.
        std::sort(scaleRows.begin(), scaleRows.end(),
                  [](const ItemStatistics& l, const ItemStatistics& r) { return l.item < r.item; });
        rows.insert(rows.end(), scaleRows.begin(), scaleRows.end());
    }
    return rows;
}

}  // namespace varenta::table
