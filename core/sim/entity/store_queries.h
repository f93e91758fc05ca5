#pragma once
// The walks and parallel queries over the entity store. Every walk follows
// slot order (ascending id), except DescendingIds, which visits exactly the
// reverse; the parallel queries give what a serial walk gives, for every
// pool size. Callbacks of a parallel query read only: nothing may change the
// store while one runs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/sim/determinism/parallel.h"
#include "core/sim/entity/entity_store.h"

namespace zarnik::sim::entity {

// Rows of every live slot, in slot order.
std::vector<HotRow> hot_in_value_order(const EntityStore& store);
// Owed visits of every live slot, in slot order, without taking them.
std::vector<std::uint32_t> owed_in_value_order(const EntityStore& store);
// (animation, holder) of every held animation, holders in slot order.
std::vector<std::pair<AnimId, std::uint64_t>> walk_anim_holders(const EntityStore& store);
// The entity's airborne key, when it is filed.
std::optional<std::tuple<std::uint16_t, std::uint64_t, std::uint64_t>> airborne_entry(const GameEntity& e);

// Walks ids downward from the highest; finds its place again by id at every
// step, so entities may come and go between steps.
class DescendingIds {
public:
    explicit DescendingIds(std::function<bool(EntityCategory)> filter) : filter_(std::move(filter)) {}
    std::optional<std::uint64_t> next(const EntityStore& store);

private:
    std::optional<std::uint64_t> last_;
    std::function<bool(EntityCategory)> filter_;
};

// One value of f(id, entity) per live entity, in slot order.
template <typename F>
auto par_map(determinism::WorkerPool& pool, const EntityStore& store, F&& f) {
    std::vector<std::pair<std::uint64_t, const GameEntity*>> live;
    live.reserve(store.live_count());
    store.for_each_sorted([&](std::uint64_t id, const GameEntity& e) { live.emplace_back(id, &e); });
    return determinism::parallel::map(pool, live, [&](const std::pair<std::uint64_t, const GameEntity*>& item) {
        return f(item.first, *item.second);
    });
}

// The ids whose entities pass `test`, ascending.
template <typename Test>
std::vector<std::uint64_t> par_select(determinism::WorkerPool& pool, const EntityStore& store, Test&& test) {
    const std::vector<std::size_t> kept =
        determinism::parallel::select_indices(pool, store.slot_count(), [&](std::size_t p) {
            const GameEntity* e = store.slot_entity(p);
            return e != nullptr && test(store.slot_id(p), *e);
        });
    std::vector<std::uint64_t> ids;
    ids.reserve(kept.size());
    for (std::size_t p : kept) ids.push_back(store.slot_id(p));
    return ids;
}

// The present values of f(id, entity), in slot order.
template <typename F>
auto par_filter_map(determinism::WorkerPool& pool, const EntityStore& store, F&& f) {
    using R = std::invoke_result_t<F&, std::uint64_t, const GameEntity&>;
    return determinism::parallel::filter_map_indices(pool, store.slot_count(), [&](std::size_t p) -> R {
        const GameEntity* e = store.slot_entity(p);
        if (e == nullptr) return std::nullopt;
        return f(store.slot_id(p), *e);
    });
}

// The present values of f(id, entity, owner passed) over the entities whose
// owner passes `owner_test` (all of them when `others`), in slot order; on
// the calling thread below 4096 slots.
template <typename OwnerTest, typename F>
auto par_filter_map_of_owners(determinism::WorkerPool& pool, const EntityStore& store, OwnerTest&& owner_test,
                              bool others, F&& f) {
    using R = std::invoke_result_t<F&, std::uint64_t, const GameEntity&, bool>;
    const auto at = [&](std::size_t p) -> R {
        const bool passed = owner_test(store.slot_owner(p));
        if (!passed && !others) return std::nullopt;
        const GameEntity* e = store.slot_entity(p);
        if (e == nullptr) return std::nullopt;
        return f(store.slot_id(p), *e, passed);
    };
    const std::size_t n = store.slot_count();
    if (n < 4096) {
        std::vector<typename R::value_type> out;
        for (std::size_t p = 0; p < n; ++p) {
            if (auto v = at(p)) out.push_back(std::move(*v));
        }
        return out;
    }
    return determinism::parallel::filter_map_indices(pool, n, at);
}

// A copy of hot column C for `id`, touching no bookkeeping.
template <std::size_t C>
auto read_col_of(const EntityStore& store, std::uint64_t id) -> std::optional<HotComponents::Element<C>> {
    const auto* v = store.hot<C>(id);
    if (v == nullptr) return std::nullopt;
    return *v;
}

}  // namespace zarnik::sim::entity
