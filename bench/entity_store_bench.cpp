// The entity store's id lookups and its churn of deaths and spawns, against
// the hash maps and the ordered map a simple engine would key its objects by.
//
// get / get_mut: look up every live id in a shuffled order among 10k and 50k
// entities; "focus" asks the focused id, as the turn of the running object
// does. Churn: per frame 1k random deaths and 1k spawns above every id among
// 10k live entities.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#ifdef ZARNIK_BENCH_ABSL
#include <absl/container/flat_hash_map.h>
#endif

#include "core/sim/entity/entity_store.h"

namespace {

using zarnik::sim::entity::EntityStore;
using zarnik::sim::entity::GameEntity;
using zarnik::sim::entity::HotRow;

std::unique_ptr<GameEntity> entity(std::uint64_t id) {
    auto e = std::make_unique<GameEntity>();
    e->stable_id = id;
    e->category = static_cast<zarnik::sim::entity::EntityCategory>(id % 4);
    e->owner = zarnik::sim::entity::InternedId{static_cast<std::uint32_t>(id % 8)};
    return e;
}

// Ids as the classic engine hands them out (ascending, with gaps left by
// deaths), visited in a shuffled order.
std::vector<std::uint64_t> ids_of(std::size_t n) {
    std::vector<std::uint64_t> ids;
    for (std::uint64_t i = 0; ids.size() < n; ++i) {
        if (i % 5 != 3) ids.push_back(i + 1);
    }
    std::shuffle(ids.begin(), ids.end(), std::mt19937_64(7));
    return ids;
}

EntityStore store_of(const std::vector<std::uint64_t>& ids) {
    EntityStore s;
    std::vector<std::uint64_t> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    for (auto id : sorted) s.insert_with_hot(entity(id), HotRow{});
    s.take_writes(0);
    s.take_unread_names();
    return s;
}

void BM_EntityStoreGet(benchmark::State& state) {
    const auto ids = ids_of(static_cast<std::size_t>(state.range(0)));
    const EntityStore s = store_of(ids);
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (auto id : ids) sum += s.get(id)->stable_id;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ids.size()));
}
BENCHMARK(BM_EntityStoreGet)->Arg(10000)->Arg(50000);

void BM_EntityStoreGetMut(benchmark::State& state) {
    const auto ids = ids_of(static_cast<std::size_t>(state.range(0)));
    EntityStore s = store_of(ids);
    for (auto _ : state) {
        // A pass's logs are taken by their readers once per frame.
        state.PauseTiming();
        s.take_writes(0);
        s.take_unread_names();
        state.ResumeTiming();
        for (auto id : ids) s.get_mut(id)->mission.ai_counter += 1;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ids.size()));
}
BENCHMARK(BM_EntityStoreGetMut)->Arg(10000)->Arg(50000);

