// Terrain from outside input. Odd first byte: map cells (five bytes each: x and
// y below 32, tile, sub-tile, level) build a grid whose template must survive the save
// codec unchanged. Even first byte: a saved template from a save file is read
// or refused; one that validates restores into a grid whose every cell lookup
// and tube test stays inside the grid's tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "map/terrain/cell_query.h"
#include "map/terrain/saved_template.h"
#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

namespace {

using namespace zarnik::map::terrain;
namespace sc = zarnik::util::save::save_codec;

void built_grid_round_trips(std::span<const std::uint8_t> bytes) {
    std::vector<zarnik::map::files::MapCell> cells;
    for (std::size_t at = 0; at + 5 <= bytes.size() && cells.size() < 512; at += 5)
        cells.push_back({bytes[at + 2], static_cast<std::uint16_t>(bytes[at] & 31), static_cast<std::uint16_t>(bytes[at + 1] & 31),
                         bytes[at + 3], bytes[at + 4], 0});
    TerrainBuildInputs in;
    in.cells = cells;
    auto grid = ResolvedTerrainGrid::build(in);
    if (!grid) std::abort();  // every position of a byte fits the native table
    auto tmpl = SavedTerrainTemplate::capture(*grid);
    if (!tmpl) std::abort();
    auto bytes_out = sc::serialize(*tmpl);
    if (!bytes_out) std::abort();
    auto back = sc::deserialize<SavedTerrainTemplate>(*bytes_out);
    if (!back || !(*back == *tmpl)) std::abort();
}

void saved_template_restores(std::span<const std::uint8_t> bytes) {
    auto tmpl = sc::deserialize<SavedTerrainTemplate>(bytes);
    if (!tmpl) return;
    if (auto v = tmpl->validate(); !v) {
        if (v.error().display().empty()) std::abort();
        return;
    }
    auto grid = SavedTerrainTemplate::restore_values(std::move(*tmpl), SharedCellDummy{});
    if (!grid) std::abort();
    const auto q = NativeCellQuery::isolated(*grid);
    for (std::int16_t y = -2; y < static_cast<std::int16_t>(std::min<int>(grid->height, 40)) + 2; ++y)
        for (std::int16_t x = -2; x < static_cast<std::int16_t>(std::min<int>(grid->width, 40)) + 2; ++x) {
            const auto id = q.lookup(x, y);
            if (auto i = real_index(id); i && *i >= grid->cell_count()) std::abort();
            (void)q.is_at_tube_entrance(id);
            (void)q.is_near_tube_northwest(id);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] & 1)
        built_grid_round_trips(rest);
    else
        saved_template_restores(rest);
    return 0;
}
