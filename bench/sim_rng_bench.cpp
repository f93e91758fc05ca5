// SimRng draws against std::mt19937, the standard library's table generator.

#include <benchmark/benchmark.h>

#include <random>

#include "core/sim/determinism/sim_rng.h"

namespace {

void BM_SimRngNextU32(benchmark::State& state) {
    zarnik::sim::determinism::SimRng rng(12345);
    for (auto _ : state) {
        std::uint32_t acc = 0;
        for (int i = 0; i < 1000; ++i) acc += rng.next_u32();
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SimRngNextU32);

void BM_SimRngRange(benchmark::State& state) {
    zarnik::sim::determinism::SimRng rng(12345);
    for (auto _ : state) {
        std::int32_t acc = 0;
        for (int i = 0; i < 1000; ++i) acc += rng.next_range_i32_inclusive(-100, 1000);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SimRngRange);

void BM_Mt19937NextU32(benchmark::State& state) {
    std::mt19937 rng(12345);
    for (auto _ : state) {
        std::uint32_t acc = 0;
        for (int i = 0; i < 1000; ++i) acc += static_cast<std::uint32_t>(rng());
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Mt19937NextU32);

void BM_Mt19937Range(benchmark::State& state) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<std::int32_t> dist(-100, 1000);
    for (auto _ : state) {
        std::int32_t acc = 0;
        for (int i = 0; i < 1000; ++i) acc += dist(rng);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Mt19937Range);

}  // namespace
