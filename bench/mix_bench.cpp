// Archive lookups by name id against the standard hash map over the same ids.
#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>

#include "assets/mix_archive.h"
#include "testsupport/mix_writer.h"

namespace {

using zarnik::assets::MixArchive;
using zarnik::assets::MixEntry;

struct Fixture {
    std::vector<std::uint32_t> ids;
    std::vector<std::uint32_t> probes;
    std::optional<MixArchive> archive;
    std::unordered_map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> map;

    explicit Fixture(std::size_t count) {
        std::mt19937 rng(20000);
        std::vector<MixEntry> index;
        for (std::size_t i = 0; i < count; ++i) {
            auto id = static_cast<std::uint32_t>(rng());
            ids.push_back(id);
            index.push_back(MixEntry{static_cast<std::int32_t>(id), static_cast<std::uint32_t>(i), 1});
            map.emplace(id, std::pair(static_cast<std::uint32_t>(i), 1u));
        }
        zarnik::testsupport::Bytes body(count, 0x42);
        archive = *MixArchive::from_bytes(zarnik::testsupport::write_mix_layout(zarnik::testsupport::mix_layout(index, body)));
        probes = ids;
        std::shuffle(probes.begin(), probes.end(), rng);
    }
};

const Fixture& fixture() {
    static const Fixture f(20000);
    return f;
}

void BM_MixGetById20k(benchmark::State& state) {
    const auto& f = fixture();
    std::size_t i = 0;
    for (auto _ : state) {
        auto bytes = f.archive->get_by_id(f.probes[i]);
        benchmark::DoNotOptimize(bytes);
        if (++i == f.probes.size()) i = 0;
    }
}
BENCHMARK(BM_MixGetById20k);

void BM_UnorderedMapFind20k(benchmark::State& state) {
    const auto& f = fixture();
    const auto body = f.archive->data().as_slice().subspan(f.archive->body_offset());
    std::size_t i = 0;
    for (auto _ : state) {
        auto it = f.map.find(f.probes[i]);
        std::span<const std::uint8_t> bytes = body.subspan(it->second.first, it->second.second);
        benchmark::DoNotOptimize(bytes);
        if (++i == f.probes.size()) i = 0;
    }
}
BENCHMARK(BM_UnorderedMapFind20k);

void BM_MixParse20k(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state) {
        auto copy = MixArchive::from_data(f.archive->data());
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_MixParse20k);

}  // namespace
