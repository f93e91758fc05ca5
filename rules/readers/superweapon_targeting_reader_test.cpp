#include "rules/readers/superweapon_targeting_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "rules/ini/ini_parser.h"
#include "rules/model/superweapon_targeting.h"

namespace zarnik::rules::readers {
namespace {

using ini::IniDialect;
using ini::IniFile;
using model::OzzarSuperWeaponTargetingState;

struct Layer {
    IniFile file;
    explicit Layer(std::string_view body) : file(IniFile::from_str("[SW]\n" + std::string(body), IniDialect::Ozzar)) {}
    ini::SectionReader reader(ini::ReadRecorder* rec = nullptr) const {
        return {file.section_or_empty("SW"), {IniDialect::Ozzar, rec}};
    }
};

OzzarSuperWeaponTargetingState read_once(std::string_view body, std::optional<std::string_view> kind = {}) {
    auto s = model::initial_targeting_state();
    Layer l(body);
    read_targeting_pass(s, l.reader(), kind);
    return s;
}

TEST(SuperWeaponTargeting, MaskWords) {
    struct Case {
        const char* value;
        std::optional<std::uint8_t> house;
    };
    for (const Case& c : {Case{"Allies,ENEMIES", 6}, Case{"allies,foo", std::nullopt}, Case{",", 0},
                          Case{"team", 3}, Case{"trump", 5}, Case{"owner,others", 7},
                          Case{"enemiesenemiesenemies", std::nullopt}}) {
        Layer l(std::string("SW.AffectsHouse=") + c.value + "\n");
        EXPECT_EQ(read_house_mask_ozzar(l.reader(), "SW.AffectsHouse"), c.house) << c.value;
    }
    Layer t("SW.AffectsTarget=land,water,infantry\n");
    EXPECT_EQ(read_target_mask_ozzar(t.reader(), "SW.AffectsTarget"), std::optional<std::uint8_t>(11));
    EXPECT_EQ(read_target_mask_ozzar(t.reader(), "Missing"), std::nullopt);
    // An unreadable mask leaves the state's value.
    EXPECT_EQ(read_once("SW.AffectsHouse=allies,foo\n").affects_house, 7);
    EXPECT_EQ(read_once("SW.AffectsHouse=,\n").affects_house, 0);
}

TEST(SuperWeaponTargeting, FirstReadingAppliesKindDefaultsOnce) {
    auto s = model::initial_targeting_state();
    Layer first("SW.AffectsHouse=owner\n");
    EXPECT_TRUE(read_targeting_pass(s, first.reader(), "HunterSeeker"));
    EXPECT_EQ(s.mode, 13);
    EXPECT_EQ(s.affects_house, 1);
    Layer second("");
    EXPECT_FALSE(read_targeting_pass(s, second.reader(), "HunterSeeker"));
    EXPECT_EQ(s.affects_house, 1);  // the kind default is not applied again

    auto sonar = read_once("", "sonarpulse");
    EXPECT_EQ(sonar.mode, 9);
    EXPECT_EQ(sonar.affects_house, 4);
    EXPECT_EQ(sonar.affects_target, 2);
    EXPECT_EQ(sonar.manual.target, 2);
    EXPECT_EQ(sonar.ai_target, std::optional<std::uint8_t>(2));
    auto emp = read_once("", "EMPulse");
    EXPECT_EQ(std::bit_cast<double>(emp.range_minimum), 0.0);
    EXPECT_EQ(std::bit_cast<double>(emp.range_maximum), -1.0);
    EXPECT_EQ(read_once("", "Unknown").mode, 0);
    EXPECT_EQ(read_once("").mode, 0);
    EXPECT_EQ(read_once("", "PsychicDominator").affects_target, 24);
}

TEST(SuperWeaponTargeting, ModesConstraintsAndPreference) {
    EXPECT_EQ(read_once("SW.AITargeting=psychicDOMINATOR\n").mode, 3);
    EXPECT_EQ(read_once("SW.AITargeting=lightningrandom\n").mode, 20);
    EXPECT_EQ(read_once("SW.AITargeting=foo\n", "Battery").mode, 17);
    EXPECT_EQ(read_once("SW.AITargeting.Constraints=enemy,lowpower\n").constraints, std::optional<std::uint16_t>(68));
    EXPECT_EQ(read_once("SW.AITargeting.Constraints=enemy,bogus\n").constraints, std::nullopt);
    EXPECT_EQ(read_once("SW.AITargeting.Preference=Defensive\n").preference, std::optional<std::uint8_t>(2));
    EXPECT_EQ(read_once("SW.AITargeting.Preference=maybe\n").preference, std::nullopt);
    auto s = read_once("SW.RangeMinimum=2.5\nSW.RangeMaximum=7\nSW.ManualFire=no\nSW.AutoFire=yes\n"
                       "SW.RequiresTarget=infantry\nSW.RequiresHouse=enemies\nSW.AIRequiresHouse=allies\n");
    EXPECT_EQ(std::bit_cast<double>(s.range_minimum), 2.5);
    EXPECT_EQ(std::bit_cast<double>(s.range_maximum), 7.0);
    EXPECT_FALSE(s.manual_fire);
    EXPECT_TRUE(s.auto_fire);
    EXPECT_EQ(s.manual, (model::TargetRequirements{8, 4}));
    EXPECT_EQ(s.ai_house, std::optional<std::uint8_t>(2));
}

TEST(SuperWeaponTargeting, ChronoAndGeneticKindsOnEveryReading) {
    EXPECT_EQ(read_once("SW.AffectsTarget=land\n", "GeneticConverter").affects_target, 1 | 56);
    EXPECT_EQ(read_once("", "ChronoSphere").affects_target, 24);
    auto s = model::initial_targeting_state();
    Layer l("SW.AffectsTarget=all\n");
    read_targeting_pass(s, l.reader(), "ChronoSphere");
    EXPECT_EQ(s.affects_target, 255);
    Layer empty("");
    read_targeting_pass(s, empty.reader(), "ChronoSphere");
    EXPECT_EQ(s.affects_target, 255 & ~32);
    s.chrono_affect_buildings = true;
    s.affects_target = 255;
    read_targeting_pass(s, empty.reader(), "ChronoSphere");
    EXPECT_EQ(s.affects_target, 255);
}

TEST(SuperWeaponTargeting, KeysCountAsOzzarReads) {
    ini::ReadRecorder rec;
    auto s = model::initial_targeting_state();
    Layer l("SW.AITargeting=nuke\nSW.AffectsHouse=all\n");
    read_targeting_pass(s, l.reader(&rec), {});
    EXPECT_TRUE(ini::KeyReads::found(rec.reads().ozzar_keys(), "SW", "SW.AITargeting"));
    EXPECT_TRUE(ini::KeyReads::found(rec.reads().ozzar_keys(), "SW", "SW.AffectsHouse"));
}

using model::LaunchSite;
using model::TargetContent;
using model::TargetEvaluation;
using model::TargetVerdict;

TEST(EvaluateTarget, RangesAndSites) {
    const LaunchSite site{std::nullopt, std::nullopt, 0, 0, 1};
    TargetEvaluation e;
    e.range_minimum = 2;
    e.range_maximum = 5;
    e.launch_sites = std::span(&site, 1);
    struct Case {
        std::int32_t x, y;
        TargetVerdict want;
    };
    for (const Case& c : {Case{3, 0, TargetVerdict::Valid}, Case{1, 0, TargetVerdict::OutOfRange},
                          Case{5, 0, TargetVerdict::Valid}, Case{3, 4, TargetVerdict::Valid},
                          Case{4, 4, TargetVerdict::OutOfRange}, Case{2, 0, TargetVerdict::Valid}}) {
        e.target_cell = std::pair{c.x, c.y};
        EXPECT_EQ(evaluate_target(e), c.want) << c.x << "," << c.y;
    }
    e.target_cell = std::pair{3, 0};
    e.range_minimum = 6;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::BadRange);
    e.range_maximum = -1;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::OutOfRange);
    e.target_cell = std::pair{7, 0};
    EXPECT_EQ(evaluate_target(e), TargetVerdict::Valid);
    // A site's own range wins; an inactive site (active 2) never counts.
    const LaunchSite own[] = {{std::nullopt, std::nullopt, 0, 0, 2}, {0.0, 1.0, 7, 1, 1}};
    e.launch_sites = own;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::Valid);
    e.range_minimum = std::numeric_limits<double>::infinity();
    EXPECT_EQ(evaluate_target(e), TargetVerdict::BadRange);
}

