#include "map/files/skirmish_modes.h"

#include <gtest/gtest.h>

#include "map/files/test_log.h"
#include "testsupport/temp_dir.h"

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

using Store = assets::store::AssetStore<assets::store::NoRoomInis>;

TEST(SkirmishModesTest, RowsOverridesAndOrder) {
    testsupport::TempDir dir("zarnik-modes");
    dir.write("MPModesMD.ini",
              "[Battle]\n5=GUI:Battle,STT:Battle,bat.ini,standard,yes\n7=GUI:Short,,x.ini,y\n"
              "9=GUI:Six,,tip,six.ini,six,no,extra\n"
              "[Siege]\n2=GUI:Siege,STT:Siege,siege.ini,siege,FALSE\n"
              "[FreeForAll]\n1=GUI:FFA,STT:FFA,ffa.ini,ffa,0\n");
    dir.write("bat.ini", "[MultiplayerDialogSettings]\nAlliesAllowed=no\nMustAlly=yes\nQelnetTournamentAllowed=no\n");
    dir.write("ffa.ini", "[MultiplayerDialogSettings]\nMustAlly=yes\n");
    auto store = Store::from_ini_probe_root(dir.path());
    ASSERT_TRUE(store);
    MapLogCapture log;
    auto modes = skirmish_modes_from_assets(*store, kClassic);
    ASSERT_TRUE(modes) << modes.error().display();
    ASSERT_EQ(modes->size(), 4u);
    EXPECT_EQ((*modes)[0].id, 1);
    EXPECT_EQ((*modes)[0].mode_class, MpModeClass::FreeForAll);
    EXPECT_TRUE((*modes)[0].random_maps_allowed);  // "0" is not "false"
    EXPECT_TRUE((*modes)[0].must_ally);
    EXPECT_EQ((*modes)[1].mode_class, MpModeClass::Siege);  // id 2 sorts before the battle of id 5
    EXPECT_FALSE((*modes)[1].random_maps_allowed);
    const SkirmishGameMode& battle = (*modes)[2];
    EXPECT_FALSE(battle.allies_allowed);
    EXPECT_FALSE(battle.must_ally);  // only with allies allowed
    EXPECT_FALSE(battle.tournament_allowed);
    EXPECT_TRUE(battle.clan_tournament_allowed);
    EXPECT_EQ((*modes)[3].tooltip_key, "tip");  // the empty column does not count
    EXPECT_TRUE(log.has(map_log::Level::Warn,
                        "Skirmish MPMode override siege.ini is missing; using native constructor defaults"));
    EXPECT_EQ(default_skirmish_mode(*modes)->id, 1);
    EXPECT_EQ(mode_by_id(*modes, 9)->map_filter, "six");
    EXPECT_EQ(mode_by_id(*modes, 3), nullptr);

    testsupport::TempDir empty("zarnik-modes-empty");
    empty.write("readme.txt", "x");
    auto none = Store::from_ini_probe_root(empty.path());
    EXPECT_EQ(skirmish_modes_from_assets(*none, kClassic).error().display(),
              "MPModesMD.ini is missing from the configured archive stack");
}

TEST(SkirmishModesTest, DefaultAndSetupChecks) {
    std::vector<SkirmishGameMode> modes(3);
    modes[0].id = 1;
    modes[0].mode_class = MpModeClass::Siege;
    modes[1].id = 4;
    modes[1].mode_class = MpModeClass::Cooperative;
    modes[2].id = 6;
    modes[2].mode_class = MpModeClass::Battle;
    EXPECT_EQ(default_skirmish_mode(modes)->id, 6);

    using Teams = std::vector<std::int32_t>;
    auto siege = [](Teams t) { return validate_setup_start(MpModeClass::Siege, false, t); };
    EXPECT_EQ(siege({0, 1, 2, 2}), 0);
    EXPECT_EQ(siege({1, 1, 2}).error(), "MP:OnlyOneBeseiged");
    EXPECT_EQ(siege({2, 3}).error(), "MP:IllegalTeam");
    EXPECT_EQ(siege({2, 2}).error(), "MP:NoDefender");
    EXPECT_EQ(siege({1}).error(), "MP:NoAttackers");
    EXPECT_EQ(siege({}).error(), "MP:NoDefender");
    EXPECT_EQ(validate_setup_start(MpModeClass::Unholy, true, {}), 0);
    EXPECT_EQ(validate_setup_start(MpModeClass::Unholy, false, {}).error(), std::nullopt);
    EXPECT_EQ(validate_setup_start(MpModeClass::FreeForAll, false, {}), 1);
    EXPECT_EQ(validate_setup_start(MpModeClass::Cooperative, false, {}), 2);
    EXPECT_EQ(mp_mode_section(MpModeClass::ManBattle), "ManBattle");
}

}  // namespace
}  // namespace zarnik::map::files
