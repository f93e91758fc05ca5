#include "core/sim/entity/store_queries.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/sim/entities.h"
#include "testsupport/sim/test_world.h"

namespace zarnik::sim::entity {
namespace {

using testsupport::sim::EntityFactory;
using C = EntityCategory;

// A store of `slots` slots, every seventh a hole, owners 0 to 2 and every
// category.
EntityStore store_with_slots(std::size_t slots) {
    EntityStore s;
    for (std::uint64_t id = 1; id <= slots; ++id) {
        EntityFactory(id).owner(static_cast<std::uint32_t>(id % 3)).category(static_cast<C>(id % 4)).into(s);
    }
    // Holes stay below the compaction threshold (under a quarter).
    for (std::uint64_t id = 7; id <= slots; id += 7) s.remove(id);
    return s;
}

// Each parallel query equals its serial walk at 4095 and 4096 slots (the
// owner query's switch to the pool), on 1 and 16 workers.
TEST(StoreQueries, ParallelQueriesEqualASerialWalk) {
    for (std::size_t slots : {4095u, 4096u}) {
        const EntityStore s = store_with_slots(slots);
        ASSERT_EQ(s.slot_count(), slots);
        std::vector<std::uint64_t> doubled, selected, odd_owned, owner_flags;
        s.for_each_sorted([&](std::uint64_t id, const GameEntity& e) {
            doubled.push_back(id * 2);
            if (e.category == C::Structure) selected.push_back(id);
            if (id % 2 == 1) odd_owned.push_back(id);
            if (e.owner == InternedId{1}) owner_flags.push_back(id);
        });
        for (std::size_t threads : {1u, 16u}) {
            auto& pool = testsupport::sim::pool_of(threads);
            EXPECT_EQ(par_map(pool, s, [](std::uint64_t id, const GameEntity&) { return id * 2; }), doubled);
            EXPECT_EQ(par_select(pool, s, [](std::uint64_t, const GameEntity& e) { return e.category == C::Structure; }),
                      selected);
            EXPECT_EQ(par_filter_map(pool, s,
                                     [](std::uint64_t id, const GameEntity&) -> std::optional<std::uint64_t> {
                                         if (id % 2 == 1) return id;
                                         return std::nullopt;
                                     }),
                      odd_owned);
            const auto owned = par_filter_map_of_owners(
                pool, s, [](InternedId o) { return o == InternedId{1}; }, false,
                [](std::uint64_t id, const GameEntity&, bool passed) -> std::optional<std::uint64_t> {
                    EXPECT_TRUE(passed);
                    return id;
                });
            EXPECT_EQ(owned, owner_flags) << slots << " slots, " << threads << " threads";
            const auto all = par_filter_map_of_owners(
                pool, s, [](InternedId o) { return o == InternedId{1}; }, true,
                [](std::uint64_t id, const GameEntity&, bool) -> std::optional<std::uint64_t> { return id; });
            EXPECT_EQ(all, s.keys_sorted());
        }
    }
}

TEST(StoreQueries, WalksSkipHolesAndFollowSlotOrder) {
    EntityStore s;
    HotRow row;
    row.body_frame_counter = 9;
    EntityFactory(1).parachute(50).effects({51, std::nullopt, 52}).into(s, row);
    EntityFactory(2).into(s);
    EntityFactory(3).sparkle(60).into(s);
    s.remove(2);
    s.owe_visit(3);
    EXPECT_EQ(walk_anim_holders(s),
              (std::vector<std::pair<AnimId, std::uint64_t>>{{50, 1}, {51, 1}, {52, 1}, {60, 3}}));
    EXPECT_EQ(owed_in_value_order(s), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(hot_in_value_order(s).size(), 2u);
    EXPECT_EQ(hot_in_value_order(s)[0].body_frame_counter, 9u);
    EXPECT_EQ(read_col_of<kBodyFrameCounter>(s, 1), 9u);
    EXPECT_EQ(read_col_of<kBodyFrameCounter>(s, 2), std::nullopt);
    EXPECT_EQ(s.owed_visits(3), 1u);  // read without taking

    const EntityStore empty;
    EXPECT_TRUE(walk_anim_holders(empty).empty());
    EXPECT_TRUE(par_map(testsupport::sim::pool_of(2), empty, [](std::uint64_t id, const GameEntity&) { return id; })
                    .empty());
    DescendingIds none([](C) { return true; });
    EXPECT_EQ(none.next(empty), std::nullopt);
}

TEST(StoreQueries, DescendingIdsFindTheirPlaceAgainById) {
    EntityStore s;
    for (std::uint64_t id : {10, 20, 30, 40}) EntityFactory(id).category(id == 20 ? C::Structure : C::Unit).into(s);
    DescendingIds walk([](C c) { return c != C::Structure; });
    EXPECT_EQ(walk.next(s), 40u);
    s.remove(30);
    EntityFactory(45).into(s);  // above the last id given: not met
    EntityFactory(25).into(s);  // below it: met
    EXPECT_EQ(walk.next(s), 25u);
    EXPECT_EQ(walk.next(s), 10u);  // 20 is a structure
    EXPECT_EQ(walk.next(s), std::nullopt);
    DescendingIds rejects([](C) { return false; });
    EXPECT_EQ(rejects.next(s), std::nullopt);
}

}  // namespace
}  // namespace zarnik::sim::entity