TEST(EvaluateTarget, VerdictOrder) {
    TargetEvaluation e;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::Valid);  // no cell, nothing required
    e.cell_required = true;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::NoCell);
    e.target_cell = std::pair{1, 1};
    e.cell_valid = false;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::InvalidCell);
    e.cell_valid = true;
    e.requirements.target = 1 | 8;  // land, infantry
    e.cell_surface = 1;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::WaterNotTarget);
    e.requirements.target = 2 | 8;
    e.cell_surface = 0;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::LandNotTarget);
    e.cell_surface = 2;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::NoRequiredKind);
    const TargetContent tank{16, 4}, soldier{8, 2};
    const TargetContent both[] = {tank, soldier};
    e.contents = both;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::Valid);
    e.requirements.house = 4;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::NoRequiredHouse);
    e.contents = std::span(&tank, 1);
    EXPECT_EQ(evaluate_target(e), TargetVerdict::NoRequiredKind);
    e.requirements.target = 0;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::Valid);
    e.requirements.house = 1;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::NoRequiredHouse);
    e.requirements = {4, 0};  // empty cells wanted
    e.contents = {};
    e.fire_into_shroud = false;
    e.cell_shrouded = true;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::Shrouded);
    e.cell_shrouded = false;
    e.requires_launch_site = true;
    EXPECT_EQ(evaluate_target(e), TargetVerdict::OutOfRange);
}

