// Cost of an invariant check that holds: the common case on every hot path.
#include <benchmark/benchmark.h>

#include "util/fatal.h"

static void BM_AssertHolds(benchmark::State& state) {
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        ZARNIK_ASSERT(x >= 0, "counter never negative");
        ++x;
    }
}
BENCHMARK(BM_AssertHolds);
