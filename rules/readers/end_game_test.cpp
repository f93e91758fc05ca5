#include "rules/readers/end_game.h"

#include <gtest/gtest.h>

#include "testsupport/rules_log_capture.h"

namespace zarnik::rules::readers::end_game {
namespace {

namespace ini = ::zarnik::rules::ini;

constexpr std::string_view kRules =
    "[PaletteOnly]\nCountry=Cuba\nVictoryPalette=v.pal\n"
    "[East]\nCountry=Russians,Cuba\nVictoryArt=east.shp\nVictoryPalette=east.pal\nVictoryTheme=win\n"
    "[LateCuba]\nCountry=cuba\nVictoryMusic=late\n"
    "[Everyone]\nCountry=all\nDefeatArt=lose.shp\nDefeatMusic=sad\nDefeatTheme=ignored\n"
    "[NoCountry]\nScoreVictoryArt=score.shp\n";

TEST(EndGame, ReadsDefinitionsWithWarnings) {
    testsupport::RulesLogCapture log;
    const auto catalog = parse_end_game_screens(
        ini::IniFile::from_str(kRules, ini::IniDialect::Classic),
        {"PaletteOnly", "Missing", "East", "LateCuba", "Everyone", "NoCountry"});
    ASSERT_EQ(catalog.defs.size(), 5U);
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "[PaletteOnly] VictoryPalette= is ignored without VictoryArt=",
                             "[EndGameScreens] names Missing, but that section is missing",
                             "[East] VictoryTheme= names music, not a picture; the key is now VictoryMusic=",
                             "[EndGameScreens] CUBA is listed by both PaletteOnly and East; PaletteOnly wins",
                             "[EndGameScreens] CUBA is listed by both PaletteOnly and LateCuba; PaletteOnly wins",
                             "EndGameScreens: 5 loaded (3 with Country=, 2 any country)",
                         }));
    const EndGameDef& palette_only = catalog.defs[0];
    EXPECT_FALSE(palette_only.covers(Outcome::Victory));
    EXPECT_FALSE(palette_only.covers(Outcome::Defeat));
    const EndGameDef& east = catalog.defs[1];
    EXPECT_TRUE(east.admits("russians"));
    EXPECT_TRUE(east.admits("CUBA"));
    EXPECT_FALSE(east.admits("Iraq"));
    EXPECT_TRUE(catalog.defs[3].admits("Iraq"));
    EXPECT_TRUE(catalog.defs[4].admits("Iraq"));
}

TEST(EndGame, PresentationPicksTheFirstCoveringDefinition) {
    const auto catalog = parse_end_game_screens(ini::IniFile::from_str(kRules, ini::IniDialect::Classic),
                                                {"PaletteOnly", "East", "LateCuba", "Everyone", "NoCountry"});
    const auto cuba_win = catalog.presentation("Cuba", Outcome::Victory);
    ASSERT_TRUE(cuba_win.has_value());
    EXPECT_EQ(cuba_win->def->name, "East");  // the palette-only definition is never chosen
    EXPECT_EQ(cuba_win->banner_art(), ArtAndPalette("east.shp", "east.pal"));
    EXPECT_EQ(cuba_win->banner_music(), "win");
    EXPECT_FALSE(cuba_win->score_art().has_value());

    const auto cuba_loss = catalog.presentation("Cuba", Outcome::Defeat);
    ASSERT_TRUE(cuba_loss.has_value());
    EXPECT_EQ(cuba_loss->def->name, "Everyone");
    EXPECT_EQ(cuba_loss->banner_art(), ArtAndPalette("lose.shp", std::nullopt));
    EXPECT_EQ(cuba_loss->banner_music(), "sad");  // the alias is not read when the key is there

    const auto iraq_win = catalog.presentation("Iraq", Outcome::Victory);
    ASSERT_TRUE(iraq_win.has_value());
    EXPECT_EQ(iraq_win->def->name, "NoCountry");
    EXPECT_EQ(iraq_win->score_art(), ArtAndPalette("score.shp", std::nullopt));
    EXPECT_FALSE(iraq_win->score_music().has_value());

    EXPECT_FALSE(EndGameCatalog{}.presentation("Cuba", Outcome::Victory).has_value());
}

TEST(EndGame, CountryLists) {
    EXPECT_TRUE(parse_country_set(std::nullopt).any());
    EXPECT_TRUE(parse_country_set(" , ,").any());
    EXPECT_TRUE(parse_country_set("US, all, France").any());
    EXPECT_TRUE(parse_country_set("US *").any());
    const auto set = parse_country_set("us  France,,germans");
    ASSERT_FALSE(set.any());
    EXPECT_EQ(*set.names, (std::set<std::string>{"FRANCE", "GERMANS", "US"}));
}

}  // namespace
}  // namespace zarnik::rules::readers::end_game