TEST(AutomaticFire, Constraints) {
    using model::AutoFireSituation;
    using model::target_constraints::allows_automatic_fire;
    AutoFireSituation s;
    s.last_attacked_frame = 100;
    s.current_frame = 175;
    EXPECT_TRUE(allows_automatic_fire(32, s));
    s.current_frame = 176;
    EXPECT_FALSE(allows_automatic_fire(32, s));
    s.last_attacked_frame = 0;
    EXPECT_TRUE(allows_automatic_fire(32, s));
    EXPECT_TRUE(allows_automatic_fire(0, s));
    EXPECT_TRUE(allows_automatic_fire(2, s));
    EXPECT_FALSE(allows_automatic_fire(256, s));
    EXPECT_TRUE(allows_automatic_fire(1, s));
    EXPECT_FALSE(allows_automatic_fire(128, s));
    s.offensive_cell = {3, 0};
    EXPECT_FALSE(allows_automatic_fire(1, s));
    EXPECT_TRUE(allows_automatic_fire(128, s));
    EXPECT_FALSE(allows_automatic_fire(4, s));
    s.has_enemy = true;
    EXPECT_TRUE(allows_automatic_fire(4, s));
    s.lightning_storm_active = true;
    EXPECT_FALSE(allows_automatic_fire(8, s));
    s.dominator_active = true;
    EXPECT_FALSE(allows_automatic_fire(16, s));
    EXPECT_FALSE(allows_automatic_fire(64, s));
    s.power_drain = 10;
    s.power_output = 9;
    EXPECT_TRUE(allows_automatic_fire(64, s));
    s.power_output = 10;
    EXPECT_FALSE(allows_automatic_fire(64, s));
}

}  // namespace
}  // namespace zarnik::rules::readers
