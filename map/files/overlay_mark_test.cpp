#include "map/files/overlay_mark.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <map>
#include <vector>

namespace zarnik::map::files {
namespace {

// A recording host over a 32 x 32 grid with one shared fallback cell.
struct FakeHost {
    using Error = std::string;
    using Cell = int;  // index, or -1 for the fallback cell
    struct Slot {
        std::uint32_t identity = kNoOverlay;
        std::uint8_t data = 0;
        std::uint8_t slope = 0;
        int wall_neighbors = 0;
    };
    static constexpr int kSide = 32;
    std::vector<Slot> cells = std::vector<Slot>(kSide * kSide);
    Slot fallback;
    std::pair<int, int> fallback_at{0, 0};
    std::vector<std::string> log;
    bool init = true;
    bool bridge_on_slope = false;
    bool wall_clear = true;
    bool clear = true;
    std::vector<std::uint32_t> draws;
    std::size_t next_draw = 0;

    Slot& at(Cell c) { return c < 0 ? fallback : cells[static_cast<std::size_t>(c)]; }
    Cell cell(std::uint16_t x, std::uint16_t y) {
        if (x < kSide && y < kSide) return y * kSide + x;
        fallback_at = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        return -1;
    }
    std::pair<std::int32_t, std::int32_t> coord(Cell c) const {
        return c < 0 ? fallback_at : std::pair<std::int32_t, std::int32_t>{c % kSide, c / kSide};
    }
    std::string name(Cell c) const {
        auto [x, y] = coord(c);
        return c < 0 ? fmt::format("dummy({},{})", x, y) : fmt::format("({},{})", x, y);
    }
    std::uint32_t identity(Cell c) { return at(c).identity; }
    std::uint8_t data(Cell c) { return at(c).data; }
    std::uint8_t slope(Cell c) { return at(c).slope; }
    std::expected<bool, Error> in_bounds(std::int32_t x, std::int32_t y) {
        return x >= 0 && y >= 0 && x < kSide && y < kSide;
    }
    std::expected<bool, Error> passable(Cell c, SpeedType s, bool lenient) {
        log.push_back(fmt::format("passable {} {} {}", name(c), static_cast<int>(s), lenient));
        return clear;
    }
    std::expected<void, Error> write_identity(Cell c, std::uint8_t v) {
        log.push_back(fmt::format("id {}={}", name(c), v));
        at(c).identity = v;
        return {};
    }
    std::expected<void, Error> write_data(Cell c, std::uint8_t v) {
        log.push_back(fmt::format("data {}={}", name(c), v));
        at(c).data = v;
        return {};
    }
    std::expected<void, Error> recalc(Cell c) {
        log.push_back("recalc " + name(c));
        return {};
    }
    std::expected<void, Error> recalc_ordinary(Cell c) {
        log.push_back("recalc_ordinary " + name(c));
        return {};
    }
    std::expected<void, Error> wall_cleanup(Cell c) {
        log.push_back("cleanup " + name(c));
        return {};
    }
    std::expected<void, Error> merge_wall_zones(Cell c) {
        log.push_back("zones " + name(c));
        return {};
    }
    std::expected<bool, Error> wall_clear_to_build(Cell) { return wall_clear; }
    std::expected<void, Error> set_bridge_direction(Cell c, std::uint8_t f, std::uint8_t d) {
        log.push_back(fmt::format("bridge {} {} {}", name(c), f, d));
        return {};
    }
    std::expected<void, Error> increment_wall_neighbor_count(Cell c) {
        ++at(c).wall_neighbors;
        return {};
    }
    std::expected<int, Error> spawn_cell_anim(Cell c, std::string_view anim, std::array<std::int32_t, 3> p) {
        log.push_back(fmt::format("anim {} {} {},{},{}", name(c), anim, p[0], p[1], p[2]));
        return 7;
    }
    void tint_cell_anim(int& anim, std::uint32_t type) { log.push_back(fmt::format("tint {} {}", anim, type)); }
    std::uint32_t next_scenario_raw() { return draws.at(next_draw++); }
    Error amberite_error(const AmberiteImageError& e) { return e.message; }
    bool scenario_init() { return init; }
    bool bridge_allowed_on_slope(Cell) { return bridge_on_slope; }
};

struct FakeTypes : OverlayTypes {
    std::map<std::uint32_t, OverlayTypeFlags> types;
    const OverlayTypeFlags* flags(std::uint32_t i) const override {
        auto it = types.find(i);
        return it == types.end() ? nullptr : &it->second;
    }
    std::optional<std::uint8_t> id_for_name(std::string_view n) const override {
        if (n == "WCRATE") return 40;
        if (n == "CRATE") return 41;
        return std::nullopt;
    }
    std::expected<std::optional<std::uint32_t>, AmberiteImageError> amberite_type_for_overlay(
        std::uint32_t i) const override {
        if (i == 99) return std::unexpected(AmberiteImageError{"Amberite image refers to absent Overlay slot 99"});
        if (i >= 102 && i <= 121) return std::optional<std::uint32_t>(3);
        return std::optional<std::uint32_t>{};
    }
    std::expected<std::optional<std::uint8_t>, AmberiteImageError> germination_density(
        std::uint32_t identity, std::int32_t x, std::int32_t y,
        const std::function<std::uint32_t(std::int32_t, std::int32_t)>& neighbor) const override {
        if (identity < 102 || identity > 121) return std::optional<std::uint8_t>{};
        static constexpr std::uint8_t kDensity[] = {0, 1, 3, 4, 6, 7, 8, 10, 11};
        int count = 0;
        for (auto [dx, dy] : kFacings) {
            const auto n = neighbor(x + dx, y + dy);
            count += n >= 102 && n <= 121;
        }
        return std::optional<std::uint8_t>(kDensity[count]);
    }
};

struct MarkTest : ::testing::Test {
    FakeHost host;
    FakeTypes types;
    OverlayTypeFlags plain;

