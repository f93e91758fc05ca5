#include "core/sim/entity/store_queries.h"

namespace zarnik::sim::entity {

std::vector<HotRow> hot_in_value_order(const EntityStore& store) {
    std::vector<HotRow> rows;
    rows.reserve(store.live_count());
    for (std::size_t p = 0; p < store.slot_count(); ++p) {
        if (store.slot_entity(p) != nullptr) rows.push_back(store.slot_hot_row(p));
    }
    return rows;
}

std::vector<std::uint32_t> owed_in_value_order(const EntityStore& store) {
    std::vector<std::uint32_t> owed;
    owed.reserve(store.live_count());
    for (std::size_t p = 0; p < store.slot_count(); ++p) {
        if (store.slot_entity(p) != nullptr) owed.push_back(store.slot_owed_visits(p));
    }
    return owed;
}

std::vector<std::pair<AnimId, std::uint64_t>> walk_anim_holders(const EntityStore& store) {
    std::vector<std::pair<AnimId, std::uint64_t>> pairs;
    store.for_each_sorted([&](std::uint64_t id, const GameEntity& e) {
        e.for_each_held_animation([&](AnimId a) { pairs.emplace_back(a, id); });
    });
    return pairs;
}

std::optional<std::tuple<std::uint16_t, std::uint64_t, std::uint64_t>> airborne_entry(const GameEntity& e) {
    if (!e.foot_air || !e.foot_air->air_spatial_bucket) return std::nullopt;
    return std::tuple{*e.foot_air->air_spatial_bucket, e.foot_air->air_spatial_enter_order, e.stable_id};
}

std::optional<std::uint64_t> DescendingIds::next(const EntityStore& store) {
    std::size_t p = last_ ? store.lower_slot(*last_) : store.slot_count();
    while (p > 0) {
        --p;
        if (store.slot_entity(p) != nullptr && filter_(store.slot_category(p))) {
            last_ = store.slot_id(p);
            return last_;
        }
    }
    return std::nullopt;
}

}  // namespace zarnik::sim::entity
