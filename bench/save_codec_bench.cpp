// State hashing against XXH64 on the same buffers, and saving and loading a
// synthetic snapshot (10k records in a map plus a 512x512 grid) against a
// plain memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <cstring>
#include <map>
#include <random>

#include "util/save/save_codec.h"
#include "util/save/state_hasher.h"
#include "util/save/synced.h"

namespace {

std::vector<std::uint8_t> random_bytes(std::size_t n) {
    std::mt19937_64 rng(42);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
}

void BM_StateHasherWrite(benchmark::State& state) {
    const auto buf = random_bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        zarnik::util::save::StateHasher h;
        h.write(buf);
        benchmark::DoNotOptimize(h.finish());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StateHasherWrite)->Arg(64)->Arg(1024)->Arg(64 << 10)->Arg(1 << 20);

void BM_Xxh64(benchmark::State& state) {
    const auto buf = random_bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(XXH64(buf.data(), buf.size(), 0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Xxh64)->Arg(64)->Arg(1024)->Arg(64 << 10)->Arg(1 << 20);

enum class Stance { Guard, Hunt, Sleep };
ZARNIK_SAVED_ENUM(Stance, Guard, Hunt, Sleep)

struct Cell {
    std::uint16_t x = 0, y = 0;
    ZARNIK_SAVED(Cell, x, y)
};
struct Unit {
    std::uint64_t id = 0;
    std::int32_t hp = 0;
    std::string name;
    std::optional<std::uint64_t> target;
    std::vector<std::uint16_t> path;
    Stance stance = Stance::Guard;
    Cell at;
    ZARNIK_SAVED(Unit, id, hp, name, target, path, stance, at)
};
struct Snapshot {
    std::map<std::uint64_t, Unit> units;
    zarnik::util::save::ChunkedVec<std::uint16_t> grid;
    ZARNIK_SAVED(Snapshot, units, grid)
};

const Snapshot& snapshot() {
    static const Snapshot s = [] {
        Snapshot out;
        std::mt19937_64 rng(7);
        for (std::uint64_t i = 0; i < 10000; ++i) {
            Unit u;
            u.id = i * 7 + 1;
            u.hp = static_cast<std::int32_t>(rng() % 500);
            u.name = "unit" + std::to_string(i);
            if (i % 3) u.target = rng() % 10000;
            u.path = {1, 2, 3, static_cast<std::uint16_t>(i)};
            u.stance = static_cast<Stance>(i % 3);
            u.at = {static_cast<std::uint16_t>(i % 512), static_cast<std::uint16_t>(i / 512)};
            out.units.emplace(u.id, std::move(u));
        }
        std::vector<std::uint16_t> cells(512 * 512);
        for (auto& c : cells) c = static_cast<std::uint16_t>(rng());
        out.grid = zarnik::util::save::ChunkedVec<std::uint16_t>::from(std::move(cells));
        return out;
    }();
    return s;
}

void BM_SaveSnapshot(benchmark::State& state) {
    const Snapshot& s = snapshot();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto out = zarnik::util::save::save_codec::serialize(s);
        bytes = out->size();
        benchmark::DoNotOptimize(out->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SaveSnapshot)->Unit(benchmark::kMillisecond);

void BM_LoadSnapshot(benchmark::State& state) {
    const auto bytes = *zarnik::util::save::save_codec::serialize(snapshot());
    for (auto _ : state) {
        auto back = zarnik::util::save::save_codec::deserialize<Snapshot>(bytes);
        benchmark::DoNotOptimize(back->units.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadSnapshot)->Unit(benchmark::kMillisecond);

void BM_MemcpySnapshotBytes(benchmark::State& state) {
    const auto bytes = *zarnik::util::save::save_codec::serialize(snapshot());
    std::vector<std::uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MemcpySnapshotBytes)->Unit(benchmark::kMillisecond);

}  // namespace
