#include "core/sim/entity/entity_store.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include <limits>

#include <gtest/gtest.h>

#include "testsupport/sim/entities.h"
#include "util/fatal.h"
#include "util/wrapping.h"

namespace zarnik::sim::entity {
namespace {

using testsupport::sim::EntityFactory;
using C = EntityCategory;

std::vector<std::uint64_t> walk(const EntityStore& s) {
    std::vector<std::uint64_t> out;
    s.for_each_sorted([&](std::uint64_t id, const GameEntity& e) {
        EXPECT_EQ(id, e.stable_id);
        out.push_back(id);
    });
    return out;
}

HotRow with_health(std::int32_t estimated) {
    HotRow r;
    r.estimated_health = estimated;
    return r;
}

HotRow with_occupation() {
    HotRow r;
    r.foot_occupation_enabled = true;
    return r;
}

HotRow row_of(std::uint32_t tag) {
    HotRow r;
    r.body_frame_counter = tag;
    r.estimated_health = static_cast<std::int32_t>(tag) * 10;
    r.stage.value = static_cast<std::int32_t>(tag);
    r.foot_occupation_enabled = (tag % 2) == 0;
    return r;
}

TEST(EntityStore, SlotsFollowIdsWhateverTheInsertionOrder) {
    EntityStore s;
    for (std::uint64_t id : {5, 3, 9}) EntityFactory(id).into(s, row_of(static_cast<std::uint32_t>(id)));
    EXPECT_EQ(walk(s), (std::vector<std::uint64_t>{3, 5, 9}));
    EXPECT_EQ(s.keys_sorted(), (std::vector<std::uint64_t>{3, 5, 9}));
    // Every hot column stays aligned with the slots.
    EXPECT_EQ(s.hot_columns().column<kBodyFrameCounter>(), (std::vector<std::uint32_t>{3, 5, 9}));
    for (std::uint64_t id : {3, 5, 9}) EXPECT_EQ(s.hot_of(id), row_of(static_cast<std::uint32_t>(id)));
    EXPECT_EQ(s.check_invariants(), "");
    EXPECT_EQ(s.lower_slot(4), 1u);
}

TEST(EntityStore, RemovalLeavesAHoleThatTheSameIdReuses) {
    EntityStore s;
    for (std::uint64_t id : {3, 5, 9}) EntityFactory(id).into(s);
    EXPECT_EQ(s.remove(42), nullptr);
    const EntitySlot before = *s.focused_slot(5);
    auto gone = s.remove(5);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->stable_id, 5u);
    EXPECT_EQ(s.remove(5), nullptr);
    EXPECT_EQ(s.slot_count(), 3u);
    EXPECT_EQ(s.live_count(), 2u);
    EXPECT_EQ(s.get_slot(before), nullptr);

