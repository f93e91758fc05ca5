// The simulation configuration hash of synthetic rule sets of 1k, 5k and 20k
// object types (it should grow linearly), against XXH64 over the same bytes
// the stream feeds its hasher (each fold as its 8 bytes).

#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <cstdio>

#include "rules/model/rule_set.h"
#include "rules/ruleset/config_hash.h"
#include "testsupport/recording_hasher.h"

namespace {

using namespace zarnik;

rules::model::RuleSet synthetic_rules(std::size_t types) {
    rules::model::RuleSet rs;
    rs.extension_plays.ozzar = true;
    for (std::size_t i = 0; i < types; ++i) {
        rules::model::ObjectType t;
        t.category = static_cast<rules::model::ObjectCategory>(i % 4);
        char name[32];
        std::snprintf(name, sizeof name, "Type%06zu", (i * 7919) % types);
        t.id = name;
        if (i % 3 == 0) t.mind_cleared_sound = std::string("Cleared") + name;
        rs.object_types.push_back(std::move(t));
    }
    for (int c = 0; c < 16; ++c) {
        const std::string name = "Country" + std::to_string(c);
        rs.country_names.push_back(name);
        rs.country_rules_by_name.emplace(name, rules::model::CountryRules{});
    }
    return rs;
}

void BM_ConfigHash(benchmark::State& state) {
    const auto rs = synthetic_rules(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(rules::ruleset::simulation_config_hash(rs));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConfigHash)->Arg(1000)->Arg(5000)->Arg(20000);

void BM_ConfigHashXxh64SameBytes(benchmark::State& state) {
    const auto rs = synthetic_rules(static_cast<std::size_t>(state.range(0)));
    testsupport::RecordingHasher rec;
    rules::ruleset::write_config_stream(rs, rec);
    std::vector<std::uint8_t> bytes;
    for (const auto& op : rec.ops) {
        if (op.is_write) {
            bytes.insert(bytes.end(), op.bytes.begin(), op.bytes.end());
        } else {
            for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(op.value >> (8 * i)));
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(XXH64(bytes.data(), bytes.size(), 0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConfigHashXxh64SameBytes)->Arg(1000)->Arg(5000)->Arg(20000);

}  // namespace
