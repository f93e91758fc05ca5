// SHA-256 throughput over map-sized and download-sized inputs, and the cost
// of one small digest (a join proof or a rule key).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "util/codecs/sha1.h"
#include "util/codecs/sha256.h"

namespace {

std::vector<std::uint8_t> payload(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    std::mt19937 rng(9);
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
}

void BM_Sha256(benchmark::State& state) {
    auto bytes = payload(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(zarnik::util::codecs::sha256_bytes(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha256)->Arg(64)->Arg(1 << 20);

void BM_Sha256Incremental(benchmark::State& state) {
    auto bytes = payload(1 << 20);
    for (auto _ : state) {
        zarnik::util::codecs::Sha256 h;
        for (std::size_t i = 0; i < bytes.size(); i += 4096) h.update(std::span(bytes).subspan(i, 4096));
        benchmark::DoNotOptimize(std::move(h).finalize());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha256Incremental);

void BM_Sha1(benchmark::State& state) {
    auto bytes = payload(1 << 20);
    for (auto _ : state) benchmark::DoNotOptimize(zarnik::util::codecs::sha1_bytes(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha1);

}  // namespace