    EntityFactory(5).into(s);
    const EntitySlot after = *s.focused_slot(5);
    EXPECT_EQ(after.slot, before.slot);
    EXPECT_NE(after.generation, before.generation);
    EXPECT_EQ(s.get_slot(before), nullptr);
    EXPECT_NE(s.get_slot(after), nullptr);
    EXPECT_EQ(s.resolve_slot(before, 5), after);
    EXPECT_EQ(s.check_invariants(), "");
}

TEST(EntityStore, ReplacingAnIdMovesItBetweenIndexesAndDropsTheOldHolds) {
    EntityStore s;
    EntityFactory(7).owner(1).category(C::Unit).air(std::uint16_t{4}, 70).sparkle(500).animated().into(s);
    const EntitySlot old = *s.focused_slot(7);
    EntityFactory(7).owner(2).category(C::Aircraft).air(std::uint16_t{9}, 71).parachute(600).into(s);
    EXPECT_EQ(s.live_count(), 1u);
    EXPECT_TRUE(s.owned_ids(InternedId{1}, C::Unit).empty());
    EXPECT_EQ(std::vector(s.owned_ids(InternedId{2}, C::Aircraft).begin(), s.owned_ids(InternedId{2}, C::Aircraft).end()),
              (std::vector<std::uint64_t>{7}));
    EXPECT_EQ(s.airborne_ids(), (std::vector<std::uint64_t>{7}));
    EXPECT_EQ(std::get<0>(*s.airborne().begin()), 9);
    // The replaced entity's sparkle is no longer held by anyone.
    EXPECT_EQ(s.anim_holders(), (std::set<std::pair<AnimId, std::uint64_t>>{{600, 7}}));
    EXPECT_TRUE(s.take_anim_holders(500).empty());
    EXPECT_EQ(s.animated_count(), 0u);
    const EntitySlot now = *s.focused_slot(7);
    EXPECT_EQ(now.slot, old.slot);
    EXPECT_NE(now.generation, old.generation);
    EXPECT_EQ(s.check_invariants(), "");
}

TEST(EntityStore, CompactsOnlyFromSixtyFourHolesMakingAQuarter) {
    struct Case { std::size_t slots, live_after, expected_slots; };
    // 100 slots, 37 live: removing one leaves 64 holes of 100 -> compact.
    // 300 slots, 237 live: 64 holes, under a quarter -> no compaction.
    // 80 slots, 18 live: 63 holes after removal -> no compaction.
    for (const Case c : {Case{100, 36, 36}, Case{300, 236, 300}, Case{80, 17, 80}}) {
        EntityStore s;
        for (std::uint64_t id = 1; id <= c.slots; ++id) EntityFactory(id).into(s, row_of(static_cast<std::uint32_t>(id)));
        // Remove every id above live_after + 1 first (highest first, while
        // the hole share stays under the threshold), then one more.
        std::uint64_t id = c.slots;
        while (s.live_count() > c.live_after + 1) s.remove(id--);
        ASSERT_EQ(s.slot_count(), c.slots);
        s.remove(1);
        EXPECT_EQ(s.slot_count(), c.expected_slots) << c.slots;
        EXPECT_EQ(s.check_invariants(), "");
        for (std::uint64_t kept : s.keys_sorted()) {
            EXPECT_EQ(s.hot_of(kept), row_of(static_cast<std::uint32_t>(kept)));
        }
    }
}

TEST(EntityStore, GenerationsSkipZero) {
    EntityStore s;
    s.set_next_generation(0xFFFFFFFFu);
    EntityFactory(1).into(s);
    EXPECT_EQ(s.focused_slot(1)->generation, 0xFFFFFFFFu);
    EXPECT_EQ(s.next_generation(), 1u);
    EntityFactory(2).into(s);
    EXPECT_EQ(s.focused_slot(2)->generation, 1u);
}

TEST(EntityStore, FocusAnswersFromTheCacheAndFollowsInsertion) {
    EntityStore s;
    EntityFactory(1).into(s);
    s.focus(8);
    EXPECT_EQ(s.get(8), nullptr);
    EntityFactory(8).into(s);
    ASSERT_NE(s.get(8), nullptr);
    EXPECT_EQ(s.get(8)->stable_id, 8u);
    s.remove(8);
    EXPECT_EQ(s.get(8), nullptr);
    EXPECT_EQ(s.check_invariants(), "");
}

TEST(EntityStore, HandingOutForWritingCreditsOwedVisits) {
    EntityStore s;
    EntityFactory(4).ai_counter(10).into(s);
    testsupport::sim::sleep_with_owed_visits(s, 4, 3);
    EXPECT_EQ(s.get(4)->mission.ai_counter, 10u);
    EXPECT_EQ(s.owed_visits(4), 3u);
    EXPECT_NE(s.sleep_cell(4)->sleep_flags, 0u);
    // Readers of hot columns do not wake; writers do.
    EXPECT_EQ(*s.hot<kEstimatedHealth>(4), 0);
    EXPECT_EQ(s.owed_visits(4), 3u);
    *s.hot_mut<kEstimatedHealth>(4) = 5;
    EXPECT_EQ(s.get(4)->mission.ai_counter, 13u);
    EXPECT_EQ(s.owed_visits(4), 0u);
    EXPECT_EQ(s.sleep_cell(4)->sleep_flags, 0u);

    testsupport::sim::sleep_with_owed_visits(s, 4, 2);
    GameEntity* e = s.get_mut(4);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mission.ai_counter, 15u);
    auto both = s.get_mut_with<kStage>(4);
    ASSERT_TRUE(both.has_value());
    both->second->value = 3;
    EXPECT_EQ(s.hot<kStage>(4)->value, 3);
    EXPECT_EQ(s.get_mut(99), nullptr);
    EXPECT_FALSE(s.get_mut_with<kStage>(99).has_value());

