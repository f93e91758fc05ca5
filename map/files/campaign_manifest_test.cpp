#include "map/files/campaign_manifest.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "testsupport/temp_dir.h"
#include "util/codecs/sha256.h"

namespace zarnik::map::files {
namespace {

namespace fs = std::filesystem;

std::expected<CampaignManifest, ManifestError> parse(std::string_view text) {
    return CampaignManifest::parse("series/campaign.ini", text, "d");
}

// The problem of a manifest made of a stage header and `body`.
std::string problem(std::string_view body) {
    auto m = parse(std::string("[Stage a]\nMap=a.map\n[Stage b]\nMap=b.map\n") + std::string(body));
    return m ? std::string("ok") : m.error().problem;
}

TEST(CampaignManifestTest, ExampleManifest) {
    auto m = parse("[Campaign]\nTitle=Two Rivers\nTitle.de=Zwei Fl\xC3\xBCsse\n[Stage Opening]\nMap=maps/opening.map ; first\n"
                   "MinPlayers=2\nMaxPlayers=4\n[Roles Opening]\nNorth=Player1\n[Routes Opening]\nWin=Finale\n"
                   "[Stage Finale]\nMap=maps/finale.map\n");
    ASSERT_TRUE(m) << m.error().display();
    EXPECT_EQ(m->series_name, "series");
    EXPECT_EQ(m->title("DE"), "Zwei Fl\xC3\xBCsse");
    EXPECT_EQ(m->title("fr"), "Two Rivers");
    ASSERT_EQ(m->stages.size(), 2u);
    const CampaignStage& s = m->stages[0];
    EXPECT_EQ(s.map, "maps/opening.map");
    EXPECT_EQ(s.min_players, 2);
    EXPECT_EQ(s.routes.at("win"), 1u);
    EXPECT_EQ(s.roles, (std::vector<CampaignRole>{{"North", "Player1"}}));
    EXPECT_EQ(s.rule_policy.flags, kStageInitialRules);
    EXPECT_EQ(m->stage("OPENING"), &m->stages[0]);
    EXPECT_EQ(m->stage_index("finale"), 1u);
    EXPECT_EQ(m->stages[1].title("en"), "Finale");
}

TEST(CampaignManifestTest, DisplayAndReadLimits) {
    auto m = parse("[Stage Opening]\nMap=a.map\n\nMinPlayers=0\n");
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().display(),
              "series/campaign.ini:4 [Stage Opening] MinPlayers: invalid player count. Enter a whole number between 1 and 128");

    testsupport::TempDir dir("zarnik-manifest");
    std::string text = "\xEF\xBB\xBF[Stage a]\nMap=a.map\n";
    text += std::string(65536 - text.size(), '\n');
    const auto exact = dir.write("exact/campaign.ini", text);
    std::FILE* f = std::fopen(exact.c_str(), "rb");
    auto ok = CampaignManifest::read(exact, f);
    std::fclose(f);
    ASSERT_TRUE(ok) << ok.error().display();
    EXPECT_EQ(ok->digest, util::codecs::sha256_hex(text));  // the byte-order mark included
    EXPECT_EQ(ok->series_name, "exact");
    const auto over = dir.write("over/campaign.ini", text + "x");
    f = std::fopen(over.c_str(), "rb");
    auto big = CampaignManifest::read(over, f);
    std::fclose(f);
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().problem, "manifest exceeds 64 KiB");
    EXPECT_EQ(big.error().line, 1u + std::count(text.begin(), text.end(), '\n'));
    const auto bad = dir.write("bad/campaign.ini", "[Stage a]\nMap=\xFF\n");
    f = std::fopen(bad.c_str(), "rb");
    auto utf = CampaignManifest::read(bad, f);
    std::fclose(f);
    EXPECT_EQ(utf.error().problem, "invalid UTF-8");
    EXPECT_EQ(utf.error().line, 2u);
}

