#include "map/terrain/shared_dummy.h"

#include <gtest/gtest.h>

#include <thread>

#include "map/terrain/cells.h"
#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"

namespace zarnik::map::terrain {
namespace {

TEST(SharedCellDummy, StampsAndLevelWritesKeepEachOthersBits) {
    SharedCellDummy d;
    d.write_level(5);
    d.stamp_coord(-1, 5);
    EXPECT_EQ(d.cell_word(), (std::uint64_t{5} << 32) | (5u << 16) | 0xFFFFu);
    const auto snap = d.snapshot();
    EXPECT_EQ(snap.x, -1);
    EXPECT_EQ(snap.y, 5);
    EXPECT_EQ(snap.level, 5);
}

TEST(SharedCellDummy, DetachedRunsKeepStampsPrivateAndReportChanges) {
    SharedCellDummy d;
    d.stamp_coord(3, 4);
    const auto shared = d.cell_word();
    auto [r1, changed1] = d.detached_stamps([&] {
        d.stamp_coord(3, 4);
        return 1;
    });
    EXPECT_EQ(r1, 1);
    EXPECT_FALSE(changed1);
    auto [r2, changed2, touched2] = d.detached_touches([&] {
        d.stamp_coord(3, 4);
        return 2;
    });
    EXPECT_FALSE(changed2);
    EXPECT_TRUE(touched2);
    auto [r3, changed3] = d.detached_stamps([&] {
        d.stamp_coord(9, 9);
        EXPECT_EQ(d.coord(), (std::pair<std::uint16_t, std::uint16_t>{9, 9}));
        // Nested run starts from the shared word and hands back the outer view.
        {
            auto inner = d.detach();
            EXPECT_EQ(d.coord(), (std::pair<std::uint16_t, std::uint16_t>{3, 4}));
        }
        EXPECT_EQ(d.coord(), (std::pair<std::uint16_t, std::uint16_t>{9, 9}));
        d.stamp_coord(3, 4);
        return 3;
    });
    EXPECT_TRUE(changed3);
    EXPECT_EQ(d.cell_word(), shared);

    // Another thread's view is the shared word.
    std::uint64_t seen = 0;
    {
        auto run = d.detach();
        d.stamp_coord(100, 100);
        std::thread([&] { seen = d.cell_word(); }).join();
    }
    EXPECT_EQ(seen, shared);
    // A fork is not redirected by a run on the original.
    auto fork = d.fork_query_identity();
    {
        auto run = d.detach();
        fork.stamp_coord(1, 1);
    }
    EXPECT_EQ(fork.coord(), (std::pair<std::uint16_t, std::uint16_t>{1, 1}));
}

TEST(SharedCellDummy, OverlayWordsAndRetainedBridgeSlots) {
    SharedCellDummy d;
    d.set_overlay_fields(false, 7, 3);
    EXPECT_EQ(d.overlay_identity_state(), (std::pair<std::int32_t, std::uint32_t>{-1, 3}));
    EXPECT_FALSE(std::get<0>(d.overlay_fields()));
    d.write_overlay_identity(24);
    EXPECT_EQ(d.overlay_fields(), (std::tuple<bool, std::uint8_t, std::uint8_t>{true, 24, 3}));
    d.write_overlay_state(9);
    EXPECT_EQ(d.overlay_identity_state(), (std::pair<std::int32_t, std::uint32_t>{24, 9}));

    struct Case {
        std::uint32_t before;
        std::uint8_t slot, direction;
        std::uint32_t after;
    };
    for (const auto& c : std::vector<Case>{{0, 0, 0, 0x1980},
                                           {0, 0, 2, 0x1180},
                                           {0x480, 1, 0, 0x1980},
                                           {0x1C80, 4, 2, 0x180},
                                           {0, 3, 0, 0x1000},
                                           {0x400, 5, 0, 0x400},
                                           {0xFFFF0000, 0, 2, 0xFFFF1180}}) {
        SharedCellDummy s;
        s.state();  // fresh per case
        const_cast<SharedCellDummyState&>(s.state()).raw_flags = c.before;
        s.apply_retained_bridge_flag_slot(c.slot, c.direction);
        EXPECT_EQ(s.raw_flags(), c.after) << int(c.slot) << " " << int(c.direction);
    }
}

TEST(SharedCellDummy, SavedContinuationIsValidatedBeforeAnyWrite) {
    std::vector<ResolvedTerrainCell> records(6);
    for (std::uint16_t i = 0; i < 6; ++i) records[i].rx = i % 3, records[i].ry = i / 3;
    const TerrainCells cells(records);
    SharedCellDummy d;
    d.stamp_coord(2, 2);

    SavedSharedCellDummy saved;
    saved.cell = (std::uint64_t{21} << 40) | 7;
    EXPECT_EQ(d.restore_saved_continuation(saved, cells, 3, 2, nullptr).error(),
              "fallback Cell slope is outside the native table");
    saved.land_type = 12;
    EXPECT_EQ(d.restore_saved_continuation(saved, cells, 3, 2, nullptr).error(), "fallback Cell LandType is invalid");
    saved.native_anchor = real_cell(6);
    EXPECT_EQ(d.restore_saved_continuation(saved, cells, 3, 2, nullptr).error(), "fallback Cell anchor is not allocated");
    const std::vector<bool> mask{true, true, true, true, false, true};
    saved = {};
    saved.native_anchor = real_cell(4);
    EXPECT_EQ(d.restore_saved_continuation(saved, cells, 3, 2, &mask).error(), "fallback Cell anchor is not allocated");
    EXPECT_EQ(d.coord(), (std::pair<std::uint16_t, std::uint16_t>{2, 2}));

    saved = {(std::uint64_t{20} << 40) | (std::uint64_t{3} << 32) | 0x00050004, 10, 0x1D80,
             real_cell(5), 0x0200000018, 0xFFFFFFFF, 1, 250};
    ASSERT_TRUE(d.restore_saved_continuation(saved, cells, 3, 2, &mask).has_value());
    EXPECT_EQ(d.saved_continuation(), saved);
    namespace sc = util::save::save_codec;
    EXPECT_EQ(*sc::deserialize<SavedSharedCellDummy>(*sc::serialize(saved)), saved);

    SharedCellDummy other;
    other.adopt_prepared_load_state(d);
    EXPECT_EQ(other.saved_continuation(), saved);
    d.increment_neighbor_count();
    d.increment_neighbor_count();
    d.increment_neighbor_count();
    d.increment_neighbor_count();
    d.increment_neighbor_count();
    d.increment_neighbor_count();
    EXPECT_EQ(d.neighbor_count(), 0);  // wraps at 256

    const_cast<SharedCellDummyState&>(d.state()).raw_flags = 0xFFFFFFFF;
    d.reconstruct_for_map_resize();
    EXPECT_EQ(d.raw_flags(), 0xFF800000u);
    EXPECT_EQ(d.cell_word(), 0u);
    EXPECT_EQ(d.native_anchor(), std::nullopt);
    EXPECT_EQ(d.raw_tube_index(), -1);
    EXPECT_EQ(d.overlay_identity_state().first, -1);
}

}  // namespace
}  // namespace zarnik::map::terrain
