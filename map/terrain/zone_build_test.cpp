#include "map/terrain/zone_build.h"

#include <gtest/gtest.h>

namespace zarnik::map::terrain::zone_build {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ZoneBuild, RunsFollowTheLevelLimitsOfEachScan) {
    // One row, levels 0..4: the right scan's limit of 3 per step keeps it one run.
    const auto row = rebuild_node_indices(Bytes(5, 0), Bytes{0, 1, 2, 3, 4}, false, 5, 1);
    EXPECT_EQ(row.node_count, 1u);
    EXPECT_EQ(row.node_indices, (std::vector<std::int32_t>{1, 1, 1, 1, 1}));

    // Side by side: one node. Stacked: two nodes and no link, unless the class is 6.
    EXPECT_EQ(rebuild_node_indices(Bytes(2, 0), Bytes{0, 3}, false, 2, 1).node_count, 1u);
    const auto stacked = rebuild_node_indices(Bytes(2, 0), Bytes{0, 3}, false, 1, 2);
    EXPECT_EQ(stacked.node_count, 2u);
    EXPECT_EQ(stacked.buckets.into_adjacency(2), (std::vector<std::vector<std::uint32_t>>{{}, {}, {}}));
    const auto cliff = rebuild_node_indices(Bytes(2, 6), Bytes{0, 3}, false, 1, 2);
    EXPECT_EQ(cliff.buckets.into_adjacency(2), (std::vector<std::vector<std::uint32_t>>{{}, {2}, {1}}));

    // Signed levels: 0xFF is -1, next to 0; unsigned it is 255.
    EXPECT_EQ(rebuild_node_indices(Bytes(2, 0), Bytes{0, 0xFF}, true, 1, 2).node_count, 1u);
    EXPECT_EQ(rebuild_node_indices(Bytes(2, 0), Bytes{0, 0xFF}, false, 1, 2).node_count, 2u);
    EXPECT_EQ(rebuild_node_indices({}, {}, false, 0, 3).node_count, 0u);
}

TEST(ZoneBuild, NeighbouringNodesShareOneEdgeAndZonesNumberComponents) {
    // Rows: water (class 4) on top, clear (class 0) below, a wall line (class 7)
    // splitting a second clear area off at the bottom.
    const std::uint16_t w = 6, h = 4;
    const Bytes classes{4, 4, 4, 4, 4, 4,  //
                        0, 0, 0, 0, 0, 0,  //
                        7, 7, 7, 7, 7, 7,  //
                        0, 0, 0, 0, 0, 0};
    const auto comp = rebuild_node_indices(classes, Bytes(w * h, 0), false, w, h);
    ASSERT_EQ(comp.node_count, 3u);
    EXPECT_EQ(comp.node_indices[0], 1);
    EXPECT_EQ(comp.node_indices[6], 2);
    EXPECT_EQ(comp.node_indices[12], 0);
    EXPECT_EQ(comp.node_indices[18], 3);
    const auto adj = comp.buckets.into_adjacency(comp.node_count);
    EXPECT_EQ(adj[1], std::vector<std::uint32_t>{2});
    EXPECT_EQ(adj[2], std::vector<std::uint32_t>{1});
    EXPECT_TRUE(adj[3].empty());

    const auto node_classes = node_movement_classes(classes, comp.node_indices, comp.node_count);
    EXPECT_EQ(node_classes, (Bytes{7, 4, 0, 0}));
    const auto normal = [](std::uint8_t c) { return movement_zone_passable(0, c); };
    EXPECT_EQ(rebuild_zone_ids_for_passability(node_classes, 3, adj, normal, 65535),
              (std::vector<std::int32_t>{65535, 1, 2, 3}));
    const auto amphibious = [](std::uint8_t c) { return movement_zone_passable(5, c); };
    EXPECT_EQ(rebuild_zone_ids_for_passability(node_classes, 3, adj, amphibious, -1),
              (std::vector<std::int32_t>{-1, 2, 2, 3}));
    const auto water = [](std::uint8_t c) { return c == 6; };
    EXPECT_EQ(rebuild_zone_ids_for_passability(node_classes, 3, adj, water, 0), (std::vector<std::int32_t>{0, 1, 1, 1}));
}

TEST(ZoneBuild, BucketsHoldEachPairOnceInInsertionOrder) {
    BaseEdgeBuckets b;
    b.register_native_pair(1, 17);
    b.register_native_pair(1, 1);
    b.register_native_pair(1, 17);
    b.register_native_pair(17, 1);
    // (1, 17), (1, 1) and (17, 1) all land in bucket 16 + 1.
    using P = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(b.buckets()[17], (std::vector<P>{{1, 17}, {1, 1}, {17, 1}}));
    const auto adj = b.into_adjacency(17);
    EXPECT_EQ(adj[1], (std::vector<std::uint32_t>{17, 1}));
    EXPECT_EQ(adj[17], std::vector<std::uint32_t>{1});
}

TEST(ZoneBuild, PassabilityTableRows) {
    const std::vector<std::pair<std::uint8_t, Bytes>> rows{
        {0, {1, 0, 0, 0, 0, 0, 0, 0}},  {6, {1, 1, 1, 0, 0, 0, 1, 0}},  {9, {1, 1, 1, 1, 1, 1, 1, 0}},
        {10, {0, 0, 0, 0, 1, 0, 0, 0}}, {11, {0, 0, 0, 1, 1, 0, 0, 0}}, {12, {1, 1, 1, 0, 0, 0, 0, 0}},
    };
    for (const auto& [zone, want] : rows)
        for (std::uint8_t c = 0; c < 8; ++c) EXPECT_EQ(movement_zone_passable(zone, c), want[c] == 1) << int(zone);
}

}  // namespace
}  // namespace zarnik::map::terrain::zone_build