TEST(CampaignManifestTest, GrammarAndStageErrors) {
    const std::pair<std::string, std::string> cases[] = {
        {"[stage A]\nMap=x.map\n", "duplicate section"},
        {"[Stage]\n", "invalid section header"},
        {"[Stage c d]\n", "invalid section header"},
        {"[Campaign x]\n", "invalid section header"},
        {"[Stage c.d]\n", "invalid section header"},
        {"[Stage c\n", "invalid section header"},
        {"[Stages c]\n", "invalid section header"},
        {"[Stage c]\nMap=c.map\nMinPlayers=129\n", "invalid player count"},
        {"[Stage c]\nMap=c.map\nMinPlayers=+\n", "invalid player count"},
        {"[Stage c]\nMap=c.map\nMinPlayers=1 2\n", "invalid player count"},
        {"[Stage c]\nMap=c.map\nMinPlayers=+8\nMaxPlayers=008\n", "ok"},
        {"[Stage c]\nMap=c.map\nMinPlayers=4\nMaxPlayers=2\n", "MinPlayers exceeds MaxPlayers"},
        {"[Stage c]\nMap=../x.map\n", "unsafe map path"},
        {"[Stage c]\nMap=/x.map\n", "unsafe map path"},
        {"[Stage c]\nMap=a\\b.map\n", "unsafe map path"},
        {"[Stage c]\nMap=a/b./c.map\n", "unsafe map path"},
        {"[Stage c]\nMap=a/ b.map\n", "unsafe map path"},
        {"[Stage c]\nMap=a/b c.map\n", "ok"},
        {"[Stage c]\nMap=c.map\nMapSha256=" + std::string(64, 'A') + "\n", "ok"},
        {"[Stage c]\nMap=c.map\nMapSha256=abc\n", "invalid SHA-256"},
        {"[Stage c]\nMap=c.map\nmap=d.map\n", "duplicate key"},
        {"[Stage c]\nMap=c.map\nColour=red\n", "unknown stage key"},
        {"[Stage c]\nTitle=C\n", "stage has no map"},
        {"[Campaign]\nName=\n", "empty title"},
        {"[Campaign]\nName=x\n", "invalid title locale or key"},
        {"[Campaign]\nTitle.zh_CN=x\n", "invalid title locale or key"},
        {"[Campaign]\nTitle.zh-=x\n", "invalid title locale or key"},
        {"[Campaign]\nnoequals\n", "entry has no equals sign"},
        {"[Campaign]\n=x\n", "empty key"},
        {"[Roles zz]\nA=B\n", "section names an undeclared stage"},
    };
    for (const auto& [body, want] : cases) EXPECT_EQ(problem(body), want) << body;
    EXPECT_EQ(parse("Map=x\n").error().problem, "entry outside a section");
    auto only_campaign = parse("[Campaign]\nTitle=x\n");
    EXPECT_EQ(only_campaign.error().problem, "no stages declared");
    EXPECT_EQ(only_campaign.error().line, 1u);
}

