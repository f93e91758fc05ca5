#include "core/sim/entity/id_index.h"

#include <cstdint>
#include <random>
#include <unordered_map>

#include <gtest/gtest.h>

namespace zarnik::sim::entity {
namespace {

// The index against a standard hash map under random puts and erases, for
// ids handed out in order, ids sharing their low bits (which switch the
// index to folded buckets) and random ids.
TEST(IdIndex, MatchesAHashMapForEveryIdPattern) {
    struct Pattern { const char* name; std::uint64_t stride; bool random; };
    for (const Pattern p : {Pattern{"consecutive", 1, false}, Pattern{"stride 2^20", 1u << 20, false},
                            Pattern{"random", 0, true}}) {
        std::mt19937_64 rng(5);
        IdIndex index;
        std::unordered_map<std::uint64_t, EntitySlot> model;
        for (int step = 0; step < 40000; ++step) {
            const std::uint64_t n = rng() % 6000;
            const std::uint64_t id = p.random ? (n * 0x9E3779B97F4A7C15ULL) | 1 : (n + 1) * p.stride;
            if (rng() % 3 != 0) {
                const EntitySlot where{static_cast<std::uint32_t>(1 + rng() % 9), static_cast<std::uint32_t>(n)};
                index.put(id, where);
                model[id] = where;
            } else {
                ASSERT_EQ(index.erase(id), model.erase(id) == 1) << p.name;
            }
        }
        ASSERT_EQ(index.size(), model.size()) << p.name;
        for (std::uint64_t n = 0; n < 6000; ++n) {
            const std::uint64_t id = p.random ? (n * 0x9E3779B97F4A7C15ULL) | 1 : (n + 1) * p.stride;
            const EntitySlot* got = index.find(id);
            const auto it = model.find(id);
            ASSERT_EQ(got != nullptr, it != model.end()) << p.name << " " << id;
            if (got != nullptr) {
                ASSERT_EQ(*got, it->second);
            }
        }
        index.clear();
        EXPECT_EQ(index.size(), 0u);
        EXPECT_EQ(index.find(p.stride), nullptr);
    }
}

}  // namespace
}  // namespace zarnik::sim::entity
