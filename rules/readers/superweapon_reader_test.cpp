#include "rules/readers/superweapon_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/ini/ini_parser.h"

namespace zarnik::rules::readers {
namespace {

using ini::IniDialect;
using ini::IniFile;
using model::SuperWeaponKind;
using model::SuperWeaponType;

SuperWeaponType read(std::string_view body, bool ozzar = false, std::int32_t reveal = 15,
                     std::optional<model::SuperWeaponRange> range = std::nullopt) {
    const auto dialect = ozzar ? IniDialect::Ozzar : IniDialect::Classic;
    IniFile f = IniFile::from_str("[SW]\n" + std::string(body), dialect);
    return read_superweapon("SW", ini::SectionReader(f.section_or_empty("SW"), {dialect, nullptr}), range, reveal);
}

TEST(SuperWeaponKind, Names) {
    using model::superweapon_kind::from_ini_str;
    EXPECT_EQ(from_ini_str("IonCannon", false), SuperWeaponKind::IonCannon);
    EXPECT_EQ(from_ini_str("chronosphere", false), SuperWeaponKind::ChronoSphere);
    EXPECT_EQ(from_ini_str("Battery", false), std::nullopt);
    EXPECT_EQ(from_ini_str("battery", true), SuperWeaponKind::Battery);
    EXPECT_EQ(from_ini_str("Nuke", true), std::nullopt);
    EXPECT_EQ(from_ini_str("", true), std::nullopt);
    for (std::uint8_t k = 0; k < model::kSuperWeaponKindCount; ++k) {
        const auto kind = static_cast<SuperWeaponKind>(k);
        EXPECT_EQ(from_ini_str(model::superweapon_kind::ini_name(kind), true), kind);
    }
}

TEST(SuperWeaponReader, KindAndRecharge) {
    EXPECT_EQ(read("Type=Battery\n").kind, std::nullopt);
    EXPECT_EQ(read("Type=Battery\n", true).kind, SuperWeaponKind::Battery);
    EXPECT_EQ(read("Type=Nuke\n").kind, std::nullopt);
    struct Case {
        const char* value;
        std::int32_t frames;
    };
    for (const Case& c : {Case{"0", 4500}, Case{"1.5", 1350}, Case{"-2", -1800}, Case{"1e30", 2147483647},
                          Case{"-1e30", -2147483647 - 1}, Case{"abc", 4500}})
        EXPECT_EQ(read(std::string("RechargeTime=") + c.value + "\n").recharge_time, c.frames) << c.value;
    auto d = read("");
    EXPECT_EQ(d.recharge_time, 4500);
    EXPECT_TRUE(d.is_powered);
    EXPECT_TRUE(d.show_cameo);
    EXPECT_EQ(d.pre_dependent, -1);
    EXPECT_EQ(d.flash_sidebar_tab_frames, -1);
    EXPECT_EQ(d.select_target_eva, "EVA_SelectTarget");
    EXPECT_FALSE(d.generic_warhead.has_value());
}

TEST(SuperWeaponReader, ClassicActions) {
    EXPECT_EQ(read("Action=Foo\n").action, std::optional<std::string>("None"));
    EXPECT_EQ(read("Action=newchronowarp\n").action, std::optional<std::string>("NewChronoWarp"));
    EXPECT_EQ(read("Type=IonCannon\nAction=ioncannon\n").action, std::optional<std::string>("IonCannon"));
    auto none = read("");
    EXPECT_FALSE(none.action.has_value());
    EXPECT_TRUE(none.has_action("none"));
    EXPECT_TRUE(read("Action=Foo\n").has_action("NONE"));
    EXPECT_FALSE(read("Action=Nuke\n").has_action("None"));
}

TEST(SuperWeaponReader, OzzarActionsByKind) {
    struct Case {
        const char* body;
        std::optional<std::string> action;
    };
    const Case cases[] = {
        {"Type=MultiMissile\nAction=Attack\n", "Nuke"},
        {"Type=IronCurtain\n", "IronCurtain"},
        {"Type=Protect\n", "IronCurtain"},
        {"Type=DropPod\n", "ParaDrop"},
        {"Type=GenericWarhead\n", "Attack"},
        {"Type=UnitDelivery\nAction=cUsToM\n", "ParaDrop"},
        {"Type=UnitDelivery\n", "ParaDrop"},
        {"Type=UnitDelivery\nAction=Attack\n", "Attack"},
        {"Type=HunterSeeker\nAction=Attack\n", std::nullopt},
        {"Type=EMPulse\n", "Attack"},
        {"Type=EMPulse\nEMPulse.TargetSelf=yes\n", std::nullopt},
        {"Type=ForceShield\nAction=Foo\n", "None"},
        {"Action=Nuke\n", "Nuke"},
        {"Type=PsychicReveal\n", "PsychicReveal"},
        {"Type=SonarPulse\nSW.Range=-1,3\n", std::nullopt},
        {"Type=SonarPulse\nSW.Range=-1,-1\n", "Attack"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.body, true).action, c.action) << c.body;
    EXPECT_EQ(read("Type=PsychicReveal\n", true, -1).action, std::nullopt);
    EXPECT_EQ(read("Type=PsychicReveal\n", true, -1, model::SuperWeaponRange{2.0f, -1}).action,
              std::optional<std::string>("PsychicReveal"));
}

TEST(SuperWeaponReader, ClicksAndPreDependent) {
    auto chrono = read("Type=ChronoSphere\nPreClick=no\nPreDependent=ParaDrop\n", true);
    EXPECT_TRUE(chrono.pre_click);
    EXPECT_EQ(chrono.pre_dependent, -1);
    auto shield = read("Type=ForceShield\nPreClick=yes\nPostClick=yes\nPreDependent=ParaDrop\n", true);
    EXPECT_TRUE(shield.pre_click);
    EXPECT_TRUE(shield.post_click);
    EXPECT_EQ(shield.pre_dependent, 5);
    EXPECT_EQ(read("PreDependent=IonCannon\n").pre_dependent, -1);
    EXPECT_EQ(read("PreDependent=ParaDrop\n").pre_dependent, 5);
    // Kind words: a classic kind only for PreDependent, the Ozzar kinds for Type while that way is on.
    EXPECT_EQ(read("PreDependent= IronCurtain \n").pre_dependent, 1);
    EXPECT_EQ(read("PreDependent=droppod\n", true).pre_dependent, -1);
    EXPECT_EQ(read("Type=droppod\n", true).kind, std::optional<SuperWeaponKind>(SuperWeaponKind::DropPod));
    EXPECT_EQ(read("Type=droppod\n").kind, std::nullopt);
    EXPECT_EQ(read("Type=ioncannon\n").kind, std::optional<SuperWeaponKind>(SuperWeaponKind::IonCannon));
    EXPECT_TRUE(read("PreClick=yes\n").pre_click);
    EXPECT_TRUE(read("Type=Battery\n", true).use_charge_drain);
    EXPECT_FALSE(read("Type=Battery\nUseChargeDrain=no\n").use_charge_drain);
}

TEST(SuperWeaponReader, TextsAndOzzarKeys) {
    auto sw = read("SidebarImage=ABCDEFGHIJKLMNOPQRSTUVWXYZ\nUIName=Name:Nuke\nSpecialSound=Boom\n"
                   "StartSound=Go\nSidebarPCX=NukeIcon.PCX\nMoney.Amount=500\nType=GenericWarhead\nSW.Damage=77\n"
                   "Range=2.5\n",
                   true);
    EXPECT_EQ(sw.sidebar_image, std::optional<std::string>("ABCDEFGHIJKLMNOPQRSTUVWX"));
    EXPECT_EQ(sw.ui_name, std::optional<std::string>("Name:Nuke"));
    EXPECT_EQ(sw.special_sound, std::optional<std::string>("Boom"));
    EXPECT_EQ(sw.start_sound, std::optional<std::string>("Go"));
    EXPECT_EQ(sw.sidebar_pcx, std::optional<std::string>("nukeicon.pcx"));
    EXPECT_EQ(sw.money_amount, 500);
    ASSERT_TRUE(sw.generic_warhead.has_value());
    EXPECT_EQ(sw.generic_warhead->damage, 77);
    EXPECT_EQ(sw.range, 2.5f);
    EXPECT_EQ(read("Money.Amount=500\n").money_amount, 0);
}

TEST(SuperWeaponRange, Pairs) {
    struct Case {
        const char* value;
        std::optional<model::SuperWeaponRange> want;
    };
    for (const Case& c : {Case{"5", model::SuperWeaponRange{5.0f, 0}}, Case{"3.5,2", model::SuperWeaponRange{3.5f, 2}},
                          Case{",,7", model::SuperWeaponRange{7.0f, 0}}, Case{"abc,x4", model::SuperWeaponRange{0.0f, 0}},
                          Case{",", std::nullopt}}) {
        IniFile f = IniFile::from_str(std::string("[SW]\nSW.Range=") + c.value + "\n", IniDialect::Ozzar);
        EXPECT_EQ(read_ozzar_sw_range(f.section_or_empty("SW")), c.want) << c.value;
    }
    IniFile empty = IniFile::from_str("[SW]\n", IniDialect::Ozzar);
    EXPECT_EQ(read_ozzar_sw_range(empty.section_or_empty("SW")), std::nullopt);
}

}  // namespace
}  // namespace zarnik::rules::readers
