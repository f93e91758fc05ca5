#include "util/classic/bounded_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace zarnik::util::classic {
namespace {

// The order the path finder and the map generator use: by f32 cost, least
// first; a NaN cost is never greater.
struct CostGreater {
    const std::vector<float>* costs;
    bool operator()(std::uint32_t a, std::uint32_t b) const { return (*costs)[a] > (*costs)[b]; }
};

std::vector<std::uint32_t> drain(NativeHeap<std::uint32_t>& heap, CostGreater greater) {
    std::vector<std::uint32_t> out;
    while (auto item = heap.pop(greater)) out.push_back(*item);
    return out;
}

TEST(NativeHeap, TiesComeOutInTheClassicOrder) {
    const std::vector<float> costs = {5, 3, 3, 1, 4};
    NativeHeap<std::uint32_t> heap(100);
    CostGreater greater{&costs};
    for (std::uint32_t i = 0; i < 5; ++i) heap.push(i, greater);
    EXPECT_EQ(drain(heap, greater), (std::vector<std::uint32_t>{3, 1, 2, 4, 0}));
    EXPECT_FALSE(heap.pop(greater).has_value());
    EXPECT_TRUE(heap.empty());
}

TEST(NativeHeap, BoundRefusesPushesSilently) {
    const std::vector<float> costs = {2, 1, 0, 0};
    CostGreater greater{&costs};
    NativeHeap<std::uint32_t> heap(3);
    for (std::uint32_t i = 0; i < 4; ++i) heap.push(i, greater);
    EXPECT_EQ(heap.item_count(), 2u);
    EXPECT_EQ(drain(heap, greater), (std::vector<std::uint32_t>{1, 0}));

    for (std::size_t bound : {std::size_t{0}, std::size_t{1}}) {
        NativeHeap<std::uint32_t> tiny(bound);
        tiny.push(0, greater);
        EXPECT_TRUE(tiny.empty()) << bound;
    }
}

TEST(NativeHeap, PopsLeastFirstWithManyTiesAndNaNCosts) {
    std::mt19937 rng(77);
    for (int round = 0; round < 200; ++round) {
        const std::size_t n = rng() % 300;
        std::vector<float> costs(n);
        for (auto& c : costs) c = static_cast<float>(rng() % 10);
        CostGreater greater{&costs};
        NativeHeap<std::uint32_t> heap(2 * n + 2);
        // Interleave pushes and pops as the searches do.
        std::vector<std::uint32_t> popped;
        for (std::uint32_t i = 0; i < n; ++i) {
            heap.push(i, greater);
            if (rng() % 3 == 0) popped.push_back(*heap.pop(greater));
        }
        const std::size_t before = popped.size();
        auto rest = drain(heap, greater);
        ASSERT_EQ(before + rest.size(), n);
        for (std::size_t i = 1; i < rest.size(); ++i)
            ASSERT_LE(costs[rest[i - 1]], costs[rest[i]]) << round;
    }

    // A NaN cost never compares greater: the heap stays usable and returns
    // every item exactly once.
    std::vector<float> costs = {1, std::numeric_limits<float>::quiet_NaN(), 0, 2};
    CostGreater greater{&costs};
    NativeHeap<std::uint32_t> heap(10);
    for (std::uint32_t i = 0; i < 4; ++i) heap.push(i, greater);
    auto out = drain(heap, greater);
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace zarnik::util::classic
