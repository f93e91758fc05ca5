#include "map/files/authored_overlay.h"

#include <gtest/gtest.h>

namespace zarnik::map::files {
namespace {

struct HostError {
    std::string message;
    std::string display() const { return message; }
};
using Recalc = LoadCellRecalcError<HostError>;

// A 64 x 64 terrain: flat unless a slope is set; recalculation records the
// cells it sees and keeps their overlay as it is, or fails on request.
struct FakeTerrain {
    static constexpr std::uint32_t kSide = 64;
    std::vector<BridgeTerrainCell> cells = std::vector<BridgeTerrainCell>(kSide * kSide);
    std::vector<std::uint8_t> slopes = std::vector<std::uint8_t>(kSide * kSide, 0);
    std::shared_ptr<SharedFallbackCell> shared = std::make_shared<SharedFallbackCell>();
    std::vector<CellXY> recalculated;
    std::map<std::size_t, std::int16_t> decks;
    std::optional<Recalc> fail;

    std::uint32_t width() const { return kSide; }
    std::uint32_t height() const { return kSide; }
    std::size_t cell_count() const { return cells.size(); }
    bool has_mask() const { return false; }
    std::uint8_t mask_at(std::size_t) const { return 1; }
    std::optional<BridgeTerrainCell> cell(std::size_t i) const { return cells[i]; }
    bool wood_rim_is_start(const BridgeTerrainCell&, const BridgeTerrainCell&, int) const { return false; }
    bool wood_rim_is_end(const BridgeTerrainCell&, int) const { return false; }
    bool has_high_bridge_rim_tiles() const { return false; }
    std::optional<int> high_rim_start_direction(std::int32_t, std::uint8_t) const { return std::nullopt; }
    bool high_rim_is_end(std::int32_t, std::uint8_t, int) const { return false; }

    std::shared_ptr<SharedFallbackCell> fallback() const { return shared; }
    std::uint8_t slope(std::size_t i) const { return slopes[i]; }
    template <typename H>
    std::expected<std::pair<std::uint32_t, std::uint8_t>, Recalc> recalc_cell_attributes(std::size_t i, std::uint32_t id,
                                                                                          std::uint8_t data, H&) {
        if (fail) return std::unexpected(*fail);
        recalculated.emplace_back(static_cast<std::uint16_t>(i % kSide), static_cast<std::uint16_t>(i / kSide));
        return std::pair{id, data};
    }
    void set_authored_high_bridge_deck(std::size_t i, std::int16_t level) { decks[i] = level; }
    // Anchor, Forward1..3 along the bridge, Opposite one step back.
    std::vector<std::pair<BridgeStampSlot, CellXY>> stamp_authored_bridge(CellXY c, std::uint8_t direction, std::uint8_t) {
        const auto at = [&](int k) {
            return direction == 0 ? CellXY{static_cast<std::uint16_t>(c.first + k), c.second}
                                  : CellXY{c.first, static_cast<std::uint16_t>(c.second + k)};
        };
        return {{BridgeStampSlot::Anchor, at(0)},   {BridgeStampSlot::Forward1, at(1)}, {BridgeStampSlot::Forward2, at(2)},
                {BridgeStampSlot::Forward3, at(3)}, {BridgeStampSlot::Opposite, at(-1)}};
    }
};

struct FakeLoad {
    using Error = HostError;
    using Object = int;
    using Anim = int;
    std::vector<std::string> calls;
    std::set<std::uint8_t> refuse;

    std::expected<std::optional<int>, HostError> try_construct_overlay(std::uint8_t id, std::uint16_t x, std::uint16_t y) {
        calls.push_back(fmt::format("construct {} ({},{})", id, x, y));
        if (refuse.contains(id)) return std::optional<int>{};
        return std::optional<int>(id);
    }
    std::expected<void, HostError> begin_mark(const int&, const LiveCellRef&) { return {}; }
    std::expected<void, HostError> publish_dirty(std::uint8_t reason, const LiveCellRef& c) {
        if (reason == 2) calls.push_back(fmt::format("dirty ({},{})", c.x, c.y));
        return {};
    }
    std::expected<void, HostError> finish_common(const int& o) {
        calls.push_back(fmt::format("finish {}", o));
        return {};
    }
    std::expected<void, HostError> finish_slope_survivor(const int& o) {
        calls.push_back(fmt::format("survivor {}", o));
        return {};
    }
    std::expected<void, HostError> drain_deferred() {
        calls.push_back("drain");
        return {};
    }
    std::expected<int, HostError> spawn_cell_anim(const int& o, std::string_view anim, std::array<std::int32_t, 3>) {
        calls.push_back(fmt::format("anim {} {}", o, anim));
        return 1;
    }
    void tint_cell_anim(int&, std::uint32_t) {}
    std::uint32_t next_scenario_raw() { return 0; }
};

// Overlay types 0 plain, 1 wall, 2 without art, 3 crate, 4 with a cell
// animation only; 24 and 25 high bridges; the rest plain.
struct FakeTypes : OverlayTypes {
    std::vector<OverlayTypeFlags> types = std::vector<OverlayTypeFlags>(30);
    FakeTypes() {
        types[1].wall = true;
        types[3].crate = true;
        types[4].cell_anim = "SPARK";
    }
    const OverlayTypeFlags* flags(std::uint32_t i) const override { return i < types.size() ? &types[i] : nullptr; }
    std::optional<std::uint8_t> id_for_name(std::string_view) const override { return std::nullopt; }
    std::expected<std::optional<std::uint32_t>, AmberiteImageError> amberite_type_for_overlay(std::uint32_t) const override {
        return std::nullopt;
    }
    std::expected<std::optional<std::uint8_t>, AmberiteImageError> germination_density(
        std::uint32_t, std::int32_t, std::int32_t, const std::function<std::uint32_t(std::int32_t, std::int32_t)>&) const override {
        return std::nullopt;
    }
};

struct Fixture {
    FakeTerrain terrain;
    FakeLoad load;
    FakeTypes types;
    AuthoredOverlayPackReceipt packs{{std::vector<std::uint8_t>(512 * 512, 255), false}, {}};

