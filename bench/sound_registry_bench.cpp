// Sound lookups by name as the simulation emits them: `SoundRegistry::get`
// (any letter case, folded eight bytes at a time inside the hash and the key
// comparison, no copy, no allocation) against a
// std::unordered_map<std::string, SoundEntry> holding the same upper-cased
// keys and asked with keys already upper-cased (the peer's fastest ordinary
// use). 600 registered sounds; the queries are registered names in mixed
// case, one in eight unknown.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules/readers/sound_ini.h"
#include "util/text/ascii.h"

namespace {

namespace sound_ini = zarnik::rules::readers::sound_ini;
namespace ini = zarnik::rules::ini;

struct Fixture {
    sound_ini::SoundRegistry registry;
    std::unordered_map<std::string, sound_ini::SoundEntry> peer;
    std::vector<std::string> queries;
    std::vector<std::string> upper_queries;
};

const Fixture& fixture() {
    static const Fixture f = [] {
        Fixture out;
        std::string text = "[SoundList]\n";
        for (int i = 0; i < 600; ++i) text += std::to_string(i) + "=Sound" + std::to_string(i) + "Effect\n";
        for (int i = 0; i < 600; ++i)
            text += "[Sound" + std::to_string(i) + "Effect]\nSounds=s" + std::to_string(i) + "a s" +
                    std::to_string(i) + "b\nVolume=70\n";
        out.registry = sound_ini::SoundRegistry::from_ini_admitting(
            ini::IniFile::from_str(text, ini::IniDialect::Classic), nullptr, false);
        for (const auto& name : out.registry.names()) out.peer.emplace(name, *out.registry.get(name));
        std::mt19937 rng(5);
        for (int q = 0; q < 4096; ++q) {
            std::string name = rng() % 8 == 0 ? "Missing" + std::to_string(q)
                                              : "sound" + std::to_string(rng() % 600) + "EFFECT";
            out.upper_queries.push_back(zarnik::util::text::ascii::upper(name));
            out.queries.push_back(std::move(name));
        }
        return out;
    }();
    return f;
}

void BM_SoundRegistryGet(benchmark::State& state) {
    const Fixture& f = fixture();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.registry.get(f.queries[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_SoundRegistryGet);

void BM_SoundRegistryGet_UnorderedMapPeer(benchmark::State& state) {
    const Fixture& f = fixture();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto it = f.peer.find(f.upper_queries[i]);
        benchmark::DoNotOptimize(it == f.peer.end() ? nullptr : &it->second);
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_SoundRegistryGet_UnorderedMapPeer);

}  // namespace
