#include "rules/art/object_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/art/art_sections.h"
#include "rules/art/shp_names.h"
#include "util/save/save_codec.h"

namespace zarnik::rules::art {
namespace {

using ini::IniDialect;
using ini::IniFile;
namespace sc = util::save::save_codec;
using L = ObjectImageLoad;
using V = std::vector<std::string>;

IniFile ini_of(std::string_view text) { return IniFile::from_str(text, IniDialect::Classic); }

TEST(ImageTheater, NamesAndMaps) {
    EXPECT_EQ(ImageTheater::from_name("TEMPERATE").kind, ImageTheater::Temperate);
    EXPECT_EQ(ImageTheater::from_name("tEmPeRaTe").kind, ImageTheater::Temperate);
    EXPECT_EQ(ImageTheater::from_name("NewUrban").kind, ImageTheater::NewUrban);
    for (const char* bad : {"", " snow", "new urban", "snow "}) EXPECT_EQ(ImageTheater::from_name(bad).kind, ImageTheater::None);
    EXPECT_EQ(ImageTheater::from_map(ini_of("[Basic]\n")).kind, ImageTheater::Temperate);
    EXPECT_EQ(ImageTheater::from_map(ini_of("[Map]\nTheater=\n")).kind, ImageTheater::Temperate);
    EXPECT_EQ(object_image::read_map_theater(ini_of("[Map]\nTheater=snow\n")), "SNOW");
    EXPECT_EQ(ImageTheater::from_map(ini_of("[Map]\nTheater=lunar\n")).letter(), 'L');
}

TEST(ShpNames, TheaterLetters) {
    EXPECT_EQ(art_data::theater_shp_names("GAPOWR", "temperate"), (std::pair<std::string, std::string>{"GTPOWR", "GGPOWR"}));
    EXPECT_EQ(art_data::theater_shp_names("MYBLDG", "snow"), (std::pair<std::string, std::string>{"MYBLDG", "MGBLDG"}));
    EXPECT_EQ(art_data::theater_shp_names("gapowr", "snow").first, "gapowr");
    EXPECT_EQ(art_data::theater_shp_names("GAPOWR", "moon").first, "GAPOWR");
    EXPECT_EQ(art_data::apply_generic_letter("X"), "X");
    EXPECT_EQ(art_data::apply_generic_letter("Xé1"), "XG1");  // the second character, not byte
    EXPECT_EQ(art_data::building_shp_names("mybldg", "snow"), (std::pair<std::string, std::string>{"MYBLDG.SHP", "MGBLDG.SHP"}));
    V list;
    art_data::push_shp_pair(list, "A", "sno");
    art_data::push_shp_pair(list, "A", "");
    EXPECT_EQ(list, (V{"A.SHP", "A.SNO", "A."}));
    EXPECT_EQ(art_data::voxel_asset_names("mtnk"), (std::pair<std::string, std::string>{"MTNK.VXL", "MTNK.HVA"}));
}

TEST(ObjectImageLoad, ShpNames) {
    EXPECT_EQ((L{"gawall", false, true, true}.shp_names("sno", "snow")), (V{"GAWALL.SHP", "GGWALL.SHP"}));
    EXPECT_EQ((L{"gtwall", false, true, true}.shp_names("sno", "snow")), (V{"GAWALL.SHP", "GGWALL.SHP"}));
    EXPECT_EQ((L{"gawall", true, true, true}.shp_names("sno", "snow")), (V{"GAWALL.SNO", "GGWALL.SNO"}));
    EXPECT_EQ((L{"gtwall", false, false, false}.shp_names("sno", "snow")), (V{"GTWALL.SHP"}));
}

TEST(ArtSections, ProgramOnlySections) {
    const IniFile art = ini_of("[A]\nPicture=x.png\nModel=m.glb\n[B]\nPicture=x\nImage=Y\n[C]\n");
    EXPECT_TRUE(zarn_only_section(*art.section("A")));
    EXPECT_FALSE(zarn_only_section(*art.section("B")));
    EXPECT_FALSE(zarn_only_section(art.section_or_empty("C")));
    EXPECT_EQ(sim_art_section(art, "A"), nullptr);
    EXPECT_NE(sim_art_section(art, "B"), nullptr);
    EXPECT_EQ(sim_art_section(art, "Z"), nullptr);
}

TEST(ObjectImageState, ImageKeysAndAlternateArt) {
    const IniFile rules = ini_of(
        "[GI]\nAlternateArcticArt=yes\n[LONG]\nImage=ABCDEFGHIJKLMNOPQRSTUVWXYZ\n");
    const IniFile art = ini_of("[GI]\nTheater=no\n[GID]\nVoxel=no\n[OWN]\nPicture=a.png\n");

    ObjectImageState gi = ObjectImageState::for_type("GI");
    gi.read_ini(rules.section_or_empty("GI"), art, ImageOwnerKind::Object, {ImageTheater::Snow});
    EXPECT_EQ(gi.image, "GIA");
    EXPECT_TRUE(gi.arctic_applied);
    gi.load_unowned_shp(ImageOwnerKind::Object, {ImageTheater::Snow}, &art);
    EXPECT_EQ(gi.image, "GIA");  // no second letter
    ASSERT_EQ(gi.shp_loads.size(), 1u);
    EXPECT_EQ(gi.shp_loads[0], (L{"GIA", false, false, true}));
    gi.load_unowned_shp(ImageOwnerKind::Object, {ImageTheater::Desert}, &art);
    EXPECT_FALSE(gi.arctic_applied);

    ObjectImageState full = ObjectImageState::for_type("ABCDEFGHIJKLMNOPQRSTUVWX");
    full.alternate_arctic_art = true;
    full.load_unowned_shp(ImageOwnerKind::Object, {ImageTheater::Snow}, nullptr);
    EXPECT_EQ(full.image, "ABCDEFGHIJKLMNOPQRSTUVWX");

    ObjectImageState longer = ObjectImageState::for_type("LONG");
    longer.read_input(rules.section_or_empty("LONG"));
    EXPECT_EQ(longer.image, "ABCDEFGHIJKLMNOPQRSTUVWX");

    ObjectImageState alt = ObjectImageState::for_type("GI");
    alt.alternate_theater_art = true;
    alt.load_unowned_shp(ImageOwnerKind::Object, {ImageTheater::Desert}, &art);
    EXPECT_EQ(alt.image, "GID");
    ObjectImageState alt_none = ObjectImageState::for_type("GI");
    alt_none.alternate_theater_art = true;
    alt_none.load_unowned_shp(ImageOwnerKind::Object, {ImageTheater::Urban}, &art);
    EXPECT_EQ(alt_none.image, "GI");

    // A program-only art section is absent for the image reads.
    ObjectImageState own = ObjectImageState::for_type("OWN");
    EXPECT_EQ(own.read_ini(ini::IniSection::empty(), art, ImageOwnerKind::Object, {ImageTheater::Temperate}), nullptr);
}

TEST(ObjectImageState, TerrainOverlaysAndAnimations) {
    const IniFile art = ini_of("[TREE]\nTheater=yes\n[BUSH]\nTheater=no\n[FIRE]\nTheater=yes\n[SMOKE]\nNewTheater=yes\n");
    ObjectImageState tree = ObjectImageState::for_type("TREE");
    tree.read_ini(ini::IniSection::empty(), art, ImageOwnerKind::Terrain, {ImageTheater::Temperate});
    if (!tree.theater) tree.load_plain_shp();
    EXPECT_TRUE(tree.shp_loads.empty());
    ObjectImageState bush = ObjectImageState::for_type("BUSH");
    bush.read_ini(ini::IniSection::empty(), art, ImageOwnerKind::Terrain, {ImageTheater::Temperate});
    if (!bush.theater) bush.load_plain_shp();
    EXPECT_EQ(bush.shp_loads, (std::vector<L>{{"BUSH", false, false, false}}));

    ObjectImageState fire = ObjectImageState::for_type("FIRE");
    fire.read_ini(ini::IniSection::empty(), art, ImageOwnerKind::Animation, {ImageTheater::Temperate});
    fire.load_anim_shp("FIRE", {ImageTheater::Temperate}, false);
    fire.init_anim_theater("FIRE", {ImageTheater::Temperate});
    EXPECT_EQ(fire.shp_loads, (std::vector<L>{{"FIRE", true, false, false}, {"FIRE", false, false, false}}));

    ObjectImageState smoke = ObjectImageState::for_type("SMOKE");
    smoke.read_ini(ini::IniSection::empty(), art, ImageOwnerKind::Animation, {ImageTheater::Temperate});
    smoke.load_anim_shp("SMOKE", {ImageTheater::Temperate}, false);
    smoke.init_anim_theater("SMOKE", {ImageTheater::Temperate});
    const std::vector<L> theater_load{{"SMOKE", false, true, true}};
    EXPECT_EQ(smoke.shp_loads, theater_load);
    EXPECT_EQ(smoke.anim_theater_bounds_loads, theater_load);
    EXPECT_EQ(smoke.anim_bounds_loads, (std::vector<L>{{"SMOKE", false, false, true}}));

    ObjectImageState wall = ObjectImageState::for_type("GAWALL");
    EXPECT_FALSE(wall.init_overlay_theater());
    wall.new_theater = true;
    EXPECT_TRUE(wall.init_overlay_theater());
    wall.append_saved_overlay_shp();
    EXPECT_EQ(wall.shp_loads, (std::vector<L>{{"GAWALL", false, true, true}, {"GAWALL", false, true, false}}));

    ObjectImageState ctor;
    ctor.load_iv2_anim_constructor("BOOM");
    EXPECT_EQ(ctor.shp_loads, (std::vector<L>{{"BOOM", false, false, true}}));
    EXPECT_EQ(ctor.anim_bounds_loads, ctor.shp_loads);
}

TEST(ObjectImageState, PelluxSwapAndSavedState) {
    const IniFile art = ini_of("[TANK]\nImage=SWAPPEDIMAGENAMETHATISVERYLONG\n[PLAIN]\nImage=\n");
    ObjectImageState tank = ObjectImageState::for_type("TANK");
    tank.apply_pellux_art_image_swap(art);
    EXPECT_EQ(tank.image_swap, "SWAPPEDIMAGENAMETHATISVE");
    EXPECT_EQ(tank.effective_image(), "SWAPPEDIMAGENAMETHATISVE");
    tank.load_plain_shp();
    EXPECT_EQ(tank.shp_loads[0].image, "SWAPPEDIMAGENAMETHATISVE");
    ObjectImageState plain = ObjectImageState::for_type("PLAIN");
    plain.apply_pellux_art_image_swap(art);
    EXPECT_FALSE(plain.image_swap);

    EXPECT_TRUE(tank.validate_saved_state());
    auto bytes = sc::serialize(tank);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*sc::deserialize<ObjectImageState>(*bytes), tank);

    ObjectImageState bad = tank;
    bad.shp_loads.resize(3);
    EXPECT_EQ(bad.validate_saved_state().error(), "invalid retained ObjectType image name");
    bad = tank;
    bad.image = std::string(24, 'A') + "B";
    EXPECT_FALSE(bad.validate_saved_state());
    bad.image = std::string(24, 'A');
    EXPECT_TRUE(bad.validate_saved_state());
    bad.image = "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ";  // 24 characters, 48 bytes
    EXPECT_TRUE(bad.validate_saved_state());
    bad.voxel_load = std::string("A\0B", 3);
    EXPECT_FALSE(bad.validate_saved_state());
}

}  // namespace
}  // namespace zarnik::rules::art