    void put(std::uint16_t x, std::uint16_t y, std::uint8_t id) { packs.identity.bytes[(std::size_t{y} << 9) + x] = id; }
    auto run(std::int32_t w = 10, std::int32_t h = 10, std::int32_t format = 4, bool no_crates = true) {
        std::set<std::uint8_t> art;
        for (std::uint8_t i = 0; i < 30; ++i) {
            if (i != 2 && i != 4) art.insert(i);
        }
        AuthoredOverlayFinalizer<FakeTerrain, FakeLoad> f{terrain, types, false, art, load, w, h, format, no_crates};
        return std::move(f).run(packs);
    }
};

FinalizedOverlayCell at(const FinalizedOverlay& o, std::uint16_t x, std::uint16_t y) { return o.cells[std::size_t{y} * o.width + x]; }

TEST(AuthoredOverlay, RecalculationWalksTheDiamondRowByRow) {
    const std::vector<CellXY> want = {{1, 3}, {2, 2}, {3, 1}, {2, 3}, {3, 2}, {2, 4}, {3, 3}, {4, 2}, {3, 4}, {4, 3}};
    EXPECT_EQ(native_overlay_recalc_cells(3, 2), want);
    EXPECT_EQ(native_overlay_recalc_cells(10, 7).size(), 7u * 19u);
    EXPECT_TRUE(native_overlay_recalc_cells(0, 5).empty());
    EXPECT_TRUE(native_overlay_recalc_cells(5, 1025).empty());
}

TEST(AuthoredOverlay, BadShapesFailBeforeAnythingIsRead) {
    for (const auto& [w, h, text] : std::vector<std::tuple<int, int, std::string>>{
             {0, 40, "invalid authored overlay map shape 0x40"}, {1025, 40, "invalid authored overlay map shape 1025x40"}}) {
        Fixture f;
        auto r = f.run(w, h);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().display(), text);
        EXPECT_EQ(r.error().kind(), AuthoredOverlayFinalizeError<HostError>::Kind::InvalidMapShape);
        EXPECT_TRUE(f.load.calls.empty());
    }
    Fixture g;
    g.put(1, 1, 200);  // outside the diamond still counts
    auto r = g.run();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "authored overlay type 200 is unresolved");
}

TEST(AuthoredOverlay, PlacesWallsAndSkipsWhatTheLoadLeavesOut) {
    Fixture f;
    f.put(6, 8, 1);
    f.put(7, 8, 1);
    f.put(8, 8, 0);
    f.put(9, 9, 2);    // no art, no cell animation: not made
    f.put(10, 10, 3);  // crates suppressed
    f.put(11, 11, 4);  // a cell animation is enough
    f.put(1, 1, 0);    // outside the diamond
    auto r = f.run();
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(at(*r, 6, 8), (FinalizedOverlayCell{1, 2}));  // east neighbour joined
    EXPECT_EQ(at(*r, 7, 8), (FinalizedOverlayCell{1, 8}));  // west neighbour
    EXPECT_EQ(at(*r, 8, 8), (FinalizedOverlayCell{0, 0}));
    EXPECT_EQ(at(*r, 9, 9).identity, kNoOverlay);
    EXPECT_EQ(at(*r, 10, 10).identity, kNoOverlay);
    EXPECT_EQ(at(*r, 11, 11).identity, 4u);
    EXPECT_EQ(r->wall_neighbors[8 * 64 + 7], 1);
    EXPECT_EQ(r->wall_neighbors[9 * 64 + 7], 2);
    const std::vector<std::string> constructed = [&] {
        std::vector<std::string> c;
        for (const auto& s : f.load.calls) {
            if (s.starts_with("construct") || s.starts_with("finish") || s.starts_with("anim") || s == "drain") c.push_back(s);
        }
        return c;
    }();
    EXPECT_EQ(constructed, (std::vector<std::string>{"construct 1 (6,8)", "finish 1", "construct 1 (7,8)", "finish 1",
                                                     "construct 0 (8,8)", "finish 0", "construct 4 (11,11)", "anim 4 SPARK",
                                                     "finish 4", "drain"}));
    // The cleanup of the second wall marks its four neighbours and itself dirty.
    EXPECT_NE(std::ranges::find(f.load.calls, "dirty (6,8)"), f.load.calls.end());
    // The last pass recalculates the whole diamond.
    const auto order = native_overlay_recalc_cells(10, 10);
    ASSERT_GE(f.terrain.recalculated.size(), order.size());
    EXPECT_TRUE(std::equal(order.begin(), order.end(), f.terrain.recalculated.end() - static_cast<std::ptrdiff_t>(order.size())));
}

