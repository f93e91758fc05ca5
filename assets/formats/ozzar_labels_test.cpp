#include "assets/formats/ozzar_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zarnik::assets::formats::csf_file::ozzar_labels {
namespace {

// Entries whose text records their input position, so ties can be traced.
std::vector<CsfLabelEntry> make(const std::vector<std::string>& keys) {
    std::vector<CsfLabelEntry> out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        out.emplace_back(keys[i], CsfText{std::to_string(i), "", ""});
    }
    return out;
}

std::vector<std::string> keys_of(const std::vector<CsfLabelEntry>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.first);
    return out;
}

std::vector<int> positions_of(const std::vector<CsfLabelEntry>& list) {
    std::vector<int> out;
    for (const auto& e : list) out.push_back(std::stoi(e.second->text));
    return out;
}

std::vector<std::string> random_keys(std::mt19937& rng, std::size_t n, unsigned distinct) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned k = rng() % distinct;
        // Prefixes and bytes above 0x7F exercise the byte order.
        keys.push_back(std::string(1 + k % 3, static_cast<char>('A' + k % 7)) + (k % 5 == 0 ? "\xE9" : "") +
                       std::to_string(k / 7));
    }
    return keys;
}

TEST(OzzarLabels, SortsByBytesForEverySizeAndBudget) {
    std::mt19937 rng(6164);
    for (std::size_t n : {0u, 1u, 2u, 5u, 32u, 33u, 41u, 42u, 43u, 100u, 257u, 1000u, 5000u}) {
        for (unsigned distinct : {1u, 3u, 50u, 100000u}) {
            for (std::size_t ideal : {n, std::size_t{0}, std::size_t{3}}) {
                const auto keys = random_keys(rng, n, distinct);
                auto list = make(keys);
                sort(list, list.size(), ideal);
                auto want = keys;
                std::sort(want.begin(), want.end());
                ASSERT_EQ(keys_of(list), want) << n << " " << distinct << " " << ideal;
                // A permutation: every input position is still there once.
                auto pos = positions_of(list);
                std::sort(pos.begin(), pos.end());
                for (std::size_t i = 0; i < pos.size(); ++i) ASSERT_EQ(pos[i], static_cast<int>(i));
            }
        }
    }
}

TEST(OzzarLabels, ShortRangesAndOneKeyRunsKeepTheirInputOrder) {
    // 2 to 32 elements are insertion-sorted: equal keys keep their order.
    std::mt19937 rng(7);
    for (std::size_t n = 2; n <= 32; ++n) {
        auto list = make(random_keys(rng, n, 4));
        sort_labels(list);
        for (std::size_t i = 1; i < n; ++i) {
            if (list[i].first == list[i - 1].first) {
                EXPECT_LT(positions_of(list)[i - 1], positions_of(list)[i]);
            }
        }
    }
    // 40 elements sharing one key: the equal run around the pivot covers the whole range.
    auto same = make(std::vector<std::string>(40, "KEY"));
    sort_labels(same);
    std::vector<int> order(40);
    for (int i = 0; i < 40; ++i) order[i] = i;
    EXPECT_EQ(positions_of(same), order);
}

TEST(OzzarLabels, LargeRangesMayReorderTiesButAlwaysTheSameWay) {
    std::mt19937 rng(11);
    bool some_tie_swapped = false;
    for (int round = 0; round < 20; ++round) {
        const auto keys = random_keys(rng, 200, 10);
        auto a = make(keys);
        auto b = make(keys);
        sort_labels(a);
        sort_labels(b);
        EXPECT_EQ(positions_of(a), positions_of(b));
        for (std::size_t i = 1; i < a.size(); ++i) {
            if (a[i].first == a[i - 1].first && positions_of(a)[i - 1] > positions_of(a)[i]) some_tie_swapped = true;
        }
    }
    EXPECT_TRUE(some_tie_swapped);
}

TEST(OzzarLabels, MedianAndHeapSteps) {
    for (const auto& input : std::vector<std::vector<std::string>>{
             {"A", "B", "C"}, {"A", "C", "B"}, {"B", "A", "C"}, {"B", "C", "A"}, {"C", "A", "B"}, {"C", "B", "A"}}) {
        auto list = make(input);
        median(list, 0, 1, 2);
        EXPECT_EQ(keys_of(list), (std::vector<std::string>{"A", "B", "C"}));
    }
    // Equal keys are not swapped by the median step.
    auto ties = make({"B", "B", "A"});
    median(ties, 0, 1, 2);
    EXPECT_EQ(positions_of(ties), (std::vector<int>{2, 0, 1}));

    // adjust_heap sifts a value into a max-heap.
    auto heap = make({"", "D", "C", "B", "A"});
    adjust_heap(heap, 0, 5, CsfLabelEntry{"E", std::nullopt});
    EXPECT_EQ(keys_of(heap)[0], "E");
    auto low = make({"", "D", "C", "B", "A"});
    adjust_heap(low, 0, 5, CsfLabelEntry{"0", std::nullopt});
    EXPECT_EQ(keys_of(low), (std::vector<std::string>{"D", "B", "C", "0", "A"}));
}

TEST(OzzarLabels, ProbeSequenceOfTheBinarySearch) {
    const auto list = make({"A", "B", "C", "C", "C", "D"});
    // size 6: half 2, mid 2 -> the middle C.
    EXPECT_EQ(find(list, "C"), 2u);
    EXPECT_EQ(find(list, "D"), 5u);
    EXPECT_EQ(find(list, "A"), 0u);
    EXPECT_EQ(find(list, "BB"), std::nullopt);
    EXPECT_EQ(find(std::vector<CsfLabelEntry>{}, "A"), std::nullopt);
    const auto pair = make({"C", "C"});
    EXPECT_EQ(find(pair, "C"), 0u);  // size 2: half 0, mid 0
}

}  // namespace
}  // namespace zarnik::assets::formats::csf_file::ozzar_labels
