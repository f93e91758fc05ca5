#include "rules/art/shp_candidates.h"

#include <gtest/gtest.h>

namespace zarnik::rules::art {
namespace {

using V = std::vector<std::string>;
using ini::IniDialect;
using ini::IniFile;

TEST(ShpCandidates, ObjectsAndBuildings) {
    EXPECT_EQ(art_data::object_shp_candidates(nullptr, "gapowr", "tem", "temperate"),
              (V{"GTPOWR.SHP", "GTPOWR.TEM", "GGPOWR.SHP", "GGPOWR.TEM", "GAPOWR.SHP", "GAPOWR.TEM"}));
    EXPECT_EQ(art_data::object_shp_candidates(nullptr, "gapowr", "tem", "moon"),
              (V{"GAPOWR.SHP", "GAPOWR.TEM", "GGPOWR.SHP", "GGPOWR.TEM"}));
    EXPECT_EQ(art_data::object_shp_candidates(nullptr, "mtnk", "sno", "snow"), (V{"MTNK.SHP", "MTNK.SNO"}));
    EXPECT_EQ(art_data::object_shp_candidates(nullptr, "x", "", "snow"), (V{"X.SHP", "X."}));
    const ArtRegistry r = ArtRegistry::from_ini(
        IniFile::from_str("[ZZWALL]\nNewTheater=yes\n[BODY]\nTheater=yes\n", IniDialect::Classic));
    EXPECT_EQ(art_data::object_shp_candidates(&r, "zzwall", "sno", "snow"),
              (V{"ZAWALL.SHP", "ZAWALL.SNO", "ZGWALL.SHP", "ZGWALL.SNO", "ZZWALL.SHP", "ZZWALL.SNO"}));
    EXPECT_EQ(art_data::building_body_shp_candidates(nullptr, "MYBLDG", "mybldg", "sno", "snow"),
              (V{"MYBLDG.SHP", "MGBLDG.SHP"}));
    EXPECT_EQ(art_data::building_body_shp_candidates(nullptr, "G", "g", "sno", "snow"), (V{"G.SHP"}));
    EXPECT_EQ(art_data::building_body_shp_candidates(&r, "body", "BODY", "sno", "snow"), (V{"BODY.SHP", "BODY.SNO"}));
}

TEST(ShpCandidates, Effects) {
    ArtRegistry r = ArtRegistry::from_ini(IniFile::from_str(
        "[FIRE]\nTheater=yes\n[SMOKE]\nNewTheater=yes\n[CAFIRE]\nNewTheater=yes\n[PLAIN]\nRate=1\n", IniDialect::Classic));
    EXPECT_EQ(art_data::effect_shp_candidates(false, &r, "fire", "fire", "tem", "temperate"), (V{"FIRE.TEM", "FIRE.SHP"}));
    EXPECT_EQ(art_data::effect_shp_candidates(false, &r, "CAFIRE", "CAFIRE", "sno", "snow"),
              (V{"CAFIRE.SHP", "CGFIRE.SHP", "CAFIRE.SNO"}));
    EXPECT_EQ(art_data::effect_shp_candidates(false, &r, "CTFIRE", "CTFIRE", "sno", "snow"),
              (V{"CTFIRE.SHP", "CGFIRE.SHP", "CTFIRE.SNO"}));
    EXPECT_EQ(art_data::effect_shp_candidates(false, nullptr, "PLAIN", "plain", "sno", "snow"),
              (V{"PLAIN.SHP", "PGAIN.SHP", "PLAIN.SNO"}));
    ObjectImageState loads;
    loads.shp_loads = {{"ab", false, false, true}, {"ab", false, false, true}};
    r.set_anim_image_state("plain", loads);
    // Exactly the loads' names, repeats kept.
    EXPECT_EQ(art_data::effect_shp_candidates(false, &r, "Plain", "plain", "sno", "snow"),
              (V{"AB.SHP", "AG.SHP", "AB.SHP", "AG.SHP"}));
    EXPECT_EQ(art_data::effect_shp_candidates(true, &r, "PLAIN", "plain", "sno", "snow").front(), "PLAIN.SHP");
    ObjectImageState none;
    r.set_anim_image_state("EMPTY", none);
    EXPECT_EQ(art_data::effect_shp_candidates(false, &r, "EMPTY", "EMPTY", "sno", "snow"), V{});
}

TEST(ArtRegistry, ResolveObjectArt) {
    const ArtRegistry r = ArtRegistry::from_ini(IniFile::from_str(
        "[ZAZO]\nImage=  foo  \n[FOO]\nImage=BAR\n[Mixed]\nHeight=3\n", IniDialect::Classic));
    auto a = r.resolve_object_art("zazo", "   ");
    EXPECT_EQ(a.art_key, "ZAZO");
    EXPECT_EQ(a.image_id, "FOO");
    EXPECT_EQ(a.entry, r.exact_entry("ZAZO"));
    auto b = r.resolve_object_art("zazo", "xyz");
    EXPECT_EQ(b.art_key, "XYZ");
    EXPECT_EQ(b.image_id, "XYZ");
    EXPECT_EQ(b.entry, r.exact_entry("ZAZO"));
    auto c = r.resolve_object_art("none", "");
    EXPECT_EQ(c.image_id, "NONE");
    EXPECT_EQ(c.entry, nullptr);
    EXPECT_EQ(r.resolve_effective_image_id("x", "foo"), "BAR");  // one step only
    EXPECT_EQ(r.resolve_metadata_entry("MIXED", ""), r.exact_entry("Mixed"));
    EXPECT_EQ(r.resolve_metadata_entry("zazo", " xyz "), r.exact_entry("ZAZO"));
    EXPECT_EQ(r.anim_image_loads("ZAZO"), nullptr);
}

TEST(ShpCandidates, EntryLoadNames) {
    const ArtRegistry r =
        ArtRegistry::from_ini(IniFile::from_str("[GAWALL]\nNewTheater=yes\nImage=gtwall\n", IniDialect::Classic));
    EXPECT_EQ(art_data::shp_load_names("GAWALL", *r.get("GAWALL"), "sno", "snow"), (V{"GAWALL.SHP", "GGWALL.SHP"}));
}

}  // namespace
}  // namespace zarnik::rules::art
