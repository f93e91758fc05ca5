#include "map/terrain/tile_flood.h"

#include <gtest/gtest.h>

#include <set>

namespace zarnik::map::terrain {
namespace {

using files::MapCell;
using XY = std::pair<std::uint16_t, std::uint16_t>;

// A 6 by 4 map of tile 1 with a diagonal patch of tile 7 and one tile 255.
ResolvedTerrainGrid patch_grid() {
    std::vector<MapCell> cells;
    for (std::uint16_t y = 0; y < 4; ++y)
        for (std::uint16_t x = 0; x < 6; ++x) {
            const bool patch = (x == 1 && y == 1) || (x == 2 && y == 1) || (x == 3 && y == 2);
            cells.push_back(MapCell{patch ? 7 : (x == 5 && y == 3 ? 255 : 1), x, y, 0, 0, 0});
        }
    TerrainBuildInputs in;
    in.cells = cells;
    auto grid = *ResolvedTerrainGrid::build(in);
    for (std::uint64_t i = 0; i < grid.cell_count(); ++i) grid.cells.index_mut(i).has_damaged_data = true;
    grid.cells.refresh_hot();
    return grid;
}

struct Host {
    explicit Host(ResolvedTerrainGrid g) : grid(std::move(g)) {}
    ResolvedTerrainGrid grid;
    std::vector<XY> changed;
    int retained = 0;
    bool write_changes_tile = true;
    std::optional<XY> fail_at;

    ResolvedTerrainGrid& live_terrain() { return grid; }
    void retain_real_write(const NativeCellIdentity&) { ++retained; }
    void record_changed_cell(XY p) { changed.push_back(p); }
    std::expected<void, std::string> write_tile(const NativeCellIdentity& id, std::int32_t tile) {
        if (auto i = real_index(id)) {
            if (fail_at && XY{grid.cells.index(*i).rx, grid.cells.index(*i).ry} == *fail_at)
                return std::unexpected(std::string("no such tile"));
            if (write_changes_tile) grid.cells.index_mut(*i).final_tile_index = tile;
        }
        return {};
    }
    std::expected<void, std::string> recalc(const NativeCellIdentity&, std::int8_t) { return {}; }
};

TEST(TileFlood, ReplacesTheDiagonallyConnectedPatch) {
    Host host{patch_grid()};
    ASSERT_TRUE(iso_tile_flood::replace_connected(host, 1, 1, 9, -1).has_value());
    EXPECT_EQ(host.changed, (std::vector<XY>{{1, 1}, {2, 1}, {3, 2}}));
    EXPECT_EQ(host.grid.cell(3, 2)->final_tile_index, 9);
    EXPECT_EQ(host.grid.cell(0, 0)->final_tile_index, 1);

    host.changed.clear();
    ASSERT_TRUE(iso_tile_flood::replace_connected(host, 1, 1, 9, -1).has_value());
    EXPECT_TRUE(host.changed.empty());

    Host failing{patch_grid()};
    failing.fail_at = XY{2, 1};
    EXPECT_EQ(iso_tile_flood::replace_connected(failing, 1, 1, 9, -1).error(), "no such tile");
    EXPECT_EQ(failing.changed, (std::vector<XY>{{1, 1}}));
}

TEST(TileFlood, EndsWhenWritesChangeNothingOrTheFloodReachesTheFallbackCell) {
    // A host whose writes leave the tile as it was: every cell is still visited once.
    Host stuck{patch_grid()};
    stuck.write_changes_tile = false;
    ASSERT_TRUE(iso_tile_flood::replace_connected(stuck, 0, 0, 9, 0).has_value());
    EXPECT_EQ(stuck.changed.size(), 20u);  // the 24 cells less the patch of 3 and the 255
    EXPECT_EQ(std::set<XY>(stuck.changed.begin(), stuck.changed.end()).size(), 20u);

    // Starting outside the map: the fallback cell's tile 0xFFFF never changes,
    // and its neighbours resolve to it again; it is written once.
    Host outside{patch_grid()};
    ASSERT_TRUE(iso_tile_flood::replace_connected(outside, -5, -5, 9, 0).has_value());
    EXPECT_EQ(outside.changed.size(), 1u);
}

TEST(BridgePavement, MarksThePatchOnceAndHonoursTheGate) {
    Host host{patch_grid()};
    bridge_pavement::set_connected(host, 2, 1, true);
    EXPECT_EQ(host.changed, (std::vector<XY>{{2, 1}, {3, 2}, {1, 1}}));
    EXPECT_EQ(host.retained, 3);
    EXPECT_TRUE(pavement_damaged_at(host.grid, 3, 2));
    EXPECT_FALSE(pavement_damaged_at(host.grid, 0, 0));
    EXPECT_FALSE(pavement_damaged_at(host.grid, 6, 0));

    host.changed.clear();
    bridge_pavement::set_connected(host, 1, 1, true);  // already damaged: nothing spreads
    EXPECT_TRUE(host.changed.empty());
    bridge_pavement::set_connected(host, 5, 3, true);  // tile 255
    bridge_pavement::set_connected(host, -1, 0, true);  // the fallback cell
    EXPECT_TRUE(host.changed.empty());

    Host plain{patch_grid()};
    plain.grid.cells.index_mut(1 * 6 + 1).has_damaged_data = false;
    bridge_pavement::set_connected(plain, 1, 1, true);
    EXPECT_TRUE(plain.changed.empty());
    bridge_pavement::set_connected(plain, 1, 1, false);
    EXPECT_TRUE(plain.changed.empty());
}

}  // namespace
}  // namespace zarnik::map::terrain
