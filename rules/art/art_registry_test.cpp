#include "rules/art/art_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/art/art_problems.h"
#include "rules/rules_log.h"

namespace zarnik::rules::art {
namespace {

using ini::IniDialect;
using ini::IniFile;

ArtEntry entry_of(std::string_view body, std::string_view extra = "") {
    const IniFile art = IniFile::from_str("[S]\n" + std::string(body) + "\n" + std::string(extra), IniDialect::Classic);
    return ArtEntry::read(art.section_or_empty("S"), art);
}

TEST(ArtRegistry, LookupsFoldNames) {
    const IniFile art = IniFile::from_str(
        "[gapowr]\nUseBuffer=yes\nXDrawOffset=3\nYDrawOffset=-4\nOccupyHeight=5\nCanHideThings=no\n"
        "[GAPOWR]\nCanBeHidden=no\nHeight=7\n"
        "[HDONLY]\nPicture=hd.png\nPictureSize=64,64\n"
        "[ÄRT]\nImage=X\n",
        IniDialect::Classic);
    const ArtRegistry r = ArtRegistry::from_ini(art);
    EXPECT_EQ(r.size(), 3u);
    // Both spellings are entries; the fold map keeps the one read last.
    ASSERT_NE(r.exact_entry("gapowr"), nullptr);
    EXPECT_TRUE(r.use_buffer("gapowr"));
    EXPECT_FALSE(r.use_buffer("GAPOWR"));
    EXPECT_FALSE(r.can_be_hidden("GAPOWR"));
    EXPECT_TRUE(r.can_be_hidden("gapowr"));
    EXPECT_EQ(r.get("GaPowr"), r.exact_entry("GAPOWR"));
    EXPECT_EQ(r.draw_offsets("gapowr"), (IntPair{0, 0}));
    EXPECT_EQ(r.occupy_height("gapowr"), 7);  // the later section's Height
    EXPECT_EQ(r.get(" GAPOWR"), nullptr);
    EXPECT_EQ(r.get("HDONLY"), nullptr);
    auto declared = r.declared_entry("hdonly");
    ASSERT_TRUE(declared);
    EXPECT_EQ(declared->first, "HDONLY");
    EXPECT_EQ(declared->second->picture, "hd.png");
    EXPECT_EQ(r.occupy_height("HDONLY"), 2);
    EXPECT_FALSE(r.theater_flags("HDONLY"));
    ASSERT_NE(r.get("ärt"), nullptr);
    EXPECT_EQ(r.get("ärt")->image, "X");
    const std::string long_name(100, 'q');
    const ArtRegistry l = ArtRegistry::from_ini(IniFile::from_str("[" + long_name + "]\nHeight=4\n", IniDialect::Classic));
    EXPECT_NE(l.get(long_name), nullptr);

    const ArtRegistry none = ArtRegistry::empty();
    EXPECT_EQ(none.get("X"), nullptr);
    EXPECT_EQ(none.occupy_height("X"), 2);
    EXPECT_TRUE(none.can_hide_things("X"));
    EXPECT_TRUE(none.can_be_hidden("X"));
    EXPECT_FALSE(none.use_buffer("X"));
    EXPECT_EQ(none.building_hidden_occupancy_profile("X", "X"), BuildingHiddenOccupancyProfile{});
}

TEST(ArtRegistry, TheaterFlagsAndProfiles) {
    const IniFile art = IniFile::from_str(
        "[FIRE]\nTheater=yes\n[SMOKE]\nNewTheater=yes\n[BLDG]\nAddOccupy3=1,-2\nRemoveOccupy1=0,0\nCanHideThings=no\n"
        "OccupyHeight=4\n",
        IniDialect::Classic);
    const ArtRegistry r = ArtRegistry::from_ini(art);
    EXPECT_EQ(r.theater_flags("FIRE"), (std::pair{true, false}));
    EXPECT_EQ(r.theater_flags("SMOKE"), (std::pair{false, true}));
    const auto p = r.building_hidden_occupancy_profile("BLDG", "bldg");
    EXPECT_EQ(p.add_cells[2], (CellOffset16{1, -2}));
    EXPECT_FALSE(p.add_cells[0]);
    EXPECT_EQ(p.remove_cells[0], (CellOffset16{0, 0}));
    EXPECT_FALSE(p.can_hide_things);
    EXPECT_EQ(p.occupy_height, 4);
}

TEST(ArtEntry, KeyReadingRules) {
    EXPECT_EQ(entry_of("Foundation=3X3REFINERY").foundation, 9);
    EXPECT_EQ(entry_of("Foundation=7x7").foundation, 0);
    EXPECT_EQ(entry_of("Foundation=3x3Refinery_and_more").foundation, 0);
    EXPECT_FALSE(entry_of("").foundation);
    EXPECT_EQ(entry_of("Facings=0").facings, 1);
    EXPECT_EQ(entry_of("Facings=-3").facings, 1);
    EXPECT_EQ(entry_of("Facings=64").facings, 32);
    EXPECT_EQ(entry_of("Height=6").occupy_height, 6);
    EXPECT_EQ(entry_of("").occupy_height, 2);
    EXPECT_EQ(entry_of("DockingOffset2=1,2,3").docking_offsets,
              (std::vector<IntTriple>{{0, 0, 0}, {0, 0, 0}, {1, 2, 3}}));
    EXPECT_TRUE(entry_of("DamageFireOffset1=4,5").damage_fire_offsets.empty());
    EXPECT_EQ(entry_of("DamageFireOffset0=-3,0").damage_fire_offsets,
              (std::vector<DamageFireOffset>{{-3, 0, -12, 12}}));
    EXPECT_EQ(entry_of("MuzzleFlash3=65535,65535\nMuzzleFlash4=2,3").muzzle_flashes[3], (IntPair{0, 0}));
    EXPECT_EQ(entry_of("MuzzleFlash4=2,3").muzzle_flashes[4], (IntPair{2, 3}));
    EXPECT_EQ(entry_of("WalkFrames=-5").walk_frames, 0);
    EXPECT_FALSE(entry_of("").walk_frames);
    EXPECT_EQ(entry_of("Palette=MyPal").palette, "mypal");
    EXPECT_EQ(entry_of("Buildup=GAPOWRMK").buildup, "GAPOWRMK");
    EXPECT_EQ(entry_of("AnimActive=5").anim_active, (IntTriple{5, 1, 0}));
    const ArtEntry seq = entry_of("Sequence=ESeq", "[ESeq]\nDeploy=10,4,0,E\nUndeploy=x\n");
    EXPECT_EQ(seq.deploy, (InfantrySequenceEntry{10, 4, 0, FacingHint::E}));
    EXPECT_FALSE(seq.undeploy);
    EXPECT_FALSE(seq.deployed_fire);
}

TEST(ArtEntry, DeclaredModelChecks) {
    art_problems::begin();
    std::vector<std::string> warnings;
    auto previous = rules_log::set_thread_sink([&](std::string_view, std::string_view m) { warnings.emplace_back(m); });
    EXPECT_FALSE(entry_of("Model=m.glb\nModelSize=0").model);
    EXPECT_FALSE(entry_of("Model=m.glb\nModelSize=1537").model);
    EXPECT_FALSE(entry_of("Model=m.glb").model);
    EXPECT_EQ(entry_of("Model=m.glb\nModelSize=1536").model, (DeclaredModelDecl{"m.glb", 1536, std::nullopt}));
    EXPECT_EQ(entry_of("Model=m.glb\nModelSize=8\nModelVoxels=255,1").model->voxels,
              (std::array<std::uint8_t, 2>{255, 1}));
    for (const char* bad : {"0,8", "8,256", "8"}) {
        const auto m = entry_of(std::string("Model=m.glb\nModelSize=8\nModelVoxels=") + bad).model;
        ASSERT_TRUE(m) << bad;
        EXPECT_FALSE(m->voxels) << bad;
    }
    rules_log::set_thread_sink(std::move(previous));
    ASSERT_EQ(warnings.size(), 6u);
    EXPECT_EQ(warnings[0], "[S] Model=m.glb needs ModelSize= from 1 to 1536 leptons; the model is not used");
    EXPECT_EQ(warnings[3], "[S] ModelVoxels= needs two sizes from 1 to 255; the tilt follows ModelSize=");
    EXPECT_EQ(art_problems::take(),
              (std::vector<std::string>{
                  "[S] ModelSize=: must be 1 to 1536 leptons with Model=m.glb; the VXL is used.",
                  "[S] ModelVoxels=: needs two sizes from 1 to 255; the tilt follows ModelSize=."}));
}

}  // namespace
}  // namespace zarnik::rules::art