    s.unowe_visit(4);
    EXPECT_EQ(s.owed_visits(4), 0xFFFFFFFFu);
}

TEST(EntityStore, FitToSleepAndPassStamps) {
    EntityStore s;
    EntityFactory(1).into(s);
    EntityFactory(2).into(s);
    s.fit_to_sleep(1, 6);
    EXPECT_TRUE(s.fit_to_sleep(1, 7));
    EXPECT_FALSE(s.fit_to_sleep(1, 5));
    // Stamp 0 never counts as written.
    EXPECT_FALSE(s.written_this_pass(1));
    s.end_pass();
    s.get_mut(2);
    EXPECT_TRUE(s.written_this_pass(2));
    EXPECT_FALSE(s.written_this_pass(1));
    while (s.pass_stamp() != 65535) s.end_pass();
    s.get_mut(1);
    EXPECT_TRUE(s.written_this_pass(1));
    s.end_pass();
    EXPECT_EQ(s.pass_stamp(), 1);
    EXPECT_FALSE(s.written_this_pass(1));
    EXPECT_FALSE(s.written_this_pass(2));
    EXPECT_EQ(s.sleep_cell(1)->stamp, 0);
}

TEST(EntityStore, RestMarksAreReadAndClearedByAWake) {
    EntityStore s;
    EntityFactory(1).into(s);
    s.add_rest_marks(1, 1 | 4);
    EXPECT_TRUE(s.get_and_quiet(1)->second);
    EXPECT_TRUE(s.is_locomotor_resting(1));
    s.wake(1);
    EXPECT_FALSE(s.get_and_quiet(1)->second);
    EXPECT_FALSE(s.is_locomotor_resting(1));
    EXPECT_FALSE(s.get_and_quiet(2).has_value());
}

