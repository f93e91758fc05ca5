#include "map/files/scenario_records.h"

#include <gtest/gtest.h>

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

rules::ini::IniFile ini(std::string_view text) { return rules::ini::IniFile::from_str(text, kClassic); }

TEST(MapMenuEntryTest, NamesWaypointsAndBounds) {
    auto e = read_map_menu_entry_from_ini(
        ini("[Basic]\nName=   \nAuthor=Me\nMaxPlayers=2\n[Waypoints]\n0=1001\n1=1002\n7=1007\n9=1009\n"
            "[Header]\nStartX=-4\nStartY=2\nWidth=50\nHeight=40\nNumberStartingPoints=4\nWaypoint1=1,2\n"
            "Waypoint3=5,6\n"),
        "x.map");
    EXPECT_EQ(e.display_name, "x.map");
    EXPECT_EQ(e.author, "Me");
    EXPECT_EQ(e.player_capacity, 3);
    ASSERT_EQ(e.multiplayer_start_waypoints.size(), 3u);  // 0 to 7 only
    EXPECT_EQ(e.multiplayer_start_waypoints[2].index, 7u);
    ASSERT_TRUE(e.preview_source_bounds);
    EXPECT_EQ(e.preview_source_bounds->origin_x, -4);
    EXPECT_EQ(e.preview_source_bounds->start_points,
              (std::vector<PreviewStartPoint>{{1, 2}, {0, 0}, {5, 6}, {0, 0}}));
    for (std::string header : {"StartX=0\nStartY=0\nWidth=5\nHeight=5\nNumberStartingPoints=0\n",
                               "StartX=0\nStartY=0\nWidth=5\nHeight=5\nNumberStartingPoints=121\n",
                               "StartX=0\nStartY=0\nWidth=0\nHeight=5\nNumberStartingPoints=1\n",
                               "StartX=0\nWidth=5\nHeight=5\nNumberStartingPoints=1\n"}) {
        EXPECT_FALSE(preview_source_bounds_from_verified_source(ini("[Header]\n" + header))) << header;
    }
}

TEST(ScenarioRecordTest, ConstructorsAndModeMatching) {
    const auto map = ini("[Basic]\nName=Lake\nGameMode=standard, siege\nMinPlayers=2\nMaxPlayers=256\nOfficial=yes\n");
    auto loose = SkirmishScenarioRecord::concrete_from_ini(3, scenario_origin::LooseMap{"lake.map"}, "lake.map", map);
    EXPECT_EQ(loose.game_modes, (std::vector<std::string>{"standard", "siege"}));
    EXPECT_EQ(loose.min_players, 2);
    EXPECT_EQ(loose.max_players, std::nullopt);
    EXPECT_TRUE(loose.official);
    EXPECT_EQ(loose.catalog_index, 3u);
    auto pkt = SkirmishScenarioRecord::pkt_from_ini(4, scenario_origin::StockPkt{}, "LAKE.MAP", ini("[Basic]\nA=1\n"),
                                                    {"Lake (PKT)", {"Standard"}, std::nullopt, 6});
    EXPECT_EQ(pkt.min_players, 2);
    EXPECT_EQ(pkt.max_players, 6);
    EXPECT_TRUE(pkt.official);

    SkirmishGameMode standard;
    standard.map_filter = "standard";
    standard.random_maps_allowed = false;
    auto bare = SkirmishScenarioRecord::concrete_from_ini(0, scenario_origin::LooseMap{"b.map"}, "b.map", ini("[Map]\nA=1\n"));
    EXPECT_TRUE(record_matches_mode(bare, standard));
    EXPECT_FALSE(record_matches_mode(pkt, standard));  // "Standard" differs in case
    auto client = pkt;
    client.origin = scenario_origin::ClientInstallMap{};
    EXPECT_TRUE(record_matches_mode(client, standard));
    EXPECT_FALSE(is_valid_map(bare, standard, true));
    EXPECT_TRUE(is_valid_map(loose, standard, true));

    std::vector<SkirmishScenarioRecord> records = {bare, pkt};
    EXPECT_EQ(upsert_random_map_sentinel(records, "Random", 8), 2u);
    EXPECT_EQ(upsert_random_map_sentinel(records, "Random map", 6), 2u);
    EXPECT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].display_name, "Random map");
    EXPECT_FALSE(record_matches_mode(records[2], standard));
    standard.random_maps_allowed = true;
    EXPECT_EQ(filter_records_for_mode(records, standard, false), (std::vector<std::size_t>{0, 2}));

    MapMenuEntry upper;
    upper.file_name = "X.MAP";
    EXPECT_TRUE(std::holds_alternative<scenario_origin::LooseMap>(SkirmishScenarioRecord::from_map_menu_entry(0, upper).origin));
    upper.file_name = "x.mmx";
    EXPECT_TRUE(std::holds_alternative<scenario_origin::Other>(SkirmishScenarioRecord::from_map_menu_entry(0, upper).origin));
    EXPECT_EQ(loose.to_map_menu_entry().display_name, "Lake");
}

}  // namespace
}  // namespace zarnik::map::files
