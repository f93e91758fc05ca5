#include "map/files/waypoints.h"

#include <gtest/gtest.h>

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

rules::ini::IniFile ini(std::string_view text) { return rules::ini::IniFile::from_str(text, kClassic); }

TEST(WaypointsTest, KeysValuesAndRanges) {
    auto w = parse_waypoints(ini("[Waypoints]\n0=0\n1=42099\n702=5005\n18277=5005\n18278=5005\n0702=1\n+703=1\n"
                                 "1000=3002\n1000=3003\n701=$10\n"));
    EXPECT_FALSE(w.contains(0));
    EXPECT_EQ(w.at(1), (Waypoint{1, 99, 42}));
    EXPECT_EQ(w.at(702), (Waypoint{702, 5, 5}));
    EXPECT_EQ(w.at(18277), (Waypoint{18277, 5, 5}));
    EXPECT_FALSE(w.contains(18278));
    EXPECT_FALSE(w.contains(703));
    EXPECT_EQ(w.at(701), (Waypoint{701, 16, 0}));
    EXPECT_EQ(w.at(1000).index, 1000u);
    EXPECT_EQ(w.size(), 5u);
    EXPECT_TRUE(parse_waypoints(ini("[Map]\nA=1\n")).empty());
}

TEST(WaypointsTest, LetterNames) {
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"A", 0},        {"a", 0},       {"Z", 25},  {"AA", 26},      {"AZ", 51},  {"BA", 52},
        {"zz", 701},     {"AAA", 702},   {"ZZZ", 18277}, {" AbC ", 730}, {"ABCD", 27}, {"A1", 0},
        {" A", std::nullopt}, {"", std::nullopt}, {"1", std::nullopt}, {"\vAB", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(decode_waypoint_token(text), want) << text;
}

TEST(WaypointsTest, StartPositionsAndCapacity) {
    for (auto [cap, limit] : std::vector<std::pair<int, int>>{{-5, 8}, {0, 8}, {8, 8}, {9, 9}, {120, 120}, {500, 120}}) {
        EXPECT_EQ(multiplayer_start_slot_limit(cap), limit);
    }
    WaypointMap w = {{0, {0, 1, 1}}, {2, {2, 3, 3}}, {9, {9, 4, 4}}};
    auto four = multiplayer_start_waypoints_for_capacity(w, 4);
    ASSERT_EQ(four.size(), 2u);
    EXPECT_EQ(four[1].index, 2u);
    EXPECT_EQ(multiplayer_start_waypoints_for_capacity(w, 10).size(), 3u);
    EXPECT_EQ(first_multiplayer_start(w)->index, 0u);
    EXPECT_FALSE(first_multiplayer_start({{9, {9, 1, 1}}}));

    auto capacity = [](std::string text) { return skirmish_player_capacity(rules::ini::IniFile::from_str(text, kClassic)); };
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += std::to_string(i) + "=" + std::to_string(1000 + i) + "\n";
    EXPECT_EQ(capacity("[Basic]\nMaxPlayers=10\n[Waypoints]\n" + ten), 10u);
    EXPECT_EQ(capacity("[Basic]\nMaxPlayers=10\n[Waypoints]\n0=1\n1=1\n2=1\n3=1\n4=1\n"), 5u);
    EXPECT_EQ(capacity("[Basic]\nMaxPlayers=8\n[Waypoints]\n" + ten), 8u);
    EXPECT_EQ(capacity("[Waypoints]\n20=1001\n"), 8u);
    EXPECT_EQ(capacity("[Waypoints]\n20=1001\n[RandomMap]\nNumPlayers=3\n"), 3u);
    // A hostile player count stays within the start slots.
    EXPECT_EQ(capacity("[RandomMap]\nNumPlayers=-4\n"), 1u);
    EXPECT_EQ(capacity("[RandomMap]\nNumPlayers=5000\n"), 120u);

    auto from_cells = start_cells_to_waypoints({{5, 6}, {0, 0}, {7, 8}});
    ASSERT_EQ(from_cells.size(), 2u);
    EXPECT_EQ(from_cells[1], (Waypoint{2, 7, 8}));
    auto section = rules::ini::IniFile::from_str("[Header]\n1=2001\n3=4005\n", kClassic);
    auto numbered = read_numbered_waypoints(*section.section("Header"), 1, 5);
    ASSERT_EQ(numbered.size(), 2u);
    EXPECT_EQ(numbered[1], (Waypoint{3, 5, 4}));
}

}  // namespace
}  // namespace zarnik::map::files
