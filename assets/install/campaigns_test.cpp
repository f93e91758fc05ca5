#include "assets/install/campaigns.h"

#include <gtest/gtest.h>

#include "testsupport/asset_log_capture.h"
#include "testsupport/temp_dir.h"

namespace zarnik::assets::install {
namespace {

namespace fs = std::filesystem;
using testsupport::AssetLogCapture;
using testsupport::TempDir;

ClientIni ini_of(std::string_view text) {
    auto ini = ClientIni::parse(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), "t.ini");
    return ini ? *ini : ClientIni{};
}

struct Client {
    TempDir dir;
    fs::path root = fs::canonical(dir.path());
    auto read(std::string_view settings = "[Settings]\n", std::optional<std::string> theme = std::nullopt) const {
        return campaigns::read(root, ini_of(settings), theme);
    }
};

TEST(CampaignReader, MissionRowsHeadersAndScenarios) {
    Client c;
    c.dir.write("Maps/M1.map", "");
    c.dir.write("INI/Battle.ini",
                "[Battles]\n1=First\n2=Head\n3=Second\n4=Third\n5=Empty\n6=Missing\n7=Bare\n8=Escape\n"
                "[First]\nScenario=maps\\m1.MAP\nCD=+3\nFinalMovie=end\nNoDifficulty=yes\n"
                "[Head]\nDescription=Early Missions\n"
                "[Second]\nScenario=Maps\\Gone.map\nDescription=Two\nCD=-2\n"
                "[Third]\nScenario=bare.map\nGroup=Custom\nEnabled=NO\nCD=2147483648\nBuildOffAlly=1\n"
                "[Bare]\nScenario=bare2.map\nEnabled=\n"
                "[Escape]\nScenario=../x.map\n"
                "[Empty]\n");
    CampaignReader reader(c.root);
    const CampaignGroups groups{{"early missions", "Translated"}};
    ASSERT_EQ(reader.append("ini/battle.ini", "Label", &groups), true);
    const std::vector<ClientCampaign> want = {
        {"First", "Label", "", "First", "Maps/M1.map", "end", 3, true, true, true, false},
        {"Second", "Label", "Translated", "Two", "Maps/Gone.map", "none", -2, true, false, false, false},
        {"Third", "Label", "Custom", "Third", "bare.map", "none", 0, false, false, false, true},
        {"Bare", "Label", "Translated", "Bare", "bare2.map", "none", 0, false, false, false, false},
    };
    EXPECT_EQ(reader.campaigns(), want);
    EXPECT_EQ(reader.append("INI/none.ini", "x", nullptr), false);
}

TEST(CampaignReader, CdValues) {
    const std::pair<std::string_view, std::int32_t> cases[] = {
        {"+3", 3}, {"-2", -2}, {"2x", 0}, {"-", 0}, {"", 0}, {"2147483647", 2147483647},
        {"-2147483648", -2147483648}, {"2147483648", 0}, {" 1", 0}};
    for (const auto& [text, want] : cases) EXPECT_EQ(campaigns::parse_cd(text), want) << text;
}

TEST(CampaignReader, RowLimitAndUnreadableFiles) {
    Client c;
    std::string big = "[Battles]\n";
    for (int i = 0; i < 3000; ++i) big += fmt::format("{}=S{}\n", i, i);
    big += "[S0]\nScenario=a.map\n";
    c.dir.write("INI/a.ini", big);
    c.dir.write("INI/b.ini", big);
    CampaignReader reader(c.root);
    EXPECT_EQ(reader.append("INI/a.ini", "A", nullptr), true);
    EXPECT_EQ(reader.append("INI/b.ini", "B", nullptr).error().display(), "Too many [Battles] rows across the campaign menus");
    EXPECT_EQ(reader.campaigns().size(), 1u);

    const AssetLogCapture log;
    EXPECT_EQ(reader.append("../x.ini", "C", nullptr), true);
    EXPECT_TRUE(log.contains(store::log::Level::Warn,
                             "Skipping the campaign chapter \"../x.ini\": Client path must stay inside the selected "
                             "folder: \"../x.ini\""));
}

TEST(Campaigns, ChapterMenu) {
    Client c;
    c.dir.write("Resources/CampaignStory.ini",
                "[ChapterButtons]\n1=Act One,INI/act1.ini\n2=nocomma\n3=,INI/act2.ini\n"
                "[CampaignGroups]\n1=g1,Early Missions\n2=G1 , Late Missions\n3=g2\n");
    c.dir.write("INI/act1.ini", "[Battles]\n1=M\n[M]\nScenario=m.map\nGroup=G1\n");
    c.dir.write("INI/act2.ini", "[Battles]\n1=N\n[N]\nScenario=n.map\n");
    c.dir.write("INI/Battle.ini", "[Battles]\n1=Z\n[Z]\nScenario=z.map\n");
    const auto result = c.read();
    ASSERT_TRUE(result.has_value()) << result.error().display();
    ASSERT_TRUE(result->has_value());
    ASSERT_EQ((*result)->size(), 2u);
    EXPECT_EQ((**result)[0].menu_label, "Act One");
    EXPECT_EQ((**result)[0].group, "Late Missions");
    EXPECT_EQ((**result)[1].menu_label, "Chapter 3");

    c.dir.write("Resources/CampaignStory.ini", "[ChapterButtons]\n");
    EXPECT_EQ(c.read().value(), std::vector<ClientCampaign>{});
}

TEST(Campaigns, BattleFilesAndNumberedButtons) {
    Client c;
    EXPECT_EQ(c.read().value(), std::nullopt);  // no campaign source at all

    c.dir.write("INI/Battle.ini", "[Battles]\n1=Z\n[Z]\nScenario=z.map\n");
    auto result = c.read();
    ASSERT_TRUE(result.has_value() && result->has_value());
    EXPECT_EQ((**result)[0].menu_label, "Campaign");

    c.dir.write("INI/BattleFS.ini", "[Battles]\n1=F\n[F]\nScenario=f.map\n");
    c.dir.write("INI/extra.ini", "[Battles]\n1=E\n[E]\nScenario=e.map\n");
    c.dir.write("Resources/MainMenu.ini", "[btnNewCampaign]\nText=Main\n[btnNewCampaign4]\nText=Fourth\n");
    c.dir.write("INI/four.ini", "[Battles]\n1=G\n[G]\nScenario=g.map\n");
    const AssetLogCapture log;
    result = c.read(
        "[Settings]\nIgnoreBattleIni=yes\nBattleFSFileName3=extra.ini\nBattleFSFileName1=x.ini\n"
        "BattleFSFileName2=\nBattleFSFileName5=..\\up.ini\nBattleFSFileName4=four.ini\n");
    ASSERT_TRUE(result.has_value()) << result.error().display();
    std::vector<std::pair<std::string, std::string>> got;
    for (const ClientCampaign& m : **result) got.emplace_back(m.section, m.menu_label);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"F", "Main"}, {"E", "Campaign 3"}, {"G", "Fourth"}}));
    EXPECT_TRUE(log.contains(store::log::Level::Warn,
                             "Skipping campaign button 5: Client path must stay inside the selected folder: "
                             "\"..\\\\up.ini\""));

    std::string many = "[Settings]\n";
    for (int i = 2; i < 36; ++i) many += fmt::format("BattleFSFileName{}=f{}.ini\n", i, i);
    EXPECT_EQ(c.read(many).error().display(), "Too many numbered campaign buttons");
}

}  // namespace
}  // namespace zarnik::assets::install
