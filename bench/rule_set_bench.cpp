// Type lookups by name and foundation walks on the rule set's hot paths.
// Peer: a plain std::unordered_map keyed by upper-case names, queried with an
// upper-cased std::string copy (what an ordinary case-insensitive table does).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules/model/foundation.h"
#include "rules/model/rule_set.h"
#include "testsupport/rule_set_builder.h"

namespace {

using zarnik::rules::model::ObjectCategory;

struct Corpus {
    std::vector<std::string> defined;  // upper case
    std::vector<std::string> queries;  // half mixed case
};

const Corpus& corpus() {
    static const Corpus c = [] {
        Corpus out;
        std::mt19937 rng(15);
        for (int i = 0; i < 2000; ++i) {
            std::string n = "T" + std::to_string(i);
            const std::size_t len = 4 + rng() % 12;
            while (n.size() < len) n.push_back(static_cast<char>('A' + rng() % 26));
            out.defined.push_back(n);
            std::string q = n;
            if (i % 2 == 1) {
                for (auto& ch : q)
                    if (rng() % 2 && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
            }
            out.queries.push_back(q);
        }
        std::shuffle(out.queries.begin(), out.queries.end(), rng);
        return out;
    }();
    return c;
}

void BM_TypeHandle(benchmark::State& state) {
    const auto& c = corpus();
    zarnik::testsupport::RuleSetBuilder b;
    for (std::size_t i = 0; i < c.defined.size(); ++i) b.type(static_cast<ObjectCategory>(i % 4), c.defined[i]);
    const auto rs = b.build();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rs.type_handle(c.queries[i++ % c.queries.size()]));
    }
}
BENCHMARK(BM_TypeHandle);

void BM_TypeHandlePeerUnorderedMap(benchmark::State& state) {
    const auto& c = corpus();
    std::unordered_map<std::string, std::uint32_t> map;
    for (std::size_t i = 0; i < c.defined.size(); ++i) map.emplace(c.defined[i], static_cast<std::uint32_t>(i));
    std::size_t i = 0;
    for (auto _ : state) {
        std::string key = c.queries[i++ % c.queries.size()];
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return std::toupper(ch); });
        auto it = map.find(key);
        benchmark::DoNotOptimize(it == map.end() ? ~0u : it->second);
    }
}
BENCHMARK(BM_TypeHandlePeerUnorderedMap);

// Footprint walk of a 6x4 building and of the refinery: the per-frame
// occupancy and fog passes fold these directly.
void BM_FoundationWalk(benchmark::State& state) {
    using zarnik::rules::model::Foundation;
    const Foundation shapes[] = {Foundation::stock(20), Foundation::stock(9)};
    std::uint32_t n = 0;
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (const auto& f : shapes) {
            zarnik::rules::model::walk_footprint(f, {static_cast<std::uint16_t>(100 + (n & 7)), 100},
                                                 [&](zarnik::rules::model::MapCell cell) { sum += cell.x ^ cell.y; });
        }
        ++n;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FoundationWalk);

// Peer of the walk: the same cells collected into a vector first.
void BM_FoundationWalkPeerCollected(benchmark::State& state) {
    using zarnik::rules::model::Foundation;
    const Foundation shapes[] = {Foundation::stock(20), Foundation::stock(9)};
    std::uint32_t n = 0;
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (const auto& f : shapes) {
            for (auto cell :
                 zarnik::rules::model::footprint_cells(f, {static_cast<std::uint16_t>(100 + (n & 7)), 100}))
                sum += cell.x ^ cell.y;
        }
        ++n;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FoundationWalkPeerCollected);

}  // namespace
