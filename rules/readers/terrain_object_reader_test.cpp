#include "rules/readers/terrain_object_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/ini/ini_parser.h"

namespace zarnik::rules::readers {
namespace {

using ini::IniDialect;
using ini::IniFile;

struct Terrain {
    model::TerrainTypeReadState state = model::initial_terrain_read_state();
    model::TerrainImage image{"TREE01", false, {}};
    IniFile art = IniFile::from_str("[TREE01]\nFoundation=2x2\n[ROCK]\nFoundation=3x5\n", IniDialect::Classic);

    void pass(std::string_view body, std::int32_t fallback = 400) {
        IniFile f = IniFile::from_str("[TREE01]\n" + std::string(body), IniDialect::Classic);
        read_terrain_pass(state, image, f.section_or_empty("TREE01"), art, {}, fallback);
    }
    model::TerrainObjectType project(std::string_view body = "") const {
        IniFile f = IniFile::from_str("[TREE01]\n" + std::string(body), IniDialect::Classic);
        return terrain_object_from_retained("TREE01", f.section_or_empty("TREE01"), state, image);
    }
};

TEST(TerrainObject, StrengthFallbackAndVeinholes) {
    Terrain t;
    t.pass("RadarColor=10,20,30\n");
    EXPECT_EQ(t.state.strength, 400);
    t.pass("Strength=-1\n", 500);
    EXPECT_EQ(t.state.strength, 500);
    t.pass("Strength=90\n");
    EXPECT_EQ(t.state.strength, 90);
    t.pass("IsVeinhole=yes\nLegalTarget=no\n");
    EXPECT_TRUE(t.state.legal_target);
    EXPECT_FALSE(t.state.is_logic);
    t.pass("LegalTarget=no\n");
    EXPECT_TRUE(t.state.legal_target);
    ASSERT_EQ(t.state.reads.size(), 5u);
    EXPECT_EQ(t.state.reads[0].radar_color, std::optional<std::string>("10,20,30"));
    EXPECT_EQ(t.state.reads[0].image, std::optional<std::string>("TREE01"));
    EXPECT_FALSE(t.state.reads[1].radar_color.has_value());
}

TEST(TerrainObject, ProjectionReadsTheRetainedSection) {
    Terrain t;
    t.pass("Strength=800\n");
    auto o = t.project("Armor=Metal\nBombable=no\nAnimationProbability=0.1\nTemperateOccupationBits=3\n");
    EXPECT_EQ(o.armor, "metal");
    EXPECT_EQ(o.armor_index, 0);
    EXPECT_FALSE(o.bombable);
    EXPECT_EQ(o.animation_probability, 0.1f);
    EXPECT_EQ(o.temperate_occupation_bits, 3);
    EXPECT_EQ(o.snow_occupation_bits, 7);
    EXPECT_EQ(o.strength, 800);
    EXPECT_EQ(o.foundation, "2x2");
    EXPECT_TRUE(o.occupies_cells);
    EXPECT_TRUE(o.has_image);
    EXPECT_TRUE(o.is_logic);
    EXPECT_EQ(t.project("Armor=Concrete\n").armor_index, 8);
    EXPECT_EQ(t.project().armor, "wood");
    EXPECT_EQ(t.project().armor_index, 6);
    auto cells = o.occupied_cell_offsets();
    ASSERT_TRUE(cells.has_value());
    EXPECT_EQ(cells->size(), 4u);
}

TEST(TerrainObject, FoundationsBeyondTheNativeLists) {
    model::TerrainObjectType t;
    t.name = "ROCK";
    t.occupies_cells = true;
    for (const char* f : {"3x5", "3X5"}) {
        t.foundation = f;
        auto cells = t.occupied_cell_offsets();
        ASSERT_TRUE(cells.has_value()) << f;
        EXPECT_EQ(*cells, model::foundation_cell_offsets("4x2")) << f;
        EXPECT_EQ(cells->size(), 8u);
    }
    t.foundation = "4x2";
    auto err = t.occupied_cell_offsets();
    ASSERT_FALSE(err.has_value());
    EXPECT_EQ(err.error().display(),
              "Invalid value for [ROCK] Foundation: expected an initialized Terrain list (native selector0..7), got "
              "'4x2'");
    t.occupies_cells = false;
    EXPECT_TRUE(t.occupied_cell_offsets()->empty());
}

}  // namespace
}  // namespace zarnik::rules::readers