TEST(AuthoredOverlay, OldFormatPlacesNothingButRecalculates) {
    Fixture f;
    f.put(8, 8, 0);
    f.packs.data = OverlayDataPack{std::vector<std::uint8_t>(512 * 512, 7), true, false};
    auto r = f.run(10, 10, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(at(*r, 8, 8), FinalizedOverlayCell{});
    EXPECT_EQ(f.terrain.recalculated.size(), native_overlay_recalc_cells(10, 10).size());
}

TEST(AuthoredOverlay, DataPackAloneWritesEveryCellOfTheDiamond) {
    Fixture f;
    f.packs.identity.bytes.clear();
    f.packs.data = OverlayDataPack{std::vector<std::uint8_t>(512 * 512, 7), true, false};
    auto r = f.run();
    ASSERT_TRUE(r);
    EXPECT_EQ(at(*r, 8, 8), (FinalizedOverlayCell{kNoOverlay, 7}));
    EXPECT_EQ(at(*r, 1, 1), (FinalizedOverlayCell{kNoOverlay, 0}));  // outside the diamond
}

TEST(AuthoredOverlay, HighBridgesKeepEarlierStampsAndTheirDecks) {
    Fixture f;
    f.put(8, 8, 25);  // along y: stamps 9 into (8,8), (8,9), (8,10) and (8,7)
    f.put(8, 9, 24);  // along x: its own stamps write 0, its cell keeps the 9
    f.terrain.slopes[9 * 64 + 8] = 6;  // on a slope: allowed since its deck is authored
    f.terrain.cells[9 * 64 + 8].level = 2;
    auto r = f.run();
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(at(*r, 8, 9), (FinalizedOverlayCell{24, 9}));
    EXPECT_EQ(at(*r, 9, 9), (FinalizedOverlayCell{kNoOverlay, 0}));
    EXPECT_EQ(at(*r, 8, 10).data, 9);
    EXPECT_EQ(at(*r, 8, 8), (FinalizedOverlayCell{25, 0}));  // its own byte from before its stamps
    EXPECT_EQ(f.terrain.decks, (std::map<std::size_t, std::int16_t>{{8 * 64 + 8, 4}, {9 * 64 + 8, 6}}));
    EXPECT_EQ(std::ranges::count(f.load.calls, std::string("finish 24")), 1);
}

TEST(AuthoredOverlay, RecalcErrorsAreConverted) {
    using K = Recalc::Kind;
    const std::pair<Recalc, std::string> cases[] = {
        {{K::MissingResidentCatalog, {}, "", 0}, "authored Recalc received invalid resident inputs: missing resident catalog"},
        {{K::BridgeCatalog, {}, "no ramp", 0}, "authored Recalc received invalid resident inputs: no ramp"},
        {{K::NonNativeOverlayIdentity, {}, "", -3}, "authored Recalc observed malformed overlay identity -3"},
        {{K::MissingOverlayType, {}, "", 7}, "authored Recalc cannot resolve overlay type 7"},
        {{K::CellIndexOutOfBounds, {}, "", 99}, "authored Recalc cell index 99 is out of bounds"},
        {{K::Host, HostError{"host gone"}, "", 0}, "host gone"},
    };
    for (const auto& [error, text] : cases) {
        Fixture f;
        f.terrain.fail = error;
        auto r = f.run();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().display(), text);
    }
}

TEST(AuthoredOverlay, PositionsOffTheTerrainShareTheFallbackCell) {
    FakeTerrain terrain;
    LiveOverlayCells live = LiveOverlayCells::empty_for_terrain(terrain);
    const LiveCellRef real = live.target(3, 2);
    EXPECT_EQ(real, (LiveCellRef{false, 2 * 64 + 3, 3, 2}));
    const LiveCellRef off = live.target(100, 2);
    EXPECT_TRUE(off.fallback);
    EXPECT_EQ(live.coord_of(off), (CellXY{100, 2}));
    EXPECT_TRUE(live.target(-1, 0).fallback);
    live.write_identity(off, 5);
    live.write_state(live.target(70, 70), 9);
    EXPECT_EQ(live.read(live.target(0, 600)), (std::pair<std::uint32_t, std::uint8_t>{5, 9}));
    live.increment_wall_neighbor_count(off);
    EXPECT_EQ(terrain.shared->wall_neighbors.load(), 1);
    EXPECT_EQ(live.read(real), (std::pair<std::uint32_t, std::uint8_t>{kNoOverlay, 0}));
}

}  // namespace
}  // namespace zarnik::map::files
