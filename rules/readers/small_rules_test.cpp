#include "rules/readers/small_rules.h"

#include <gtest/gtest.h>

#include <bit>

namespace zarnik::rules::readers {
namespace {

namespace ini = ::zarnik::rules::ini;
using model::MissionType;

ini::IniFile classic(std::string_view text) { return ini::IniFile::from_str(text, ini::IniDialect::Classic); }

TEST(SmallRules, RadarEventsReadBothGroups) {
    const RadarEventConfig defaults = RadarEventConfig::from_ini(classic(""));
    EXPECT_EQ(defaults, RadarEventConfig{});
    EXPECT_EQ(defaults.rotation_speed, 0.1F);
    const auto c = RadarEventConfig::from_ini(
        classic("[General]\nRadarEventMinRadius=8\nRadarEventSpeed=2.5\nRadarEventColorSpeed=0.2\n"));
    EXPECT_EQ(c.min_radius, 8);
    EXPECT_EQ(c.alt_min_radius, 8);
    EXPECT_EQ(c.speed, 2.5F);
    EXPECT_EQ(c.alt_color_speed, 0.2F);
    EXPECT_EQ(c.alt_rotation_speed, 0.1F);
}

TEST(SmallRules, MissionControlRatesAndFlags) {
    const auto m = MissionControl::from_ini(classic("[Guard]\nRate=0.1\nZombie=yes\nScatter=no\n"
                                                    "[Attack]\nRate=0.1\nAARate=0.05\n"
                                                    "[Area Guard]\nAARate=nan\n"));
    ASSERT_EQ(m.entries.size(), 32U);
    const auto& guard = m.entries.at(MissionType::Guard);
    EXPECT_EQ(guard.rate, 90);
    EXPECT_EQ(guard.aa_rate, 90);
    EXPECT_TRUE(guard.zombie);
    EXPECT_FALSE(guard.scatter);
    EXPECT_EQ(m.entries.at(MissionType::Attack).aa_rate, 45);
    const auto& sleep = m.entries.at(MissionType::Sleep);
    EXPECT_EQ(sleep, MissionControlEntry{});
    EXPECT_EQ(sleep.rate, 14);
    EXPECT_TRUE(sleep.recruitable && sleep.retaliate && sleep.scatter);
    EXPECT_FALSE(sleep.no_threat || sleep.zombie || sleep.paralyzed);
    EXPECT_EQ(m.entries.at(MissionType::Deliberate), MissionControlEntry{});  // section "Wait"
}

TEST(SmallRules, ThreatCoefficientsAndMindControlLists) {
    ThreatCoefficients t;
    t.bits[1] = std::bit_cast<std::uint64_t>(7.0);
    const auto rules = classic("[General]\nMyEffectivenessCoefficientDefault=0.5\nAICaptureNormal=1,2,x\n"
                               "AICaptureLowMoneyMark=300\nAICaptureWoundedMark=0.25\n"
                               "[CombatDamage]\nOverloadCount=3,,5\nOverloadDamage=\n");
    t.read_defaults(rules.section_or_empty("General"));
    EXPECT_EQ(std::bit_cast<double>(t.bits[0]), 0.5);
    EXPECT_EQ(std::bit_cast<double>(t.bits[1]), 7.0);

    const auto m = MindControlRules::from_ini(rules, 42);
    EXPECT_EQ(m.overload_count, (std::vector<std::int32_t>{3, 5}));
    EXPECT_TRUE(m.overload_damage.empty());
    EXPECT_EQ(m.ai_capture_normal, (std::vector<std::int32_t>{1, 2, 0}));
    EXPECT_EQ(m.ai_capture_low_money_mark, 300);
    EXPECT_EQ(m.ai_capture_wounded_mark, 0.25F);
    EXPECT_EQ(m.projection_value, 42);
    EXPECT_EQ(m.first_setting, 1);
    EXPECT_EQ(m.second_setting, 15);
    EXPECT_FALSE(m.projected_names[0].has_value());
}

TEST(SmallRules, AirstrikeTargetsAndSecretLab) {
    struct Case {
        std::string_view text;
        std::optional<std::uint8_t> bits;
    };
    for (const auto& [text, bits] : {Case{"infantry, UNITS", 24}, Case{"all,none", 255}, Case{"none", 0},
                                     Case{"land,boats", std::nullopt}, Case{"land,,water", std::nullopt},
                                     Case{"", std::nullopt}})
        EXPECT_EQ(parse_airstrike_targets(text), bits) << text;

    model::SecretLabRules lab;
    EXPECT_FALSE(production_override(lab).has_value());
    lab.overrides[2] = "GAPILE";
    EXPECT_EQ(production_override(lab), std::pair(model::ObjectCategory::Building, std::string("GAPILE")));
    lab.overrides[1] = "MTNK";
    EXPECT_EQ(production_override(lab)->first, model::ObjectCategory::Vehicle);
}

}  // namespace
}  // namespace zarnik::rules::readers
