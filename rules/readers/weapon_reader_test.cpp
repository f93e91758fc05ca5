#include "rules/readers/weapon_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/ini/ini_parser.h"

namespace zarnik::rules::readers {
namespace {

using ini::IniDialect;
using ini::IniFile;
using model::WeaponType;

WeaponType read(std::string_view body, IniDialect dialect = IniDialect::Classic,
                ini::ReadRecorder* recorder = nullptr) {
    IniFile file = IniFile::from_str("[Gun]\n" + std::string(body), dialect);
    return read_weapon("Gun", ini::SectionReader(file.section_or_empty("Gun"), {dialect, recorder}));
}

TEST(WeaponReader, EmptySectionDefaults) {
    for (auto dialect : {IniDialect::Classic, IniDialect::Ozzar}) {
        auto w = read("", dialect);
        EXPECT_EQ(w.name, "Gun");
        EXPECT_EQ(w.rof, 0);
        EXPECT_EQ(w.burst, 1);
        EXPECT_EQ(w.ammo, 1);
        EXPECT_EQ(w.projectile_range, 100000);
        EXPECT_EQ(w.minimum_range, 0);
        EXPECT_EQ(w.laser_duration, 10);
        EXPECT_TRUE(w.reveal_on_fire);
        EXPECT_TRUE(w.decloak_to_fire);
        EXPECT_TRUE(w.fire_while_moving);
        EXPECT_TRUE(w.fire_in_transport);
        EXPECT_FALSE(w.is_laser || w.is_railgun || w.is_mag_beam || w.suicide || w.spawner);
        EXPECT_EQ(w.laser_inner_color, model::WeaponColor{});
        EXPECT_TRUE(w.report().empty());
        EXPECT_FALSE(w.apply_damage.has_value());
        EXPECT_FALSE(w.rad_type.has_value());
        EXPECT_FALSE(w.warhead.has_value());
        EXPECT_EQ(w.damage, 0);
    }
}

TEST(WeaponReader, ReportKeepsTokenBlanks) {
    EXPECT_EQ(read("Report=a,,b\n").report(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(read("Report=a , b\n").report(), (std::vector<std::string>{"a ", " b"}));
    EXPECT_EQ(read("Report=s1,s2,s3,s4,s5\n").report().size(), 5u);
}

TEST(WeaponReader, OzzarKeysDependOnTheDialect) {
    auto classic = read("Ammo=5\nApplyDamage=no\nProjectileRange=2\n");
    EXPECT_EQ(classic.ammo, 1);
    EXPECT_FALSE(classic.apply_damage.has_value());
    EXPECT_EQ(classic.projectile_range, 512);
    auto oz = read("Ammo=5\nApplyDamage=no\nProjectileRange=2\n", IniDialect::Ozzar);
    EXPECT_EQ(oz.ammo, 5);
    EXPECT_EQ(oz.apply_damage, std::optional<bool>(false));
    EXPECT_EQ(oz.projectile_range, 512);
    auto mag = read("IsMagBeam=yes\n");
    EXPECT_TRUE(mag.is_mag_beam);
    EXPECT_TRUE(mag.ozzar_is_mag_beam);
}

TEST(WeaponReader, RangesAndLaserDuration) {
    struct Case {
        const char* value;
        std::int32_t want;
    };
    for (const Case& c : {Case{"1.5", 384}, Case{"-1", 0}, Case{"-2", -512}})
        EXPECT_EQ(read(std::string("MinimumRange=") + c.value + "\n").minimum_range, c.want) << c.value;
    for (const Case& c : {Case{"127", 127}, Case{"128", -128}, Case{"200", -56}, Case{"256", 0}, Case{"300", 44}})
        EXPECT_EQ(read(std::string("LaserDuration=") + c.value + "\n").laser_duration, c.want) << c.value;
}

TEST(WeaponReader, ColoursFlagsAndExtensions) {
    ini::ReadRecorder rec;
    auto w = read("LaserInnerColor=10,20,30\nIsLaser=yes\nDecloakToFire=no\nRadType=Special\n"
                  "NoMoneyNoTalk=7\nDontNeedMoney=yes\nROF=40\nBurst=3\n",
                  IniDialect::Classic, &rec);
    EXPECT_EQ(w.laser_inner_color, (model::WeaponColor{10, 20, 30}));
    EXPECT_TRUE(w.is_laser);
    EXPECT_FALSE(w.decloak_to_fire);
    EXPECT_EQ(w.rad_type, std::optional<std::string>("Special"));
    EXPECT_EQ(w.no_money_no_talk, 7);
    EXPECT_TRUE(w.dont_need_money);
    EXPECT_EQ(w.rof, 40);
    EXPECT_EQ(w.burst, 3);
    EXPECT_TRUE(ini::KeyReads::found(rec.reads().pellux_keys(), "Gun", "RadType"));
    EXPECT_TRUE(ini::KeyReads::found(rec.reads().thrane_keys(), "Gun", "NoMoneyNoTalk"));
    EXPECT_TRUE(ini::KeyReads::found(rec.reads().outside_keys(), "Gun", "IsLaser"));
}

}  // namespace
}  // namespace zarnik::rules::readers
