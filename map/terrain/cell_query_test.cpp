#include "map/terrain/cell_query.h"

#include <gtest/gtest.h>

namespace zarnik::map::terrain {
namespace {

using files::MapCell;
using XY = std::pair<std::uint16_t, std::uint16_t>;

ResolvedTerrainGrid square_grid(std::uint16_t side) {
    std::vector<MapCell> cells;
    for (std::uint16_t y = 0; y < side; ++y)
        for (std::uint16_t x = 0; x < side; ++x) cells.push_back(MapCell{0, x, y, 0, 0, 0});
    TerrainBuildInputs in;
    in.cells = cells;
    return *ResolvedTerrainGrid::build(in);
}

TEST(NativeCellQuery, ClassicLookupRule) {
    const auto grid = square_grid(300);
    const auto q = NativeCellQuery::for_local_input(grid, false);
    EXPECT_EQ(q.lookup(-1, 5), dummy_cell());
    EXPECT_EQ(grid.shared_cell_dummy.coord(), (XY{0xFFFF, 5}));
    EXPECT_EQ(grid.shared_cell_dummy.snapshot().x, -1);
    EXPECT_EQ(q.lookup(512, 3), real_cell(4 * 300));
    EXPECT_EQ(q.lookup(-512, 5), real_cell(4 * 300));
    EXPECT_EQ(q.lookup(300, 3), dummy_cell());
    EXPECT_EQ(grid.shared_cell_dummy.coord(), (XY{300, 3}));
    EXPECT_EQ(q.lookup(299, 299), real_cell(299 * 300 + 299));
    EXPECT_EQ(q.lookup(0, 600), dummy_cell());

    // The world lookup truncates toward zero.
    EXPECT_EQ(q.lookup_world(-1, 0), real_cell(0));
    EXPECT_EQ(q.lookup_world(256 * 7 + 255, 256 * 2), real_cell(2 * 300 + 7));
    EXPECT_EQ(q.lookup_world(256 * 300, 0), dummy_cell());
    EXPECT_EQ(grid.shared_cell_dummy.coord(), (XY{300, 0}));
}

TEST(NativeCellQuery, UnallocatedCellsNeverWrapAndNeighboursFollowTheStamp) {
    auto grid = square_grid(4);
    grid.native_allocated = std::vector<bool>(16, true);
    (*grid.native_allocated)[5] = false;
    const auto q = NativeCellQuery::for_local_input(grid, false);
    EXPECT_EQ(q.lookup(1, 1), dummy_cell());
    EXPECT_EQ(q.lookup(2, 1), real_cell(6));

    EXPECT_EQ(q.lookup(7, 9), dummy_cell());
    const auto before = grid.shared_cell_dummy.cell_word();
    EXPECT_EQ(q.neighbor(dummy_cell(), 8), dummy_cell());
    EXPECT_EQ(grid.shared_cell_dummy.cell_word(), before);
    q.neighbor(dummy_cell(), kDirE);
    EXPECT_EQ(grid.shared_cell_dummy.coord(), (XY{8, 9}));
    EXPECT_EQ(q.neighbor(real_cell(6), kDirW), dummy_cell());
    EXPECT_EQ(q.neighbor(real_cell(6), kDirSE), real_cell(11));
}

TEST(NativeCellQuery, IsolatedQueriesStampOnlyTheirFork) {
    const auto grid = square_grid(4);
    grid.shared_cell_dummy.stamp_coord(1, 2);
    const auto q = NativeCellQuery::isolated(grid);
    EXPECT_EQ(q.lookup(-3, -3), dummy_cell());
    EXPECT_EQ(grid.shared_cell_dummy.coord(), (XY{1, 2}));
    EXPECT_EQ(q.coord(dummy_cell()), (XY{0xFFFD, 0xFFFD}));
}

TEST(NativeCellQuery, TubeTestsWalkFromTheirStartingCell) {
    auto grid = square_grid(8);
    grid.tube_facts.push_back(TubeFact{});
    auto mark = [&](std::uint16_t x, std::uint16_t y) {
        const std::uint64_t i = std::uint64_t{y} * 8 + x;
        grid.cells.index_mut(i).land_type = kLandTunnel;
        grid.native_tube_indices[i] = 0;
    };
    mark(4, 4);
    grid.cells.refresh_hot();
    const auto q = NativeCellQuery::for_local_input(grid, false);
    const auto at = [&](std::int16_t x, std::int16_t y) { return q.lookup(x, y); };
    EXPECT_TRUE(q.is_tube_cell(at(4, 4)));
    EXPECT_TRUE(q.is_at_tube_entrance(at(2, 2)));   // two steps south-east
    EXPECT_TRUE(q.is_at_tube_entrance(at(3, 2)));   // south of the first step
    EXPECT_FALSE(q.is_at_tube_entrance(at(0, 0)));
    EXPECT_TRUE(q.is_near_tube_northwest(at(4, 5)));  // one step north, the next is not a tube
    EXPECT_FALSE(q.is_near_tube_northwest(at(1, 1)));
    grid.native_tube_indices[4 * 8 + 4] = 1;  // past the tube list
    EXPECT_FALSE(q.is_tube_cell(at(4, 4)));
}

TEST(NativeCellQuery, LocalCursorVisitsTheVisibleDiamond) {
    const auto grid = square_grid(20);
    const auto q = NativeCellQuery::isolated(grid);
    const std::array<std::int32_t, 5> rect{10, 0, 0, 10, 10};
    NativeLocalCellCursor cursor{rect[1] + rect[2] + 1, rect[0] - rect[1] + rect[2]};
    std::vector<XY> seen;
    while (auto id = cursor.next_in_query(rect, q)) seen.push_back(q.coord(*id));
    ASSERT_FALSE(seen.empty());
    for (const auto& [x, y] : seen) {
        EXPECT_GT(x + y, 10);
        EXPECT_LT(x - y, 10);
    }
}

}  // namespace
}  // namespace zarnik::map::terrain
