// Parallel passes against a serial loop, OpenMP and oneTBB, each in its
// fastest ordinary use: every result written into a vector in position order.
// Trivial items show the fixed cost of a pass; ~1 us items its scaling.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/sim/determinism/parallel.h"

#ifdef _OPENMP
#include <omp.h>
#endif
#ifdef ZARNIK_BENCH_TBB
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#endif

namespace {

namespace parallel = zarnik::sim::determinism::parallel;

inline std::uint64_t trivial(std::size_t i) { return i * 0x9e3779b97f4a7c15ULL; }

// About a microsecond of dependent arithmetic.
inline std::uint64_t heavy(std::size_t i) {
    std::uint64_t z = i;
    for (int r = 0; r < 160; ++r) {
        z += 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    }
    return z ^ (z >> 31);
}

template <std::uint64_t (*F)(std::size_t)>
void BM_PassSerial(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        std::vector<std::uint64_t> out;
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i) out.push_back(F(i));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

template <std::uint64_t (*F)(std::size_t)>
void BM_PassOurs(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    auto& pool = zarnik::sim::determinism::shared_pool();
    for (auto _ : state) {
        auto out = parallel::map_indices(pool, n, [](std::size_t i) { return F(i); });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

#ifdef _OPENMP
template <std::uint64_t (*F)(std::size_t)>
void BM_PassOpenMP(benchmark::State& state) {
    const auto n = static_cast<std::int64_t>(state.range(0));
    for (auto _ : state) {
        std::vector<std::uint64_t> out(static_cast<std::size_t>(n));
#pragma omp parallel for schedule(static)
        for (std::int64_t i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = F(static_cast<std::size_t>(i));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
#endif

#ifdef ZARNIK_BENCH_TBB
template <std::uint64_t (*F)(std::size_t)>
void BM_PassTbb(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        std::vector<std::uint64_t> out(n);
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n), [&](const tbb::blocked_range<std::size_t>& r) {
            for (std::size_t i = r.begin(); i < r.end(); ++i) out[i] = F(i);
        });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
#endif

#define ZARNIK_PASS_SIZES ->RangeMultiplier(10)->Range(10, 1'000'000)->UseRealTime()

BENCHMARK_TEMPLATE(BM_PassSerial, trivial) ZARNIK_PASS_SIZES;
BENCHMARK_TEMPLATE(BM_PassOurs, trivial) ZARNIK_PASS_SIZES;
BENCHMARK_TEMPLATE(BM_PassSerial, heavy) ZARNIK_PASS_SIZES;
BENCHMARK_TEMPLATE(BM_PassOurs, heavy) ZARNIK_PASS_SIZES;
#ifdef _OPENMP
BENCHMARK_TEMPLATE(BM_PassOpenMP, trivial) ZARNIK_PASS_SIZES;
BENCHMARK_TEMPLATE(BM_PassOpenMP, heavy) ZARNIK_PASS_SIZES;
#endif
#ifdef ZARNIK_BENCH_TBB
BENCHMARK_TEMPLATE(BM_PassTbb, trivial) ZARNIK_PASS_SIZES;
BENCHMARK_TEMPLATE(BM_PassTbb, heavy) ZARNIK_PASS_SIZES;
#endif

}  // namespace
