#include "rules/readers/crate_rules_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <string>

#include "rules/ini/ini_parser.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers {
namespace {

using ini::IniDialect;
using ini::IniFile;
using model::CrateRules;
using model::PowerupTable;

IniFile layer(std::string_view text) { return IniFile::from_str(text, IniDialect::Classic); }

std::optional<std::uint32_t> find_anim(std::string_view name) {
    if (util::text::ascii::iequals(name, "SPARKLE")) return 4;
    if (util::text::ascii::iequals(name, "NONE")) return 7;
    return std::nullopt;
}

CrateResolvers resolvers() {
    CrateResolvers r;
    r.overlay = [](std::string_view n) { return std::optional<std::string>("OV:" + std::string(n)); };
    r.vehicle = [](std::string_view n) { return std::optional<std::string>("VH:" + std::string(n)); };
    r.sound = [](std::string_view n) -> std::optional<std::string> {
        if (util::text::ascii::iequals(n, "HealUp")) return "HealUp";
        return std::nullopt;
    };
    return r;
}

double chop_percent(double n) {
    volatile double a = n, b = 0.01;
    const int old = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    volatile double p = a * b;
    std::fesetround(old);
    return p;
}

TEST(Powerups, RowsColumnsAndMissingRows) {
    PowerupTable t;
    t.over_water[16] = true;
    t.magnitudes[16] = std::bit_cast<std::uint64_t>(3.0);
    apply_powerups_pass(t, layer("[Other]\nA=1\n"), {}, find_anim);
    EXPECT_EQ(t, [] {
        PowerupTable fresh;
        fresh.over_water[16] = true;
        fresh.magnitudes[16] = std::bit_cast<std::uint64_t>(3.0);
        return fresh;
    }());
    apply_powerups_pass(t,
                        layer("[Powerups]\nMoney=10\nSpeed=10,<none>,yes,1.2\nFirepower=10,,maybe,25%\n"
                              "Armor=abc\nCloak= +7 \nReveal=3,sparkle,no,x\nSquad=4,SPARKLE,,,9\n"),
                        {}, find_anim);
    EXPECT_EQ(t.weights[0], 10);
    EXPECT_EQ(t.anim_indices[0], -1);
    EXPECT_EQ(t.weights[10], 10);
    EXPECT_EQ(t.anim_indices[10], -1);
    EXPECT_TRUE(t.over_water[10]);
    EXPECT_EQ(std::bit_cast<double>(t.magnitudes[10]), 1.2);
    EXPECT_EQ(t.anim_indices[11], -1);
    EXPECT_FALSE(t.over_water[11]);
    EXPECT_EQ(std::bit_cast<double>(t.magnitudes[11]), chop_percent(25.0));
    EXPECT_EQ(t.weights[9], 0);
    EXPECT_EQ(t.weights[3], 7);
    EXPECT_EQ(t.anim_indices[8], 4);
    EXPECT_EQ(std::bit_cast<double>(t.magnitudes[8]), 0.0);
    EXPECT_EQ(t.anim_indices[6], 4);
    // Gas has no row: "0,NONE" (NONE looked up as a name like any other).
    EXPECT_EQ(t.weights[16], 0);
    EXPECT_EQ(t.anim_indices[16], 7);
    EXPECT_TRUE(t.over_water[16]);
    EXPECT_EQ(std::bit_cast<double>(t.magnitudes[16]), 3.0);
}

TEST(CrateRules, LayeredKeys) {
    CrateRules r;
    apply_crate_rules_pass(r, layer("[Other]\nA=1\n"), {}, resolvers());
    EXPECT_EQ(r, CrateRules{});
    apply_crate_rules_pass(r,
                           layer("[CrateRules]\nCrateMaximum=1000\nCrateMinimum=-5\nCrateRadius=3\n"
                                 "SilverCrate=armor\nWoodCrate=Gold\nWoodCrateImg=WCRATE\nCrateImg=CRATE\n"
                                 "UnitCrateType=MTNK\nHealCrateSound=healup\nFreeMCV=yes\nSoloCrateMoney=99999\n"
                                 "CrateRegen=2.5\n"),
                           {}, resolvers());
    EXPECT_EQ(r.maximum, 512);
    EXPECT_EQ(r.minimum, -5);
    EXPECT_EQ(r.radius, 768);
    EXPECT_EQ(r.silver_crate, 9u);
    EXPECT_EQ(r.wood_crate, 0u);
    EXPECT_EQ(r.wood_crate_img, std::optional<std::string>("OV:WCRATE"));
    EXPECT_EQ(r.unit_crate_type, std::optional<std::string>("VH:MTNK"));
    EXPECT_EQ(r.heal_crate_sound_binding, std::optional<std::string>("HealUp"));
    EXPECT_TRUE(r.free_mcv);
    EXPECT_EQ(r.solo_crate_money, 99999);
    EXPECT_EQ(std::bit_cast<double>(r.regen), 2.5);
    apply_crate_rules_pass(r, layer("[CrateRules]\nCrateRadius=-1\nWoodCrateImg=none\nHealCrateSound=Unknown\n"),
                           {}, resolvers());
    EXPECT_EQ(r.radius, 768);
    EXPECT_EQ(r.maximum, 512);
    EXPECT_FALSE(r.wood_crate_img.has_value());
    EXPECT_EQ(r.crate_img, std::optional<std::string>("OV:CRATE"));
    EXPECT_EQ(r.heal_crate_sound_binding, std::optional<std::string>("HealUp"));

    r.water_crate_img = "OV:W";
    const auto stripped = CrateRules::without_type_references(r);
    EXPECT_FALSE(stripped.wood_crate_img || stripped.crate_img || stripped.water_crate_img ||
                 stripped.unit_crate_type);
    EXPECT_EQ(stripped.heal_crate_sound_binding, r.heal_crate_sound_binding);
    EXPECT_EQ(stripped.minimum, r.minimum);
    EXPECT_EQ(stripped.radius, r.radius);
    EXPECT_EQ(stripped.silver_crate, r.silver_crate);
    EXPECT_EQ(stripped.regen, r.regen);
}

}  // namespace
}  // namespace zarnik::rules::readers