    std::expected<MarkOutcome, std::string> mark(std::uint8_t id, int x, int y, const OverlayTypeFlags& t,
                                                 CrateImages crates = {}) {
        OverlayMarkRequest r;
        r.has_amberite_types = true;
        r.overlay_type = &t;
        r.overlay_types = &types;
        r.x = static_cast<std::uint16_t>(x);
        r.y = static_cast<std::uint16_t>(y);
        r.coord = {x * 256 + 128, y * 256 + 128, 0};
        r.overlay_id = id;
        r.crate_images = crates;
        return mark_overlay(host, r);
    }
    FakeHost::Slot& slot(int x, int y) { return host.cells[static_cast<std::size_t>(y * FakeHost::kSide + x)]; }
};

TEST_F(MarkTest, SlopeAndSpecialIds) {
    slot(3, 3).slope = 5;
    host.init = false;
    EXPECT_EQ(mark(24, 3, 3, plain), MarkOutcome::Rejected);
    host.init = true;
    host.bridge_on_slope = true;  // the loader has a deck level for this cell
    EXPECT_EQ(mark(24, 3, 3, plain), MarkOutcome::Marked);
    EXPECT_EQ(host.log.front(), "bridge (3,3) 1 0");
    EXPECT_EQ(slot(3, 3).identity, 24u);
    EXPECT_EQ(host.log.back(), "recalc (3,3)");  // not ordinary: the full recalculation

    EXPECT_EQ(mark(178, 3, 3, plain), MarkOutcome::Marked);
    EXPECT_EQ(mark(167, 3, 3, plain), MarkOutcome::Rejected);
    host.log.clear();
    EXPECT_EQ(mark(167, 4, 4, plain), MarkOutcome::Marked);
    EXPECT_EQ(host.log, std::vector<std::string>{"recalc (4,4)"});
    host.init = false;
    host.log.clear();
    EXPECT_EQ(mark(126, 4, 4, plain), MarkOutcome::Marked);
    EXPECT_EQ(host.log, std::vector<std::string>{"recalc (4,4)"});
    host.init = true;
    EXPECT_EQ(mark(126, 4, 4, plain), MarkOutcome::Marked);
    EXPECT_EQ(slot(4, 4).identity, 126u);
}

TEST_F(MarkTest, WallsCountNeighboursEvenOffTheMap) {
    OverlayTypeFlags wall;
    wall.wall = true;
    host.init = false;
    EXPECT_EQ(mark(10, 0, 0, wall), MarkOutcome::Marked);
    EXPECT_EQ(host.log, (std::vector<std::string>{"data (0,0)=0", "id (0,0)=10", "cleanup (0,0)", "zones (0,0)",
                                                  "recalc (0,0)"}));
    EXPECT_EQ(slot(1, 0).wall_neighbors, 1);
    EXPECT_EQ(slot(1, 1).wall_neighbors, 1);
    EXPECT_EQ(slot(0, 1).wall_neighbors, 1);
    EXPECT_EQ(host.fallback.wall_neighbors, 5);  // five neighbours lie off the map
    host.wall_clear = false;
    EXPECT_EQ(mark(10, 5, 5, wall), MarkOutcome::WallNotClear);
    EXPECT_EQ(slot(5, 5).identity, kNoOverlay);
}

TEST_F(MarkTest, ClearTestAndOverrides) {
    OverlayTypeFlags anim;
    anim.cell_anim = "FIRE";
    types.types[7].overrides = true;
    slot(2, 2).identity = 7;
    host.init = false;
    EXPECT_EQ(mark(30, 2, 2, anim), MarkOutcome::Marked);
    EXPECT_EQ(slot(2, 2).identity, 7u);  // not written over an overriding type
    EXPECT_EQ(host.log, (std::vector<std::string>{"passable (2,2) 1 true", "anim (2,2) FIRE 1024,1024,0",
                                                  "recalc (2,2)"}));

    // Crates: the water crate tests floating, the others tracked, both strictly.
    const CrateImages crates = MarkCrateImages{std::nullopt, "CRATE", "WCRATE"}.resolve(types);
    EXPECT_TRUE(crates[0].found);
    EXPECT_FALSE(crates[2].found);
    OverlayTypeFlags crate;
    crate.crate = true;
    host.log.clear();
    EXPECT_EQ(mark(40, 6, 6, crate, crates), MarkOutcome::Marked);
    EXPECT_EQ(host.log.front(), "passable (6,6) 5 false");
    EXPECT_EQ(slot(6, 6).data, 255);
    host.log.clear();
    host.clear = false;
    EXPECT_EQ(mark(41, 7, 7, crate, crates), MarkOutcome::Marked);
    EXPECT_EQ(host.log, (std::vector<std::string>{"passable (7,7) 1 false", "recalc_ordinary (7,7)"}));
    // During scenario initialisation nothing is tested.
    host.init = true;
    host.log.clear();
    EXPECT_EQ(mark(41, 7, 7, crate, crates), MarkOutcome::Marked);
    EXPECT_EQ(host.log, (std::vector<std::string>{"id (7,7)=41", "data (7,7)=0", "data (7,7)=255",
                                                  "recalc_ordinary (7,7)"}));
}

TEST_F(MarkTest, ResourcesGerminateAndTintTheirAnimation) {
    OverlayTypeFlags ore;
    ore.land = 5;
    ore.cell_anim = "GLOW";
    slot(9, 8).identity = 103;
    slot(10, 9).identity = 104;
    EXPECT_EQ(mark(102, 9, 9, ore), MarkOutcome::Marked);
    EXPECT_EQ(slot(9, 9).data, 3);  // two neighbours of the same type
    EXPECT_EQ(host.log, (std::vector<std::string>{"id (9,9)=102", "data (9,9)=0", "data (9,9)=1", "data (9,9)=3",
                                                  "anim (9,9) GLOW 2816,2816,0", "tint 7 3", "recalc (9,9)"}));
    OverlayTypeFlags broken;
    broken.cell_anim = "X";
    EXPECT_EQ(mark(99, 1, 1, broken).error(), "Amberite image refers to absent Overlay slot 99");
}

TEST_F(MarkTest, LowBridgeCompletion) {
    // Trigger 124 (slot 2): the end cells run east from (x-1, y); the search
    // looks south for the opposite end piece's middle cell (id 98, data 1).
    for (int i = 0; i < 3; ++i) {
        slot(14 + i, 16).identity = 98;
        slot(14 + i, 16).data = static_cast<std::uint8_t>(i);
    }
    for (std::uint32_t d = 0; d < 15; ++d) host.draws.push_back(d);
    EXPECT_EQ(mark(124, 15, 10, plain), MarkOutcome::Marked);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(slot(14 + i, 10).identity, 96u);
        EXPECT_EQ(slot(14 + i, 10).data, i);
    }
    // Five body rows from y 15 back to y 11, one draw per cell, west to east.
    EXPECT_EQ(host.next_draw, 15u);
    EXPECT_EQ(slot(14, 15).identity, 83u);
    EXPECT_EQ(slot(15, 15).identity, 84u);
    EXPECT_EQ(slot(16, 15).identity, 85u);
    EXPECT_EQ(slot(14, 14).identity, 83u + 3);
    EXPECT_EQ(slot(16, 11).identity, 83u + (14 & 3));
    EXPECT_EQ(slot(15, 11).data, 1);
    EXPECT_EQ(slot(15, 16).identity, 98u);
    EXPECT_EQ(host.log.back(), "recalc (15,10)");

    // End cells already taken: only the trigger cell is recalculated.
    host.log.clear();
    EXPECT_EQ(mark(124, 15, 10, plain), MarkOutcome::Marked);
    EXPECT_EQ(host.log, std::vector<std::string>{"recalc (15,10)"});

    // A search that runs off the map places the end piece only.
    host.log.clear();
    EXPECT_EQ(mark(124, 25, 28, plain), MarkOutcome::Marked);
    EXPECT_EQ(slot(24, 28).identity, 96u);
    EXPECT_EQ(slot(26, 28).data, 2);
    EXPECT_EQ(host.log.size(), 10u);
    EXPECT_EQ(low_bridge_for_trigger(233)->second, 0);
    EXPECT_FALSE(low_bridge_for_trigger(126));
}

}  // namespace
}  // namespace zarnik::map::files
