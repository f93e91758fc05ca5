#include "util/classic/bounded_heap.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"
#include "util/save/saved_json.h"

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


// The saved form: a u64 count, each u32 item, then the bound as a u64. The
// expected bytes are Python's struct.pack('<QIIQ', 2, 7, 9, 100).
TEST(NativeHeap, SavedFormAndRoundTrip) {
    NativeHeap<std::uint32_t> heap(100);
    heap.slots = {7, 9};
    const std::vector<std::uint8_t> golden = {0x02, 0, 0, 0, 0, 0, 0, 0, 0x07, 0, 0, 0, 0x09, 0, 0, 0,
                                              0x64, 0, 0, 0, 0, 0, 0, 0};
    const auto bytes = save::save_codec::serialize(heap);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, golden);

    const auto json = save::saved_json::to_json(heap);
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(json->dump(), R"({"slots":[7,9],"size":100})");

    // A heap read back goes on exactly as the one that was saved.
    const std::vector<float> costs = {5, 3, 3, 1, 4, 2, 3, 0, 6, 4};
    const CostGreater greater{&costs};
    NativeHeap<std::uint32_t> live(8);
    for (std::uint32_t i : {0u, 1u, 2u, 3u, 4u}) live.push(i, greater);
    live.pop(greater);
    auto read = save::save_codec::deserialize<NativeHeap<std::uint32_t>>(*save::save_codec::serialize(live));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->slots, live.slots);
    EXPECT_EQ(read->size, live.size);
    for (std::uint32_t i : {5u, 6u, 7u, 8u, 9u}) {
        live.push(i, greater);
        read->push(i, greater);
    }
    EXPECT_EQ(drain(*read, greater), drain(live, greater));

    // Cut anywhere, the bytes are refused rather than read as a shorter heap.
    for (std::size_t cut = 0; cut < golden.size(); ++cut) {
        const auto partial = save::save_codec::deserialize<NativeHeap<std::uint32_t>>(
            std::span<const std::uint8_t>(golden.data(), cut));
        ASSERT_FALSE(partial.has_value()) << cut;
        EXPECT_EQ(partial.error(), save::save_codec::Error::unexpected_end()) << cut;
    }
}

}  // namespace
}  // namespace zarnik::util::classic