void BM_EntityStoreGetFocused(benchmark::State& state) {
    const auto ids = ids_of(10000);
    EntityStore s = store_of(ids);
    s.focus(ids[17]);
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (int i = 0; i < 1000; ++i) {
            benchmark::DoNotOptimize(ids[17]);
            sum += s.get(ids[17])->stable_id;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_EntityStoreGetFocused);

template <typename Map, bool Mut>
void map_get(benchmark::State& state) {
    const auto ids = ids_of(static_cast<std::size_t>(state.range(0)));
    Map m;
    std::vector<std::uint64_t> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    for (auto id : sorted) m.emplace(id, entity(id));
    for (auto _ : state) {
        std::uint64_t sum = 0;
        if constexpr (Mut) {
            for (auto id : ids) m.find(id)->second->mission.ai_counter += 1;
        } else {
            for (auto id : ids) sum += m.find(id)->second->stable_id;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ids.size()));
}
using StdMap = std::unordered_map<std::uint64_t, std::unique_ptr<GameEntity>>;
void BM_UnorderedMapGet(benchmark::State& state) { map_get<StdMap, false>(state); }
BENCHMARK(BM_UnorderedMapGet)->Arg(10000)->Arg(50000);
void BM_UnorderedMapGetMut(benchmark::State& state) { map_get<StdMap, true>(state); }
BENCHMARK(BM_UnorderedMapGetMut)->Arg(10000)->Arg(50000);
#ifdef ZARNIK_BENCH_ABSL
using AbslMap = absl::flat_hash_map<std::uint64_t, std::unique_ptr<GameEntity>>;
void BM_AbslFlatHashMapGet(benchmark::State& state) { map_get<AbslMap, false>(state); }
BENCHMARK(BM_AbslFlatHashMapGet)->Arg(10000)->Arg(50000);
void BM_AbslFlatHashMapGetMut(benchmark::State& state) { map_get<AbslMap, true>(state); }
BENCHMARK(BM_AbslFlatHashMapGetMut)->Arg(10000)->Arg(50000);
#endif

// Churn: frames of 1k deaths at random among the live ids and 1k spawns
// above every id, 10k live throughout.
struct Churn {
    std::vector<std::vector<std::uint64_t>> deaths;
    std::vector<std::vector<std::uint64_t>> spawns;
    std::vector<std::uint64_t> start;
};
Churn churn(std::size_t frames) {
    Churn c;
    std::mt19937_64 rng(99);
    std::vector<std::uint64_t> live;
    for (std::uint64_t id = 1; id <= 10000; ++id) live.push_back(id);
    c.start = live;
    std::uint64_t next = 10001;
    for (std::size_t f = 0; f < frames; ++f) {
        std::shuffle(live.begin(), live.end(), rng);
        c.deaths.emplace_back(live.end() - 1000, live.end());
        live.resize(live.size() - 1000);
        std::vector<std::uint64_t> born;
        for (int i = 0; i < 1000; ++i) born.push_back(next++);
        live.insert(live.end(), born.begin(), born.end());
        c.spawns.push_back(std::move(born));
    }
    return c;
}

void BM_EntityStoreChurn(benchmark::State& state) {
    const Churn c = churn(32);
    for (auto _ : state) {
        state.PauseTiming();
        EntityStore s;
        for (auto id : c.start) s.insert_with_hot(entity(id), HotRow{});
        std::vector<std::vector<std::unique_ptr<GameEntity>>> born(c.spawns.size());
        for (std::size_t f = 0; f < c.spawns.size(); ++f)
            for (auto id : c.spawns[f]) born[f].push_back(entity(id));
        state.ResumeTiming();
        for (std::size_t f = 0; f < c.deaths.size(); ++f) {
            for (auto id : c.deaths[f]) benchmark::DoNotOptimize(s.remove(id));
            for (auto& e : born[f]) s.insert_with_hot(std::move(e), HotRow{});
            s.take_writes(0);
            s.take_unread_names();
            s.take_owner_looks();
        }
    }
    state.SetItemsProcessed(state.iterations() * 32 * 2000);
}
BENCHMARK(BM_EntityStoreChurn)->Unit(benchmark::kMillisecond);

void BM_OrderedMapChurn(benchmark::State& state) {
    const Churn c = churn(32);
    for (auto _ : state) {
        state.PauseTiming();
        std::map<std::uint64_t, std::unique_ptr<GameEntity>> m;
        for (auto id : c.start) m.emplace(id, entity(id));
        std::vector<std::vector<std::unique_ptr<GameEntity>>> born(c.spawns.size());
        for (std::size_t f = 0; f < c.spawns.size(); ++f)
            for (auto id : c.spawns[f]) born[f].push_back(entity(id));
        state.ResumeTiming();
        for (std::size_t f = 0; f < c.deaths.size(); ++f) {
            for (auto id : c.deaths[f]) {
                auto it = m.find(id);
                benchmark::DoNotOptimize(std::move(it->second));
                m.erase(it);
            }
            for (auto& e : born[f]) {
                const std::uint64_t id = e->stable_id;
                m.emplace_hint(m.end(), id, std::move(e));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 32 * 2000);
}
BENCHMARK(BM_OrderedMapChurn)->Unit(benchmark::kMillisecond);

}  // namespace
