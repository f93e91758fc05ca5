#include "rules/readers/skirmish_colors.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/rules_log_capture.h"

namespace zarnik::rules::readers::skirmish_colors {
namespace {

namespace ini = ::zarnik::rules::ini;
using model::ColorSchemeEntry;
using model::SkirmishColorMode;

ini::IniFile classic(std::string_view text) { return ini::IniFile::from_str(text, ini::IniDialect::Classic); }

std::vector<ColorSchemeEntry> cold_schemes(std::size_t n) {
    std::vector<ColorSchemeEntry> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back({"R" + std::to_string(i), {128, 200, 200}});
    return out;
}

TEST(SkirmishColors, BuiltInListNeedsFifteenRulesSchemes) {
    testsupport::RulesLogCapture log;
    auto schemes = cold_schemes(25);
    const SkirmishColorMode mode = mode_from_ini(classic(""), schemes);
    EXPECT_EQ(mode.extra_count, 22);
    ASSERT_EQ(schemes.size(), 47U);
    EXPECT_EQ(schemes[25].name, "ZarnBurgundy");
    EXPECT_EQ(schemes[25].color, (model::Hsv{250, 255, 120}));
    EXPECT_EQ(schemes[46].name, "ZarnOrchid");
    EXPECT_EQ(mode.extra_entries[0], 25);
    EXPECT_EQ(mode.extra_entries[21], 46);
    EXPECT_TRUE(log.lines.empty());

    auto few = cold_schemes(14);
    const SkirmishColorMode none = mode_from_ini(classic(""), few);
    EXPECT_EQ(none.extra_count, 0);
    EXPECT_EQ(few.size(), 14U);
    ASSERT_EQ(log.lines.size(), 22U);
    EXPECT_EQ(log.lines[0], "[SkirmishColors] names ZarnBurgundy, but [Colors] has no such entry");
}

TEST(SkirmishColors, RulesListSkipsClassicAndStopsAtTwentyTwo) {
    testsupport::RulesLogCapture log;
    auto schemes = cold_schemes(40);
    std::string list = "[SkirmishColors]\n0=R1\n1=none\n2= r20 \n3=R20\n";
    for (int i = 21; i < 40; ++i) list += std::to_string(i) + "=R" + std::to_string(i) + "\n";
    list += "90=R15\n91=R16\n92=R17\n";
    const SkirmishColorMode mode = mode_from_ini(classic(list), schemes);
    EXPECT_EQ(mode.extra_count, 22);
    EXPECT_EQ(mode.extra_entries[0], 20);  // R1 is classic entry 1: nothing added
    EXPECT_EQ(mode.extra_entries[1], 21);
    EXPECT_EQ(mode.extra_entries[20], 15);
    EXPECT_EQ(mode.extra_entries[21], 16);
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "[SkirmishColors] lists more than 22 colours; R17 and later are ignored"}));

    EXPECT_FALSE(is_lobby_priority(SkirmishColorMode{}, 8));
    EXPECT_FALSE(is_lobby_priority(SkirmishColorMode{}, 9));
    EXPECT_TRUE(is_lobby_priority(mode, 9));
    EXPECT_FALSE(is_lobby_priority(mode, 31));
    EXPECT_FALSE(is_lobby_priority(mode, -1));
    SkirmishColorMode three;
    three.extra_count = 3;
    three.extra_entries = {30, 31, 32};
    EXPECT_EQ(entry_for_priority(three, -2), 2);
    EXPECT_EQ(entry_for_priority(three, 40), 20);
    EXPECT_EQ(entry_for_priority(three, 11), 32);
    EXPECT_EQ(entry_for_priority(three, 8), 2);
    EXPECT_EQ(entry_for_priority(three, -7), 0);
    EXPECT_EQ(scheme_index_for_priority(three, 2), 21);
    EXPECT_EQ(scheme_index_for_priority(three, 10), 63);
    EXPECT_EQ(scheme_index_for_priority(three, -2), 5);
    EXPECT_EQ(scheme_index_for_priority(three, 40), 40);
    EXPECT_EQ(lobby_priorities(three), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11}));
}

TEST(SkirmishColors, FnvPublishedVectors) {
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ULL);
}

TEST(EnemyTeamPalette, WarmColoursSpreadApart) {
    auto schemes = cold_schemes(15);
    schemes[1].color = {0, 255, 255};    // red
    schemes[5].color = {20, 255, 255};   // orange
    schemes[10].color = {1, 255, 255};   // nearly the same red
    schemes[14].color = {40, 255, 255};  // yellow
    schemes[6].color = {30, 80, 255};    // warm hue, too pale
    const auto palette = EnemyTeamPalette::from_rules(SkirmishColorMode{}, schemes);
    EXPECT_EQ(palette.colors, (std::vector<model::HouseColorIndex>{1, 14, 5}));
    EXPECT_EQ(palette.team_color(2), 5);
    EXPECT_EQ(palette.team_color(20), palette.colors[fnv1a64("team20") % 3]);
    const std::vector<model::HouseColorIndex> taken{1, 14};
    EXPECT_EQ(palette.teamless_color("Boris", taken), 5);
    const std::vector<model::HouseColorIndex> all{1, 14, 5};
    EXPECT_EQ(palette.teamless_color("Boris", all), palette.colors[fnv1a64("Boris") % 3]);

    const auto empty = EnemyTeamPalette::from_rules(SkirmishColorMode{}, cold_schemes(15));
    EXPECT_TRUE(empty.colors.empty());
    EXPECT_EQ(empty.team_color(0), std::nullopt);
    EXPECT_EQ(empty.teamless_color("x", {}), std::nullopt);
    EXPECT_EQ(scheme_entry_by_name(schemes, "  r5 "), 5U);
    EXPECT_EQ(scheme_entry_by_name(schemes, "R55"), std::nullopt);
}

}  // namespace
}  // namespace zarnik::rules::readers::skirmish_colors
