#include "util/classic/pointer_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zarnik::util::classic::pointer_sort {
namespace {

struct Keyed {
    int key;
    int id;
};

auto by_key = [](const Keyed& a, const Keyed& b) { return a.key <=> b.key; };

std::vector<int> sorted_ids(const std::vector<int>& keys) {
    std::vector<Keyed> items;
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) items.push_back({keys[i], i});
    sort_by(items, by_key);
    std::vector<int> ids;
    for (const auto& it : items) ids.push_back(it.id);
    return ids;
}

TEST(RetailPointerSort, PlacesEqualKeysAsTheClassicRoutine) {
    struct Case {
        std::string what;
        std::vector<int> keys;
        std::vector<int> ids;
    };
    const std::vector<Case> cases = {
        {"selection pass puts the first of equal maxima last", {1, 1, 0}, {2, 1, 0}},
        {"nine equal keys: only the pivot swap moves items", std::vector<int>(9, 7),
         {4, 1, 2, 3, 0, 5, 6, 7, 8}},
        {"ten mixed keys through partition and stack",
         {3, 1, 2, 1, 3, 2, 1, 3, 2, 1},
         {1, 9, 3, 6, 2, 5, 8, 7, 4, 0}},
        {"empty", {}, {}},
        {"single", {5}, {0}},
        {"two equal", {2, 2}, {1, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(sorted_ids(c.keys), c.ids) << c.what;
}

TEST(RetailPointerSort, AnyInputComesOutOrderedAsAPermutation) {
    std::mt19937 rng(0x5eed);
    for (int round = 0; round < 400; ++round) {
        const int n = static_cast<int>(rng() % 200);
        const int spread = 1 + static_cast<int>(rng() % 12);  // many ties when small
        std::vector<Keyed> items;
        for (int i = 0; i < n; ++i) items.push_back({static_cast<int>(rng() % spread), i});
        auto sorted = items;
        sort_by(sorted, by_key);
        ASSERT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                                   [](const Keyed& a, const Keyed& b) { return a.key < b.key; }));
        std::vector<int> ids;
        for (const auto& it : sorted) ids.push_back(it.id);
        std::sort(ids.begin(), ids.end());
        for (int i = 0; i < n; ++i) ASSERT_EQ(ids[static_cast<std::size_t>(i)], i);
    }
}

TEST(RetailPointerSort, SortedAndReversedRunsAndIntComparisons) {
    // Already sorted and reversed inputs exercise both branches of the
    // larger-part-waits rule; an int-returning comparison is accepted too.
    std::vector<std::int32_t> up(1000), down(1000);
    for (int i = 0; i < 1000; ++i) {
        up[static_cast<std::size_t>(i)] = i;
        down[static_cast<std::size_t>(i)] = 999 - i;
    }
    auto cmp = [](std::int32_t a, std::int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); };
    sort_by(up, cmp);
    sort_by(down, cmp);
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    EXPECT_EQ(up, down);
}

TEST(RetailPointerSort, SortIndicesByOrdersRowsOfAnotherList) {
    // Rows sorted by a u64 field, largest first, starting from 0, 1, 2, ...
    const std::vector<std::uint64_t> field = {5, 9, 5, 1, 9, 5, 0, 9, 9, 5};
    std::vector<std::size_t> rows(field.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
    sort_indices_by(std::span<std::size_t>(rows),
                    [&](std::size_t a, std::size_t b) { return field[b] <=> field[a]; });
    // Same algorithm as sort_by on the keys themselves.
    std::vector<Keyed> keyed;
    for (std::size_t i = 0; i < field.size(); ++i)
        keyed.push_back({-static_cast<int>(field[i]), static_cast<int>(i)});
    sort_by(keyed, by_key);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], static_cast<std::size_t>(keyed[i].id)) << i;
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GE(field[rows[i - 1]], field[rows[i]]);
}

}  // namespace
}  // namespace zarnik::util::classic::pointer_sort
