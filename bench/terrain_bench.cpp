// Terrain: cell lookups against a plain array index, and the grid build of a
// large map.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "map/terrain/cell_query.h"
#include "map/terrain/zone_build.h"

namespace {

using zarnik::map::files::MapCell;
using namespace zarnik::map::terrain;

std::vector<MapCell> square_cells(std::uint16_t side) {
    std::vector<MapCell> cells;
    cells.reserve(std::size_t{side} * side);
    for (std::uint16_t y = 0; y < side; ++y)
        for (std::uint16_t x = 0; x < side; ++x)
            cells.push_back(MapCell{static_cast<std::int32_t>((x * 7 + y) % 5000), x, y,
                                    static_cast<std::uint8_t>(x & 3), static_cast<std::uint8_t>(y & 7), 0});
    return cells;
}

const ResolvedTerrainGrid& grid_256() {
    static const ResolvedTerrainGrid grid = [] {
        const auto cells = square_cells(256);
        TerrainBuildInputs in;
        in.cells = cells;
        return *ResolvedTerrainGrid::build(in);
    }();
    return grid;
}

// Positions mostly inside the map, one in sixteen outside it.
std::vector<std::pair<std::int16_t, std::int16_t>> probe_positions() {
    std::vector<std::pair<std::int16_t, std::int16_t>> out;
    std::uint32_t s = 12345;
    for (int i = 0; i < 4096; ++i) {
        s = s * 1664525u + 1013904223u;
        const auto x = static_cast<std::int16_t>((s >> 8) % 272) - 8;
        const auto y = static_cast<std::int16_t>((s >> 20) % 272) - 8;
        out.emplace_back(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    }
    return out;
}

void BM_TerrainLookup(benchmark::State& state) {
    const auto& grid = grid_256();
    const auto q = NativeCellQuery::isolated(grid);
    const auto probes = probe_positions();
    for (auto _ : state) {
        std::uint64_t acc = 0;
        for (const auto& [x, y] : probes) {
            const auto id = q.lookup(x, y);
            acc += real_index(id).value_or(1);
        }
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(probes.size()));
}
BENCHMARK(BM_TerrainLookup);

// The peer: a bounds-tested index into a plain array, the fallback as a sentinel.
void BM_PlainArrayIndex(benchmark::State& state) {
    const std::int32_t w = 256;
    const std::int32_t h = 256;
    const std::vector<std::uint8_t> allocated(static_cast<std::size_t>(w * h), 1);
    const auto probes = probe_positions();
    for (auto _ : state) {
        std::uint64_t acc = 0;
        for (const auto& [x, y] : probes) {
            const bool inside = x >= 0 && y >= 0 && x < w && y < h;
            const std::size_t i = inside ? static_cast<std::size_t>(y * w + x) : 0;
            acc += inside && allocated[i] ? i : 1;
        }
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(probes.size()));
}
BENCHMARK(BM_PlainArrayIndex);

void BM_TerrainGridBuild1024(benchmark::State& state) {
    const auto cells = square_cells(1024);
    const TileMetadataSource tiles = [](std::uint16_t tile, std::uint8_t sub) {
        TileMetadata m;
        m.land_type = static_cast<std::uint8_t>(tile % 12);
        m.slope_type = static_cast<std::uint8_t>((tile + sub) % 21);
        m.has_ramp = m.slope_type != 0;
        m.subtile_entry_valid = true;
        m.tileset_index = static_cast<std::uint16_t>(tile / 20);
        return m;
    };
    TerrainBuildInputs in;
    in.cells = cells;
    in.tiles = &tiles;
    for (auto _ : state) {
        auto grid = ResolvedTerrainGrid::build(in);
        benchmark::DoNotOptimize(grid->cell_count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells.size()));
}
BENCHMARK(BM_TerrainGridBuild1024)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

namespace zone_build = zarnik::map::terrain::zone_build;

// A 512 by 512 class map of blobs: land, water, beach and walls.
struct ZoneMap {
    std::vector<std::uint8_t> classes;
    std::vector<std::uint8_t> levels;
};
const ZoneMap& zone_map() {
    static const ZoneMap m = [] {
        ZoneMap z;
        z.classes.resize(512 * 512);
        z.levels.assign(512 * 512, 0);
        for (std::uint32_t y = 0; y < 512; ++y)
            for (std::uint32_t x = 0; x < 512; ++x) {
                const std::uint32_t h = ((x / 16) * 73856093u) ^ ((y / 16) * 19349663u);
                z.classes[y * 512 + x] = static_cast<std::uint8_t>(std::array<int, 4>{0, 4, 3, 7}[h % 4]);
            }
        return z;
    }();
    return m;
}

void BM_ZoneBuild512(benchmark::State& state) {
    const auto& m = zone_map();
    for (auto _ : state) {
        auto comp = zone_build::rebuild_node_indices(m.classes, m.levels, false, 512, 512);
        benchmark::DoNotOptimize(comp.node_count);
    }
    state.SetItemsProcessed(state.iterations() * 512 * 512);
}
BENCHMARK(BM_ZoneBuild512);

// The peer: breadth-first labelling of same-class four-neighbour components.
void BM_BfsLabel512(benchmark::State& state) {
    const auto& m = zone_map();
    for (auto _ : state) {
        std::vector<std::int32_t> label(512 * 512, 0);
        std::vector<std::uint32_t> queue;
        queue.reserve(512 * 512);
        std::int32_t next = 0;
        for (std::uint32_t s = 0; s < 512 * 512; ++s) {
            if (m.classes[s] == 7 || label[s] != 0) continue;
            label[s] = ++next;
            queue.clear();
            queue.push_back(s);
            for (std::size_t q = 0; q < queue.size(); ++q) {
                const std::uint32_t i = queue[q];
                const std::uint32_t x = i % 512;
                const std::uint32_t y = i / 512;
                const std::uint32_t nb[4] = {x > 0 ? i - 1 : i, x < 511 ? i + 1 : i, y > 0 ? i - 512 : i,
                                             y < 511 ? i + 512 : i};
                for (const std::uint32_t j : nb)
                    if (label[j] == 0 && m.classes[j] == m.classes[i]) {
                        label[j] = next;
                        queue.push_back(j);
                    }
            }
        }
        benchmark::DoNotOptimize(next);
    }
    state.SetItemsProcessed(state.iterations() * 512 * 512);
}
BENCHMARK(BM_BfsLabel512);

}  // namespace

namespace {

using namespace zarnik::map::terrain;

// Synchronisation of a 512 by 512 grid into its presentation copy with no,
// one or every chunk written since the last one.
void BM_TerrainSync(benchmark::State& state) {
    const auto cells = square_cells(512);
    TerrainBuildInputs in;
    in.cells = cells;
    auto live = *ResolvedTerrainGrid::build(in);
    ResolvedTerrainGrid copy;
    live.sync_into(copy);
    const auto chunks = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state) {
        for (std::uint64_t c = 0; c < chunks; ++c) live.cells.index_mut(c * 256).variant ^= 1;
        live.sync_into(copy);
        benchmark::DoNotOptimize(copy.cells.size());
    }
}
BENCHMARK(BM_TerrainSync)->Arg(0)->Arg(1)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The peer: memcpy of the same records (one chunk, or all of them; none for 0).
void BM_MemcpyCells(benchmark::State& state) {
    const std::size_t records = static_cast<std::size_t>(state.range(0)) * 256;
    std::vector<std::uint8_t> src(std::max<std::size_t>(records, 1) * sizeof(ResolvedTerrainCell), 1);
    std::vector<std::uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), records * sizeof(ResolvedTerrainCell));
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_MemcpyCells)->Arg(0)->Arg(1)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace
