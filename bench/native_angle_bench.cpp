// Facing from a coordinate delta: the per-object, per-frame hot path of turning
// and targeting. The classic facing (host fast path with exact fallback), the
// exact x87 chain alone, and a plain host atan2 facing as the peer.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "util/classic/angle.h"

namespace {

using zarnik::util::classic::angle::Position;

struct Delta {
    Position from;
    Position to;
};

// Deltas as units see them: a few cells to a map's width, in leptons.
const std::vector<Delta>& deltas() {
    static const std::vector<Delta> d = [] {
        std::mt19937 rng(24);
        std::uniform_int_distribution<std::int32_t> pos(0, 256 * 200);
        std::vector<Delta> out(4096);
        for (auto& x : out) x = {{pos(rng), pos(rng)}, {pos(rng), pos(rng)}};
        return out;
    }();
    return d;
}

void BM_FacingBetween(benchmark::State& state) {
    const auto& d = deltas();
    std::size_t i = 0;
    for (auto _ : state) {
        const Delta& x = d[i++ & 4095];
        benchmark::DoNotOptimize(zarnik::util::classic::angle::facing16_between(x.from, x.to));
    }
}
BENCHMARK(BM_FacingBetween);

void BM_FacingExactChain(benchmark::State& state) {
    const auto& d = deltas();
    std::size_t i = 0;
    for (auto _ : state) {
        const Delta& x = d[i++ & 4095];
        const auto y = std::bit_cast<std::uint32_t>(static_cast<float>(x.from.y - x.to.y));
        const auto dx = std::bit_cast<std::uint32_t>(static_cast<float>(x.to.x - x.from.x));
        benchmark::DoNotOptimize(zarnik::util::classic::angle::detail::facing16_from_f32_pair_exact(y, dx));
    }
}
BENCHMARK(BM_FacingExactChain);

// The peer: a host atan2 facing with the same orientation and scale.
void BM_FacingHostAtan2(benchmark::State& state) {
    const auto& d = deltas();
    std::size_t i = 0;
    for (auto _ : state) {
        const Delta& x = d[i++ & 4095];
        const double a = std::atan2(static_cast<double>(x.from.y - x.to.y), static_cast<double>(x.to.x - x.from.x));
        benchmark::DoNotOptimize(
            static_cast<std::uint16_t>(static_cast<std::int64_t>((a - 1.5707963267948966) * -10430.060040584269)));
    }
}
BENCHMARK(BM_FacingHostAtan2);

}  // namespace
