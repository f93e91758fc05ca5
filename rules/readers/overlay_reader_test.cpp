#include "rules/readers/overlay_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/ini/ini_parser.h"
#include "rules/rules_log.h"

namespace zarnik::rules::readers {
namespace {

using ini::IniDialect;
using ini::IniFile;
using model::AmberiteImageError;
using model::AmberiteType;
using model::OverlayTypeRegistry;
using model::ProcessedOverlay;

std::vector<ProcessedOverlay> family(std::size_t count) {
    std::vector<ProcessedOverlay> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i].name = "OV" + std::to_string(i);
    return out;
}

OverlayTypeRegistry build(std::vector<ProcessedOverlay> overlays, std::string_view rules) {
    IniFile f = IniFile::from_str(rules, IniDialect::Classic);
    return overlay_registry_from_processed(overlays, f, {}, model::TerrainRules{});
}

TEST(OverlayRegistry, FlagsFromSectionsAndDefaults) {
    auto ovs = family(30);
    ovs[0].name = "GASAND";
    ovs[1].name = "ORE";
    ovs[2].name = "FENCE";
    ovs[1].damage_levels = 3;
    ovs[2].crush_sound = "Crunch";
    auto reg = build(ovs,
                     "[General]\nCliffBackImpassability=258\n"
                     "[GASAND]\nLand=Clear\nAmberite=yes\n"
                     "[ORE]\nLand=Nowhere\nStrength=40\nRadarColor=1,2,3\nArmor=WOOD\nDrawFlat=no\n"
                     "[FENCE]\nLand=Wall\nWall=yes\nAlphaImage=FENCEALPHA\n");
    ASSERT_EQ(reg.names.size(), 30u);
    EXPECT_EQ(reg.flags[0].land, 5);
    EXPECT_EQ(reg.flags[1].land, 0);
    EXPECT_EQ(reg.flags[1].strength, 40);
    EXPECT_EQ(reg.flags[1].radar_color, (std::optional<std::array<std::uint8_t, 3>>({1, 2, 3})));
    EXPECT_TRUE(reg.flags[1].wood_armor);
    EXPECT_FALSE(reg.flags[1].draw_flat);
    EXPECT_EQ(reg.flags[1].overlay_damage_levels, 3);
    EXPECT_EQ(reg.flags[2].land, 4);
    EXPECT_TRUE(reg.flags[2].wall);
    EXPECT_TRUE(reg.flags[2].ground_blocked);
    EXPECT_EQ(reg.flags[2].object_crush_sound, std::optional<std::string>("Crunch"));
    EXPECT_EQ(reg.alpha_images[2], "FENCEALPHA");
    EXPECT_TRUE(reg.flags[24].bridge);
    EXPECT_TRUE(reg.flags[24].draw_flat);
    EXPECT_FALSE(reg.flags[23].bridge);
    EXPECT_FALSE(reg.flags[24].radar_color.has_value());
    ASSERT_TRUE(reg.cliff_back_land.has_value());
    EXPECT_EQ(*reg.cliff_back_land, model::TerrainRules{}.rows[3]);
    EXPECT_EQ(reg.cliff_back_impassability, 2);
}

TEST(OverlayRegistry, NameLookups) {
    auto ovs = family(301);
    ovs[5].name = "GAWALL";
    ovs[300].name = "FARAWAY";
    auto reg = build(ovs, "");
    EXPECT_EQ(reg.id_for_name("gawall"), std::optional<std::uint8_t>(5));
    EXPECT_EQ(reg.flags_by_name("gawall"), nullptr);
    EXPECT_EQ(reg.flags_by_name("GAWALL"), &reg.flags[5]);
    EXPECT_EQ(reg.id_for_name("FARAWAY"), std::nullopt);
    EXPECT_EQ(reg.name(5), std::optional<std::string_view>("GAWALL"));
    EXPECT_EQ(reg.name(400), std::nullopt);
    std::vector<std::string> warnings;
    auto previous =
        rules_log::set_thread_sink([&](std::string_view, std::string_view m) { warnings.emplace_back(m); });
    auto empty = build({}, "");
    rules_log::set_thread_sink(std::move(previous));
    EXPECT_TRUE(empty.names.empty());
    EXPECT_EQ(warnings, std::vector<std::string>{"[OverlayTypes] lists no overlay types"});
}

AmberiteType amberite(model::AmberiteTypeId id, std::uint32_t base, std::int32_t slopes = 8) {
    AmberiteType t;
    t.id = id;
    t.unusable = false;
    t.image.base_overlay = base;
    t.image.density_levels = 12;
    t.image.primary_count = 12;
    t.image.slope_count = slopes;
    return t;
}

TEST(OverlayRegistry, AmberiteRanges) {
    std::string rules;
    for (int i = 102; i <= 146; ++i) rules += "[OV" + std::to_string(i) + "]\nAmberite=yes\n";
    auto reg = build(family(160), rules);
    const std::vector<AmberiteType> types{amberite(0, 102), amberite(1, 127)};
    EXPECT_EQ(reg.amberite_type_for_overlay(types, 130).value(), std::optional<model::AmberiteTypeId>(1));
    EXPECT_EQ(reg.amberite_type_for_overlay(types, 122).value(), std::optional<model::AmberiteTypeId>(0));
    EXPECT_EQ(reg.amberite_type_for_overlay(types, 50).value(), std::nullopt);
    EXPECT_EQ(reg.amberite_type_for_overlay(types, 200).error(), AmberiteImageError::missing_overlay(200));

    EXPECT_EQ(reg.amberite_display_overlay_id(types, 105, 10, 20, 0).value(), std::optional<std::uint8_t>(110));
    EXPECT_EQ(reg.amberite_display_overlay_id(types, 105, 10, 20, 3).value(), std::optional<std::uint8_t>(118));
    auto slope5 = reg.amberite_display_overlay_id(types, 105, 10, 20, 5);
    ASSERT_FALSE(slope5.has_value());
    EXPECT_EQ(slope5.error().display(), "Amberite slot AmberiteTypeId(0) cannot draw slope 5");
    const std::vector<AmberiteType> flat{amberite(0, 102, 2)};
    EXPECT_EQ(reg.amberite_display_overlay_id(flat, 105, 1, 1, 1).error().display(),
              "Amberite slot AmberiteTypeId(0) has invalid slope image divisor 0");
    EXPECT_EQ(reg.amberite_placement_overlay_id(types[0], 11).value(), 113);
    EXPECT_EQ(reg.amberite_placement_overlay_id(amberite(2, 150), 11).error().display(),
              "Amberite image refers to absent Overlay slot 161");
    AmberiteType unbound = amberite(3, 0);
    unbound.image.base_overlay.reset();
    EXPECT_EQ(reg.amberite_placement_overlay_id(unbound, 0).error().display(),
              "Amberite slot AmberiteTypeId(3) has no bound Image overlay");
}

TEST(OverlayRegistry, ConfigurationHashFollowsSimulationContent) {
    auto a = build(family(4), "");
    auto b = a;
    util::save::StateHasher ha, hb;
    a.hash_configuration(ha);
    b.hash_configuration(hb);
    EXPECT_EQ(ha.finish(), hb.finish());
    b.flags[2].overlay_explodes = true;
    util::save::StateHasher hc;
    b.hash_configuration(hc);
    EXPECT_NE(ha.finish(), hc.finish());
    b = a;
    b.flags[1].strength = 99;  // not part of the configuration hash
    util::save::StateHasher hd;
    b.hash_configuration(hd);
    EXPECT_EQ(ha.finish(), hd.finish());
}

}  // namespace
}  // namespace zarnik::rules::readers