TEST(EntityStore, TouchLogsRecordWritesNamesAndOwners) {
    EntityStore s;
    EntityFactory(1).owner(1).into(s);
    EntityFactory(2).owner(1).category(C::Structure).into(s);
    // New logs are saturated: everything counts as touched.
    EXPECT_FALSE(s.take_unread_names().has_value());
    EXPECT_FALSE(s.get(1)->unread_names_mark);
    EXPECT_TRUE(s.take_writes(0).saturated);
    EXPECT_TRUE(s.take_owner_looks().saturated);

    s.get_mut(1);
    s.get_mut(1);
    s.get_mut(2);
    s.get_mut(1);  // same slot in the same epoch: noted once
    EXPECT_EQ(s.take_writes(1).ids, (std::vector<std::uint64_t>{1, 2}));
    // With kind mask 1 only structures are noted.
    s.get_mut(1);
    s.get_mut(2);
    EXPECT_EQ(s.take_writes(0).ids, (std::vector<std::uint64_t>{2}));

    // Same owner: logs and wake only, no owner note.
    s.change_owner(1, InternedId{1});
    EXPECT_TRUE(s.take_owner_looks().ids.empty());
    s.change_owner(1, InternedId{3});
    EXPECT_EQ(s.take_owner_looks().ids, (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(s.owner_of(1), InternedId{3});
    EXPECT_TRUE(s.owned_ids(InternedId{1}, C::Unit).empty());

    // The names log answers the noted entities whose mark is set, each once:
    // an owner change notes 1 but does not mark it; a held sparkle marks 2.
    s.hold_emp_sparkle(2, 90);
    const auto names = s.take_unread_names();
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (std::vector<std::uint64_t>{2}));
    EXPECT_FALSE(s.get(2)->unread_names_mark);
    s.values_mut();
    EXPECT_FALSE(s.take_unread_names().has_value());
    EXPECT_EQ(s.check_invariants(), "");
}

TEST(EntityStore, ClassRegistriesAndOwnerLists) {
    EntityStore s;
    EntityFactory(3).category(C::Aircraft).owner(2).into(s);
    EntityFactory(1).category(C::Infantry).owner(2).into(s);
    EntityFactory(2).category(C::Structure).owner(2).into(s);
    EntityFactory(4).category(C::Unit).owner(5).into(s);
    EXPECT_EQ(s.infantry_ids(), (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(s.structure_ids(), (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(s.foot_ids(), (std::vector<std::uint64_t>{1, 3, 4}));
    EXPECT_EQ(s.all_ids(), (std::vector<std::uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(s.unit_registry_ids(), (std::vector<std::uint64_t>{4}));
    EXPECT_TRUE(s.owned_ids(InternedId{9}, C::Unit).empty());
}

TEST(EntityStore, AirMembershipAndHeldAnimations) {
    EntityStore s;
    EntityFactory(5).into(s);
    s.set_air_membership(5, std::nullopt, 5);
    EXPECT_FALSE(s.get(5)->foot_air.has_value());
    s.set_air_membership(5, std::uint16_t{3}, 12);
    EXPECT_EQ(s.airborne(), (std::set<std::tuple<std::uint16_t, std::uint64_t, std::uint64_t>>{{3, 12, 5}}));
    s.set_air_membership(5, std::nullopt, 12);
    EXPECT_TRUE(s.airborne().empty());
    EXPECT_TRUE(s.get(5)->foot_air.has_value());

    EntityFactory(6).effects({std::nullopt, 77}).grapple(std::nullopt).into(s);
    EXPECT_EQ(s.hold_attached_effect_anim(6, 0, 70), std::nullopt);
    EXPECT_EQ(s.hold_attached_effect_anim(6, 1, 71), AnimId{77});
    EXPECT_EQ(s.hold_attached_effect_anim(6, 5, 72), std::nullopt);
    EXPECT_TRUE(s.begin_parasite_grapple(6, 80));
    EXPECT_FALSE(s.begin_parasite_grapple(5, 80));
    EXPECT_TRUE(s.hold_parachute_animation(5, 80));
    EXPECT_FALSE(s.hold_emp_sparkle(99, 80));
    EXPECT_EQ(s.take_anim_holders(80), (std::vector<std::uint64_t>{5, 6}));
    EXPECT_TRUE(s.take_anim_holders(80).empty());
    s.remove(6);
    EXPECT_TRUE(s.take_anim_holders(70).empty());
    EXPECT_EQ(s.anim_holders().size(), 1u);  // 77 stays indexed until its animation ends
}

TEST(EntityStore, HotAccessorsAndStaleHandles) {
    EntityStore s;
    HotRow unit_row;
    unit_row.unit_death_counter = 5;
    EntityFactory(1).category(C::Unit).into(s, unit_row);
    EntityFactory(2).category(C::Infantry).into(s, unit_row);
    EXPECT_TRUE(s.is_under_emp(1));
    EXPECT_FALSE(s.is_under_emp(2));
    s.get_mut(2)->emp.get_mut().remaining = 1;
    EXPECT_TRUE(s.is_under_emp(2));

    EXPECT_FALSE(s.foot_occupation_enabled(42));
    s.resume_foot_occupation(1);
    EXPECT_TRUE(s.foot_occupation_enabled(1));
    const EntitySlot handle = *s.focused_slot(1);
    s.remove(1);
    EntityFactory(1).into(s, with_occupation());
    s.suspend_foot_occupation_at_slot(handle);
    EXPECT_TRUE(s.foot_occupation_enabled(1));
    s.suspend_foot_occupation_at_slot(*s.focused_slot(1));
    EXPECT_FALSE(s.foot_occupation_enabled(1));

    s.restart_native_stage(2, 4, 100, 7);
    EXPECT_EQ(*s.hot<kStage>(2), (StageClass{4, 0, CdTimer{100, 7}, 7, 0}));
}

TEST(EntityStore, BrokenWalksAndReadPassWritesAreFatal) {
    EntityStore s;
    EntityFactory(1).into(s);
    EntityFactory(2).into(s);
    s.remove(1);
    EXPECT_THROW(s.into_mut(0), util::FatalError);
    EXPECT_EQ(s.into_mut(1).stable_id, 2u);
#ifndef NDEBUG
    EntityStore::ReadPass pass(s);
    EXPECT_THROW(s.get_mut(2), util::FatalError);
#endif
}

TEST(EntityStore, CopiesRestartTheirLogsAndStamp) {
    EntityStore s;
    EntityFactory(1).into(s);
    s.take_writes(0);
    s.end_pass();
    s.focus(1);
    const EntityStore copy(s);
    EXPECT_EQ(copy.pass_stamp(), 0);
    EXPECT_TRUE(copy.touch_logs().write.saturated());
    EXPECT_EQ(copy.keys_sorted(), s.keys_sorted());
    EXPECT_NE(copy.get(1), s.get(1));
    EXPECT_EQ(copy.check_invariants(), "");
}

// The store against a plain ordered map under random insertions, removals,
// reinsertions, owner and air changes and hand-outs: after every step the
// store's invariants hold and each index equals one rebuilt from the model.
TEST(EntityStore, MatchesAnOrderedMapModel) {
    std::mt19937_64 rng(1234);
    for (int round = 0; round < 4; ++round) {
        EntityStore s;
        std::map<std::uint64_t, GameEntity> model;
        const std::uint64_t id_space = round < 2 ? 400 : 3000;
        for (int step = 0; step < 3000; ++step) {
            const std::uint64_t id = 1 + rng() % id_space;
            const int op = static_cast<int>(rng() % 10);
            if (op < 4) {
                EntityFactory f(id);
                f.category(static_cast<C>(rng() % 4)).owner(static_cast<std::uint32_t>(rng() % 3));
                if (rng() % 3 == 0) f.air(static_cast<std::uint16_t>(rng() % 400), rng() % 50);
                if (rng() % 4 == 0) f.animated();
                if (rng() % 5 == 0) f.sparkle(1000 + rng() % 20);
                if (rng() % 7 == 0) f.effects({1000 + rng() % 20});
                f.into(s);
                model[id] = f.entity();
            } else if (op < 7) {
                auto got = s.remove(id);
                const bool had = model.erase(id) == 1;
                ASSERT_EQ(got != nullptr, had);
            } else if (op == 7) {
                const InternedId owner{static_cast<std::uint32_t>(rng() % 3)};
                s.change_owner(id, owner);
                if (auto it = model.find(id); it != model.end()) it->second.owner = owner;
            } else if (op == 8) {
                const std::optional<std::uint16_t> bucket =
                    rng() % 2 ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(rng() % 400)) : std::nullopt;
                const std::uint64_t order = rng() % 50;
                s.set_air_membership(id, bucket, order);
                if (auto it = model.find(id); it != model.end()) {
                    GameEntity& e = it->second;
                    if (e.foot_air || bucket || order != id) {
                        if (!e.foot_air) e.foot_air = FootAirState::created_for(id);
                        e.foot_air->air_spatial_bucket = bucket;
                        e.foot_air->air_spatial_enter_order = order;
                    }
                }
            } else {
                s.focus(id);
                GameEntity* e = s.get_mut(id);
                ASSERT_EQ(e != nullptr, model.contains(id));
                if (e != nullptr) {
                    EXPECT_EQ(e->stable_id, id);
                }
            }
            ASSERT_EQ(s.check_invariants(), "") << "step " << step;

            // Rebuild every index from the model and compare.
            std::vector<std::uint64_t> keys;
            std::map<std::pair<std::uint32_t, int>, std::vector<std::uint64_t>> owned;
            std::set<std::tuple<std::uint16_t, std::uint64_t, std::uint64_t>> air;
            std::uint64_t animated = 0;
            for (const auto& [k, e] : model) {
                keys.push_back(k);
                owned[{e.owner.value, static_cast<int>(e.category)}].push_back(k);
                const FootAirState a = e.air_state();
                if (a.air_spatial_bucket) air.emplace(*a.air_spatial_bucket, a.air_spatial_enter_order, k);
                if (e.animation) ++animated;
                const GameEntity* got = s.get(k);
                ASSERT_NE(got, nullptr);
                ASSERT_EQ(got->owner, e.owner);
                ASSERT_EQ(got->category, e.category);
                ASSERT_EQ(got->foot_air, e.foot_air);
            }
            ASSERT_EQ(s.keys_sorted(), keys);
            ASSERT_EQ(s.airborne(), air);
            ASSERT_EQ(s.animated_count(), animated);
            for (std::uint32_t o = 0; o < 3; ++o) {
                for (int c = 0; c < 4; ++c) {
                    const auto got = s.owned_ids(InternedId{o}, static_cast<C>(c));
                    const auto it = owned.find({o, c});
                    const std::vector<std::uint64_t> want = it == owned.end() ? std::vector<std::uint64_t>{} : it->second;
                    ASSERT_EQ(std::vector<std::uint64_t>(got.begin(), got.end()), want);
                }
            }
            // Every held animation of a stored entity is indexed.
            for (const auto& [k, e] : model) {
                e.for_each_held_animation([&](AnimId a) { ASSERT_TRUE(s.anim_holders().contains({a, k})); });
            }
        }
    }
}

}  // namespace
}  // namespace zarnik::sim::entity

namespace zarnik::sim::entity {
namespace {

TEST(EntityStoreWriters, EstimatedHealthRecoversTowardTheHealth) {
    struct Case { std::int32_t estimated, health; std::uint32_t flags; bool changed; std::int32_t after; };
    const Case cases[] = {
        {50, 80, 0, false, 50},  // below, not regenerating
        {50, 80, 4, true, 51},   // below, regenerating: one a call
        {90, 80, 0, true, 80},   // above: down at once
        {-40, 10, 4, true, -29}, // far below: at least -29
        {80, 80, 4, false, 80},
    };
    for (const Case& c : cases) {
        EntityStore s;
        GameEntity e;
        e.stable_id = 1;
        e.health.current = c.health;
        s.insert_with_hot(std::make_unique<GameEntity>(e), with_health(c.estimated));
        s.end_pass();
        EXPECT_EQ(s.recover_estimated_health(1, c.flags), c.changed) << c.estimated;
        EXPECT_EQ(*s.hot<kEstimatedHealth>(1), c.after) << c.estimated;
        EXPECT_EQ(s.written_this_pass(1), c.changed);
    }
}

TEST(EntityStoreWriters, DebitCreditsVisitsWithoutCountingAsAWrite) {
    EntityStore s;
    EntityFactory(1).ai_counter(2).into(s, with_health(100));
    s.end_pass();
    testsupport::sim::sleep_with_owed_visits(s, 1, 3);
    // Owing visits stamps the cell; start the next pass with a clean slate.
    s.end_pass();
    s.debit_estimated_health(1, 30);
    EXPECT_EQ(*s.hot<kEstimatedHealth>(1), 70);
    EXPECT_EQ(s.get(1)->mission.ai_counter, 5u);
    EXPECT_FALSE(s.written_this_pass(1));
    s.debit_estimated_health(1, std::numeric_limits<std::int32_t>::min());
    // The debit wraps instead of overflowing.
    EXPECT_EQ(*s.hot<kEstimatedHealth>(1), std::numeric_limits<std::int32_t>::min() + 70);
}

TEST(EntityStoreWriters, PlannedVisitsAreOwedAndTheStageTicks) {
    EntityStore s;
    HotRow row;
    row.stage = StageClass{0, 0, CdTimer{0, 4}, 4, 1};
    EntityFactory(1).ai_counter(0).into(s, row);
    const EntitySlot handle = *s.focused_slot(1);
    s.count_visit_and_tick_stage_at_slot(handle, 1, false, 4);
    EXPECT_EQ(s.owed_visits(1), 1u);
    s.count_visit_and_tick_stage_at_slot(handle, 1, true, 4);
    EXPECT_EQ(s.owed_visits(1), 2u);
    EXPECT_EQ(s.hot<kStage>(1)->value, 1);
    EXPECT_EQ(s.get(1)->mission.ai_counter, 0u);
    // A stale handle falls back to the id.
    s.remove(1);
    EntityFactory(1).into(s, row);
    s.count_visit_and_tick_stage_at_slot(handle, 1, true, 4);
    EXPECT_EQ(s.owed_visits(1), 1u);
    EXPECT_EQ(s.hot<kStage>(1)->value, 1);
    s.count_visit_and_tick_stage_at_slot(handle, 99, true, 4);
}

}  // namespace
}  // namespace zarnik::sim::entity
