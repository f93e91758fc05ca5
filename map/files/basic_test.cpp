#include "map/files/basic.h"

#include <gtest/gtest.h>

#include "testsupport/csf_writer.h"
#include "testsupport/map_writer.h"

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(BasicSectionTest, OptionalValuesStayUnset) {
    const std::string long_name(70, 'n');
    auto b = parse_basic_section(rules::ini::IniFile::from_str(
        "[Basic]\nName=" + long_name + "\nCarryOverMoney=2.5\nHomeCell=abc\nAmberiteGrowthEnabled=yes\n"
        "IceGrowthEnabled=maybe\nNewINIFormat=$10\nNextScenario= next.map \nTheme=  Jazz \nAuthor=Caf\xc3\xa9\n", kClassic));
    EXPECT_EQ(b.name, std::string(63, 'n'));
    EXPECT_EQ(b.carry_over_money, 1.0);
    EXPECT_EQ(b.home_cell, 0);
    EXPECT_EQ(b.alt_home_cell, std::nullopt);
    EXPECT_EQ(b.amberite_growth_enabled, true);
    EXPECT_EQ(b.ice_growth_enabled, std::nullopt);
    EXPECT_EQ(b.new_ini_format, 16);
    EXPECT_EQ(b.next_scenario, "next.map");
    EXPECT_EQ(b.theme, "Jazz");
    EXPECT_EQ(b.author, "Caf\xc3\xa9");
    EXPECT_EQ(parse_basic_section(rules::ini::IniFile::from_str("[Basic]\nCarryOverMoney=-0.5\n", kClassic)).carry_over_money, -0.5);
    EXPECT_EQ(parse_basic_section(rules::ini::IniFile::from_str("[Map]\nA=1\n", kClassic)), BasicSection{});

    BasicSection next;
    BasicSection retained;
    retained.next_scenario = "a";
    retained.alt_next_scenario = "b";
    retained.name = "c";
    next.alt_next_scenario = "own";
    next.resolve_retained_destinations(retained);
    EXPECT_EQ(next.next_scenario, "a");
    EXPECT_EQ(next.alt_next_scenario, "own");
    EXPECT_EQ(next.name, std::nullopt);
}

TEST(BasicSectionTest, SpecialFlagsAndCampaignDefaults) {
    auto flags = parse_special_flags_section(rules::ini::IniFile::from_str("[SpecialFlags]\nInert=yes\nFogOfWar=no\n", kClassic));
    EXPECT_EQ(flags.inert, true);
    EXPECT_EQ(flags.fog_of_war, false);
    SpecialFlagsSection empty;
    EXPECT_FALSE(empty.resolve_campaign_defaults(std::nullopt));
    EXPECT_EQ(empty.amberite_spreads, true);
    EXPECT_EQ(empty.destroyable_bridges, true);
    EXPECT_EQ(empty.inert, false);
    EXPECT_EQ(empty.amberite_grows, false);
    EXPECT_EQ(empty.harvester_immune, false);
    EXPECT_EQ(empty.mcv_deploy, std::nullopt);
    EXPECT_EQ(empty.initial_veteran, std::nullopt);
    EXPECT_EQ(empty.fog_of_war, std::nullopt);
    SpecialFlagsSection retained;
    retained.harvester_immune = true;
    retained.amberite_spreads = false;
    SpecialFlagsSection later;
    later.inert = true;
    EXPECT_TRUE(later.resolve_campaign_defaults(retained));
    EXPECT_EQ(later.amberite_spreads, false);
    EXPECT_EQ(later.inert, true);
    EXPECT_EQ(later.harvester_immune, true);
}

TEST(BasicSectionTest, RankingDefaultsAndTimes) {
    EXPECT_EQ(parse_ranking_section(rules::ini::IniFile::from_str("[Map]\nA=1\n", kClassic)), RankingSection{});
    auto r = parse_ranking_section(
        rules::ini::IniFile::from_str("[Ranking]\nParTimeEasy=0:02:00\nUnderParTitle=GUI:Custom\nOverParMessage=x\n", kClassic));
    EXPECT_EQ(r.par_time_easy_ticks, 7200);
    EXPECT_EQ(r.par_time_medium_ticks, 3600);
    EXPECT_EQ(r.under_par_title, "GUI:Custom");
    EXPECT_EQ(r.over_par_message, "x");
    EXPECT_EQ(r.over_par_title, "GUI:NoOverParTitle");
}

TEST(BriefingTextTest, ParagraphsLabelsAndSections) {
    EXPECT_EQ(briefing_text(bytes("[Basic]\nBriefing=one@two@@three\n")), "one\ntwo\n\nthree");
    EXPECT_EQ(briefing_text(bytes("[Other]\nBriefing=x\n[basic] \r\nName=a\nBriefing=  hello   world ; note\n")),
              "hello world");
    EXPECT_EQ(briefing_text(bytes("[Basic]\nBrief=only the other key\n")), std::nullopt);
    EXPECT_EQ(briefing_text(bytes("[Basic]\nBriefing=Brief:Intro\n")), std::nullopt);
    EXPECT_EQ(briefing_text(bytes("[Basic\nBriefing=x\n")), std::nullopt);
    EXPECT_EQ(briefing_text(bytes("[Basic]\nBriefing=Caf\xc3\xa9 ok\n")), "Caf\xc3\xa9 ok");
    const std::string long_text(2100, 'a');
    EXPECT_EQ(briefing_text(bytes("[Basic]\nBriefing=" + long_text + "\n"))->size(), 2000u);

    auto csf_bytes = testsupport::write_csf({testsupport::csf_label("Brief:Intro", "Go north.@Hold the bridge.")});
    auto csf = assets::formats::CsfFile::from_bytes(csf_bytes);
    ASSERT_TRUE(csf);
    EXPECT_EQ(briefing_text_with_csf(bytes("[Basic]\nBriefing=Brief:Intro\n"), &*csf),
              "Go north.\nHold the bridge.");
    EXPECT_EQ(briefing_text_with_csf(bytes("[Basic]\nBriefing=Brief:Other\n"), &*csf), std::nullopt);
}

}  // namespace
}  // namespace zarnik::map::files
