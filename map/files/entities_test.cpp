#include "map/files/entities.h"

#include <gtest/gtest.h>

#include "map/files/test_log.h"

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

std::vector<MapEntity> read(std::string_view text, std::int32_t format) {
    return parse_map_entities(rules::ini::IniFile::from_str(text, kClassic), format);
}

TEST(MapEntitiesTest, UnitColumnsAndOldCellColumn) {
    auto four = read("[Units]\n0=Allies,MTNK,256,50,60,64,Guard,None,0,-1,0,-1,0,0\n", 4);
    ASSERT_EQ(four.size(), 1u);
    const MapEntity& u = four[0];
    EXPECT_EQ(u.category, EntityCategory::Unit);
    EXPECT_EQ(u.x, 50);
    EXPECT_EQ(u.y, 60);
    EXPECT_EQ(u.facing, 64);
    EXPECT_EQ(u.mission, mission_from_map_name("Guard"));
    EXPECT_NE(u.mission, 0xFFFF);
    EXPECT_EQ(u.tag, "None");
    EXPECT_EQ(u.veterancy, 0);
    EXPECT_EQ(u.group, -1);
    EXPECT_FALSE(u.on_bridge);
    EXPECT_EQ(u.follows, -1);
    EXPECT_FALSE(u.recruitable_a);
    EXPECT_FALSE(u.recruitable_b);

    auto three = read("[Units]\n0=Allies,MTNK,256,6450,64,Guard,None\n", 3);
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(three[0].x, 50);
    EXPECT_EQ(three[0].y, 50);
    EXPECT_EQ(three[0].facing, 64);
    EXPECT_EQ(three[0].tag, "None");
    EXPECT_EQ(three[0].veterancy, std::nullopt);
    EXPECT_TRUE(three[0].recruitable_a);
}

TEST(MapEntitiesTest, RefusedLinesAreWarnedAndSkipped) {
    MapLogCapture log;
    auto e = read("[Units]\n1=a,b,1,2,3\n2=a,b,1,-1,3,0\n3=a,b,1,40000,3,0\n4=a,b,1,65546,3,300\n5=a,b,1,3,-2,-5\n"
                  "[Infantry]\n7=a,b,1,2,3,4,Guard\n8=a,b,1,2,3,7,Guard,10\n9=a,b,1,2,3,-1,Guard,10\n",
                  4);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].x, 10);
    EXPECT_EQ(e[0].facing, 255);
    EXPECT_EQ(e[1].subcell, 4);
    EXPECT_EQ(e[2].subcell, 0);
    const std::vector<std::string> want = {
        "[Units] key 1: expected >= 6 fields, got 5", "[Unit] key 2: invalid X '-1'",
        "[Unit] key 3: invalid X '40000'",            "[Unit] key 5: invalid Y '-2'",
        "[Infantry] key 7: expected >= 8 fields, got 7",
    };
    EXPECT_EQ(log.at(map_log::Level::Warn), want);
    EXPECT_TRUE(log.has(map_log::Level::Info, "Parsed 3 map entities (1 units, 0 aircraft, 2 infantry, 0 structures)"));
}

TEST(MapEntitiesTest, StructuresAircraftAndDerelicts) {
    auto e = read("[Structures]\n12=Allies,GAPOWR,256,10,11,0,None,1,0,0,3\n13=Allies,GAPILE,256,1,2,-5,T1,0,0,1,0,1,"
                  "U1,U2,U3,1\n[Aircraft]\n0=Allies,ORCA,256,5,5,32,Move,None,1,2,0\n"
                  "[ZarnDerelicts]\n12=yes\n99=yes\n",
                  4);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].category, EntityCategory::Aircraft);
    EXPECT_EQ(e[0].veterancy, 1);
    EXPECT_EQ(e[0].group, 2);
    EXPECT_FALSE(e[0].recruitable_a);
    EXPECT_TRUE(e[0].recruitable_b);
    const MapEntity& a = e[1];
    EXPECT_EQ(a.structure.upgrade_count, 3);
    EXPECT_EQ(a.structure.spotlight, 1);
    EXPECT_FALSE(a.ai_repairable);
    EXPECT_TRUE(a.ai_sellable);
    EXPECT_TRUE(a.structure.derelict);
    EXPECT_EQ(a.mission, 0xFFFF);
    const MapEntity& b = e[2];
    EXPECT_EQ(b.facing, 0);
    EXPECT_EQ(b.structure.upgrades[2], "U3");
    EXPECT_TRUE(b.ai_repairable);
    EXPECT_FALSE(b.structure.derelict);
    EXPECT_EQ(entity_category_name(EntityCategory::Structure), "Structure");
}

}  // namespace
}  // namespace zarnik::map::files