TEST(CampaignManifestTest, StageSettings) {
    const std::pair<std::string, std::string> cases[] = {
        {"[Roles a]\nNorth=Player,1\n", "invalid role or House name"},
        {"[Roles a]\nNo.rth=Player1\n", "invalid role or House name"},
        {"[Roles a]\nNorth=Player 1.x\n", "ok"},
        {"[Roles a]\nNorth=Player1\n[Grants a]\nNorth.player1=FullControl\n", "grant does not name a distinct target House"},
        {"[Grants a]\nNorth=FullControl\n[Roles a]\nNorth=Player1\n", "invalid grant key"},
        {"[Roles a]\nNorth=Player1\n[Grants a]\nSouth.Player2=FullControl\n", "grant names an undeclared role"},
        {"[Roles a]\nNorth=Player1\n[Grants a]\nNorth.Player2=Full\n", "invalid grant scope"},
        {"[Routes a]\nRetry=A\nWin=b\nNext-1=b\n", "ok"},
        {"[Routes a]\nRetry=b\n", "Retry must restart the current stage"},
        {"[Routes a]\nWin=missing\n", "route targets an undeclared stage"},
        {"[Routes a]\nWin.1=b\n", "invalid branch name"},
        {"[CarryOver a]\nHouse.Player1=credits, DIFFICULTY\n", "ok"},
        {"[CarryOver a]\nHouse.Player1=Credits,\n", "invalid House carry field"},
        {"[CarryOver a]\nHouse.Player1=Credits,credits\n", "duplicate House carry field"},
        {"[CarryOver a]\nHouse.=Credits\n", "invalid House name"},
        {"[CarryOver a]\nMoney=Yes\n", "unknown carry setting"},
        {"[CarryOver a]\nGlobals=maybe\n", "invalid carry setting"},
        {"[Rules a]\nUses_AI_Economy=Yes\n", "invalid rule override"},
    };
    for (const auto& [body, want] : cases) EXPECT_EQ(problem(body), want) << body;

    std::string roles = "[Roles a]\n";
    for (int i = 0; i < 129; ++i) roles += "R" + std::to_string(i) + "=H\n";
    EXPECT_EQ(problem(roles), "too many roles");

    auto m = parse("[Grants a]\nnorth.Player2=unitsonly\nNorth.A.B=UnitsOnly\n[Stage a]\nMap=a.map\nMapSha256=" +
                   std::string(64, 'a') + "\n[Roles a]\nNorth=Player1\n[CarryOver a]\nHouse.Player9=Credits\nGlobals=yes\n"
                   "[Rules a]\nUsesAIEconomy=TRUE\nCrates=skip\n");
    ASSERT_TRUE(m) << m.error().display();
    const CampaignStage& s = m->stages[0];
    EXPECT_EQ(s.grants[0], (CampaignGrant{"North", "Player2", ManifestControlScope::UnitsOnly}));
    EXPECT_EQ(s.grants[1].house, "A.B");
    EXPECT_TRUE(s.carry_over.globals);
    EXPECT_TRUE(s.rule_policy.flag(22));
    EXPECT_TRUE(s.rule_policy.flag(3));
    const std::vector<std::string> houses = {"PLAYER1", "player2", "a.b"};
    auto missing = s.validate_house_names(houses);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().problem, "House \"Player9\" is missing from map \"a.map\"");
    EXPECT_EQ(missing.error().key, "House.Player9");
    EXPECT_TRUE(s.verify_map_digest(std::string(64, 'A')));
    EXPECT_EQ(s.verify_map_digest(std::string(64, 'b')).error().key, "MapSha256");

    EXPECT_EQ(read_rule("CountsPlayerControlAsHuman", {}, "Yes").error(),
              "Use No. Assign human-controlled Houses in [Roles <stage>]");
    EXPECT_EQ(read_rule("Bootstrap", {}, "Skirmish").error(), "Use Campaign for an authored [Houses] roster");
}

TEST(CampaignManifestTest, TitlesAndOrder) {
    auto m = parse("[Campaign]\nTitle.zh=ZH\nTitle.zh-CN=CN\n[Stage b]\nMap=b.map\nTitle=Beta\n[Stage a]\nMap=a.map\n"
                   "Title=alpha\n[Stage c]\nMap=c.map\nTitle=alpha\n");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title("ZH-TW"), "ZH");
    EXPECT_EQ(m->title("zh-cn"), "CN");
    EXPECT_EQ(m->title("pt-BR"), "series");
    auto order = m->stages_by_title("en");
    EXPECT_EQ(order[0]->id, "a");
    EXPECT_EQ(order[1]->id, "c");
    EXPECT_EQ(order[2]->id, "b");
}

}  // namespace
}  // namespace zarnik::map::files
