// Loading a string table of 50,000 labels against the floor of filling a
// plain std::unordered_map with the same (label, text) strings.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "assets/formats/csf_file.h"
#include "testsupport/csf_writer.h"

namespace {

struct Table {
    std::vector<zarnik::testsupport::CsfLabelSpec> labels;
    std::vector<std::uint8_t> bytes;
    std::vector<std::pair<std::string, std::string>> pairs;
};

const Table& table() {
    static const Table t = [] {
        Table out;
        for (int i = 0; i < 50'000; ++i) {
            const std::string label = "Name:Unit" + std::to_string(i);
            const std::string text = "The text of unit number " + std::to_string(i) + " with some words";
            out.labels.push_back(zarnik::testsupport::csf_label(label, text));
            out.pairs.emplace_back(label, text);
        }
        out.bytes = zarnik::testsupport::write_csf(out.labels);
        return out;
    }();
    return t;
}

void BM_CsfLoad50k(benchmark::State& state) {
    const Table& t = table();
    for (auto _ : state) {
        auto csf = zarnik::assets::formats::CsfFile::from_bytes(t.bytes);
        benchmark::DoNotOptimize(csf->version);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t.pairs.size()));
}
BENCHMARK(BM_CsfLoad50k);

void BM_CsfLoad50k_UnorderedMapBaseline(benchmark::State& state) {
    const Table& t = table();
    for (auto _ : state) {
        std::unordered_map<std::string, std::string> map;
        map.reserve(t.pairs.size());
        for (const auto& [label, text] : t.pairs) map.emplace(label, text);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t.pairs.size()));
}
BENCHMARK(BM_CsfLoad50k_UnorderedMapBaseline);

}  // namespace
