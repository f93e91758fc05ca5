// The rules questions the simulation asks many times a frame: a warhead's
// outcome against an armor and the judgement of a super weapon target cell.
// Peers: for `interaction`, a precomputed table of outcomes indexed by warhead
// and armor (the fastest ordinary form: one load); for `evaluate_target`, the
// same checks written plainly with std::hypot distances per launch site.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "rules/model/superweapon_targeting.h"
#include "rules/model/warhead_type.h"

namespace {

using zarnik::rules::model::ArmorId;
using zarnik::rules::model::Versus;
using zarnik::rules::model::WarheadType;

// One match reads all its warheads in one dialect: either none or all of
// them carry the Ozzar table.
struct Warheads {
    std::vector<WarheadType> types;
    std::vector<std::vector<Versus>> table;
    std::vector<std::pair<std::uint32_t, ArmorId>> queries;
};

Warheads make_warheads(bool ozzar) {
    Warheads out;
    std::mt19937 rng(201);
    for (int i = 0; i < 64; ++i) {
        WarheadType t;
        for (auto& v : t.verses) v = static_cast<double>(rng() % 150) * 0.01;
        if (ozzar) {
            t.ozzar_verses.emplace();
            for (auto& v : t.ozzar_verses->entries) v.multiplier = static_cast<double>(rng() % 150) * 0.01;
        }
        std::vector<Versus> row;
        for (ArmorId a = 0; a < 11; ++a) row.push_back(t.interaction(a));
        out.table.push_back(row);
        out.types.push_back(std::move(t));
    }
    for (int i = 0; i < 4096; ++i)
        out.queries.emplace_back(static_cast<std::uint32_t>(rng() % 64), static_cast<ArmorId>(rng() % 11));
    return out;
}

const Warheads& warheads(bool ozzar) {
    static const Warheads classic = make_warheads(false);
    static const Warheads extended = make_warheads(true);
    return ozzar ? extended : classic;
}

void BM_WarheadInteraction(benchmark::State& state) {
    const auto& w = warheads(state.range(0) != 0);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& [i, a] : w.queries) {
            const Versus v = w.types[i].interaction(a);
            sum += v.retaliate ? v.multiplier : 0.0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.queries.size()));
}
BENCHMARK(BM_WarheadInteraction)->Arg(0)->Arg(1);

void BM_WarheadInteraction_PeerTable(benchmark::State& state) {
    const auto& w = warheads(state.range(0) != 0);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& [i, a] : w.queries) {
            const Versus v = w.table[i][a];
            sum += v.retaliate ? v.multiplier : 0.0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.queries.size()));
}
BENCHMARK(BM_WarheadInteraction_PeerTable)->Arg(0)->Arg(1);

namespace tm = zarnik::rules::model;

struct Targets {
    std::vector<tm::LaunchSite> sites;
    std::vector<tm::TargetContent> contents;
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
};

const Targets& targets() {
    static const Targets t = [] {
        Targets out;
        std::mt19937 rng(210);
        for (int i = 0; i < 6; ++i)
            out.sites.push_back({std::nullopt, std::nullopt, static_cast<std::int32_t>(rng() % 200),
                                 static_cast<std::int32_t>(rng() % 200), 1});
        out.contents = {{16, 4}, {8, 2}};
        for (int i = 0; i < 1024; ++i)
            out.cells.emplace_back(static_cast<std::int32_t>(rng() % 200), static_cast<std::int32_t>(rng() % 200));
        return out;
    }();
    return t;
}

void BM_EvaluateTarget(benchmark::State& state) {
    const auto& t = targets();
    tm::TargetEvaluation e;
    e.requirements = {16, 4};
    e.contents = t.contents;
    e.launch_sites = t.sites;
    e.range_minimum = 3;
    e.range_maximum = 40;
    for (auto _ : state) {
        int valid = 0;
        for (const auto& c : t.cells) {
            e.target_cell = c;
            valid += tm::evaluate_target(e) == tm::TargetVerdict::Valid;
        }
        benchmark::DoNotOptimize(valid);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.cells.size()));
}
BENCHMARK(BM_EvaluateTarget);

// The plain form: the same contents and range rules, distances by hypot.
bool plain_accepts(const Targets& t, std::pair<std::int32_t, std::int32_t> c, double lo, double hi) {
    bool content = false;
    for (const auto& x : t.contents) content = content || ((x.kind & 16) && (x.relation & 4));
    if (!content) return false;
    for (const auto& s : t.sites) {
        if (s.active != 1) continue;
        const double d = std::hypot(static_cast<double>(c.first - s.x), static_cast<double>(c.second - s.y));
        if (d >= lo && d <= hi) return true;
    }
    return false;
}

void BM_EvaluateTarget_PeerPlain(benchmark::State& state) {
    const auto& t = targets();
    for (auto _ : state) {
        int valid = 0;
        for (const auto& c : t.cells) valid += plain_accepts(t, c, 3, 40);
        benchmark::DoNotOptimize(valid);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.cells.size()));
}
BENCHMARK(BM_EvaluateTarget_PeerPlain);

}  // namespace
