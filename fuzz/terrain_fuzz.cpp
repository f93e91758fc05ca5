// Saved terrain from a save file: the codec reads a template or fails; a
// template that validates restores into a grid whose every cell lookup and
// tube test stays inside the grid's tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "map/terrain/cell_query.h"
#include "map/terrain/saved_template.h"
#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarnik::map::terrain;
    namespace sc = zarnik::util::save::save_codec;
    auto tmpl = sc::deserialize<SavedTerrainTemplate>(std::span<const std::uint8_t>(data, size));
    if (!tmpl) return 0;
    if (auto v = tmpl->validate(); !v) {
        if (v.error().display().empty()) std::abort();
        return 0;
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
    return 0;
}
