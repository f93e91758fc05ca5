#include "map/files/high_bridge_decks.h"

#include <set>

#include <gtest/gtest.h>

namespace zarnik::map::files {
namespace {

// A 64 x 64 terrain of level-0 cells with levels, tiles and rim tiles set by
// the test; wood rim tiles are tile 100 (start) and 101 (end).
struct FakeTerrain {
    static constexpr std::uint32_t kSide = 64;
    std::vector<BridgeTerrainCell> cells = std::vector<BridgeTerrainCell>(kSide * kSide);
    std::vector<std::uint8_t> mask;
    bool high_rims = false;

    BridgeTerrainCell& at(std::uint32_t x, std::uint32_t y) { return cells[y * kSide + x]; }
    std::uint32_t width() const { return kSide; }
    std::uint32_t height() const { return kSide; }
    std::size_t cell_count() const { return cells.size(); }
    bool has_mask() const { return !mask.empty(); }
    std::uint8_t mask_at(std::size_t i) const { return mask[i]; }
    std::optional<BridgeTerrainCell> cell(std::size_t i) const { return cells[i]; }
    bool wood_rim_is_start(const BridgeTerrainCell&, const BridgeTerrainCell& before, int) const {
        return before.final_tile_index == 100;
    }
    bool wood_rim_is_end(const BridgeTerrainCell& after, int) const { return after.final_tile_index == 101; }
    bool has_high_bridge_rim_tiles() const { return high_rims; }
    std::optional<int> high_rim_start_direction(std::int32_t tile, std::uint8_t sub) const {
        if (tile == 200 && sub == 1) return 2;
        return std::nullopt;
    }
    bool high_rim_is_end(std::int32_t tile, std::uint8_t sub, int code) const { return tile == 201 && sub == 2 && code == 2; }
};

struct Fixture {
    FakeTerrain terrain;
    OverlayIdentityPack pack{std::vector<std::uint8_t>(512 * 512, 255), false};
    std::set<std::uint8_t> refused;

    void put(std::uint16_t x, std::uint16_t y, std::uint8_t id, std::int8_t level = 0) {
        pack.bytes[(std::size_t{y} << 9) + x] = id;
        terrain.at(x, y).level = level;
    }
    DeckMap decks() const {
        return authored_high_bridge_decks(terrain, pack, 240, [&](std::uint8_t id) { return !refused.contains(id); }, 40, 40);
    }
};

TEST(HighBridgeDecks, RunsWithoutRimTilesSitFourAboveTheirLowerEnd) {
    Fixture f;
    f.put(30, 30, 24, 1);  // alone
    f.put(30, 32, 24, 2);  // a run of three along x
    f.put(31, 32, 24, 9);
    f.put(32, 32, 24, 3);
    f.put(30, 34, 24, 1);  // neighbours of another family or direction are runs of their own
    f.put(31, 34, 237, 2);
    f.put(32, 34, 25, 3);
    f.put(40, 30, 238, 5);  // a run along y
    f.put(40, 31, 238, 7);
    f.put(20, 20, 24, 0);  // outside the diamond (x + y = 40)
    f.put(10, 10, 7, 0);   // not a bridge
    const DeckMap want = {{{30, 30}, 5}, {{30, 32}, 6}, {{31, 32}, 6}, {{32, 32}, 6}, {{30, 34}, 5},
                          {{31, 34}, 6}, {{32, 34}, 7}, {{40, 30}, 9}, {{40, 31}, 9}};
    EXPECT_EQ(f.decks(), want);
}

TEST(HighBridgeDecks, RimTilesDecide) {
    Fixture f;
    f.put(30, 30, 24, 0);
    f.put(31, 30, 24, 0);
    f.terrain.at(29, 30) = {4, 100, 0};  // wood start rim at level 4
    f.terrain.at(32, 30) = {3, 101, 0};  // wood end rim at level 3
    f.put(30, 33, 24, 1);
    f.terrain.at(29, 33) = {7, 100, 0};  // start rim only: its level
    f.put(30, 36, 24, 1);
    f.terrain.at(31, 36) = {8, 101, 0};  // end rim only: its level
    EXPECT_EQ(f.decks(), (DeckMap{{{30, 30}, 3}, {{31, 30}, 3}, {{30, 33}, 7}, {{30, 36}, 8}}));

    // High-bridge rim tiles count only in theaters that have them.
    Fixture g;
    g.put(30, 30, 24, 0);
    g.terrain.at(30, 30) = {0, 200, 1};
    g.terrain.at(29, 30) = {6, 200, 0};
    g.put(30, 33, 24, 0);
    g.terrain.at(31, 33) = {2, 201, 2};
    EXPECT_EQ(g.decks(), (DeckMap{{{30, 30}, 4}, {{30, 33}, 4}}));
    g.terrain.high_rims = true;
    EXPECT_EQ(g.decks(), (DeckMap{{{30, 30}, 6}, {{30, 33}, 2}}));
}

TEST(HighBridgeDecks, UnconstructedAndMaskedBridgesGiveNoStamp) {
    Fixture f;
    f.put(30, 30, 24, 2);
    f.put(31, 30, 25, 2);
    f.put(32, 30, 24, 2);
    f.refused = {25};  // splits the row into two runs of one
    f.terrain.at(31, 30).level = 0;
    EXPECT_EQ(f.decks(), (DeckMap{{{30, 30}, 6}, {{32, 30}, 6}}));
    f.terrain.mask.assign(FakeTerrain::kSide * FakeTerrain::kSide, 1);
    f.terrain.mask[30 * FakeTerrain::kSide + 32] = 0;
    EXPECT_EQ(f.decks(), (DeckMap{{{30, 30}, 6}}));
}

}  // namespace
}  // namespace zarnik::map::files