namespace zarnik::rules::art {
namespace {

TEST(ArtRegistry, DeclaredCameos) {
    const ArtRegistry r = ArtRegistry::from_ini(ini::IniFile::from_str(
        "[NOCAMEO]\nHeight=2\n[TANK]\nCameo=abcdicon\nCameoPCX=TankIcon.PCX\nCameoPicture=own.png\n"
        "[BLANK]\nCameo=   \nAltCameo=   \n[INNER]\nCameo= a b \nAltCameo=alt\nCameoPCX=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.pcx\n"
        "[PICONLY]\nCameoPicture=hd.png\nAltCameoPicture=hd2.png\n",
        ini::IniDialect::Classic));
    EXPECT_EQ(r.resolve_declared_cameo_id("TANK", "NOCAMEO"), "ABCDICON");
    EXPECT_EQ(r.resolve_declared_cameo_id("TANK", "NOSECTION"), "ABCDICON");
    EXPECT_EQ(r.resolve_declared_cameo_id("TANK", "BLANK"), "ABCDICON");
    EXPECT_EQ(r.resolve_declared_alt_cameo_id("BLANK", ""), std::nullopt);
    EXPECT_EQ(r.resolve_declared_cameo_id("INNER", ""), "A B");
    EXPECT_EQ(r.resolve_declared_alt_cameo_id("INNER", ""), "ALT");
    EXPECT_EQ(*r.resolve_declared_pcx_cameos("TANK", "").first, "tankicon.pcx");
    EXPECT_EQ(r.resolve_declared_pcx_cameos("INNER", "").first->value().size(), 31u);
    // No section under the art key: no PCX, palette or picture cameos from the type's own section.
    EXPECT_FALSE(*r.resolve_declared_pcx_cameos("TANK", "NOSECTION").first);
    EXPECT_FALSE(*r.resolve_declared_cameo_pictures("TANK", "NOSECTION").first);
    EXPECT_FALSE(*r.resolve_declared_cameo_palette("TANK", "NOSECTION"));
    EXPECT_EQ(*r.resolve_declared_cameo_pictures("PICONLY", "").second, "hd2.png");
    EXPECT_EQ(r.resolve_declared_cameo_id("PICONLY", ""), std::nullopt);
}

}  // namespace
}  // namespace zarnik::rules::art
