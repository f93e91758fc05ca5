#include "map/files/scenario_catalog.h"

#include <gtest/gtest.h>

#include "map/files/map_load.h"
#include "testsupport/map_writer.h"
#include "testsupport/mix_writer.h"
#include "testsupport/temp_dir.h"

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

namespace fs = std::filesystem;
using Store = assets::store::AssetStore<assets::store::NoRoomInis>;

std::string map_named(std::string_view name, std::string_view extra = {}) {
    return testsupport::map_text(30, 30, {{1, 1, 1}}, std::string("[Basic]\nName=") + std::string(name) + "\n" +
                                                          std::string(extra));
}

std::vector<std::string> names(const std::vector<SkirmishScenarioRecord>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.file_name + "|" + r.display_name);
    return out;
}

TEST(ScenarioCatalogTest, PktLooseAndPackSources) {
    testsupport::TempDir dir("zarnik-catalog");
    const fs::path game = dir / "game";
    dir.write("game/missionsmd.pkt",
              "[MultiMaps]\n1=lake\n2=gone\n[lake]\nDescription=Maps:Lake\nGameMode=standard, siege\nMinPlayers=300\n");
    dir.write("game/lake.map", map_named("Lake file"));
    dir.write("game/extra.pkt", "[MultiMaps]\n1=lake\n[lake]\nDescriptionText=Loose lake\n");
    dir.write("game/lone.vkm", map_named("Lone"));
    dir.write("game/lake.vkm", map_named("Lake vkm"));
    dir.write("game/open.mpr", map_named("Open", "MultiplayerOnly=no\n"));
    dir.write("game/ok.mpr", map_named("Ok"));
    dir.write("down/lake.map", map_named("Downloaded lake"));
    dir.write("down/fresh.map", map_named("Fresh"));
    dir.write("down/lone.vkm", map_named("Shadowed"));
    dir.write("game/pack1.vko", "");
    const auto pack = testsupport::write_mix({testsupport::mix_file("pack1.pkt", "[MultiMaps]\n1=inpack\n[inpack]\n"
                                                                                 "DescriptionText=In pack\nMinPlayers=2\nMaxPlayers=6\n"),
                                              testsupport::mix_file("inpack.map", map_named("Packed"))});
    dir.write("game/pack1.vko", std::string(pack.begin(), pack.end()));
    auto store = Store::from_ini_probe_root(game);
    ASSERT_TRUE(store);
    auto records = skirmish_scenario_records_in(game, *store, nullptr, dir / "down", kClassic);
    ASSERT_TRUE(records) << records.error().display();
    const std::vector<std::string> want = {
        "lake.MAP|Maps:Lake",        // stock PKT, the key stands for the title without a string table
        "lake.MAP|Loose lake",       // loose PKT entries are never merged
        "inpack.MAP|In pack (2-6)",  // map-pack titles carry the player counts
        "lake.vkm|Lake vkm",
        "lone.vkm|Lone",
        "ok.mpr|Ok",
        "fresh.map|Fresh",
        "zarn-ice-lake.map|Ice Lake",
    };
    EXPECT_EQ(names(*records), want);
    EXPECT_EQ((*records)[0].min_players, 2);  // 300 is out of range
    EXPECT_EQ((*records)[0].title_key, "Maps:Lake");
    EXPECT_EQ((*records)[0].game_modes, (std::vector<std::string>{"standard", "siege"}));
    EXPECT_TRUE(std::holds_alternative<scenario_origin::ShippedMap>(records->back().origin));
    for (std::size_t i = 0; i < records->size(); ++i) EXPECT_EQ((*records)[i].catalog_index, i);
}

TEST(ScenarioCatalogTest, EmptyCatalogFallsBackToTheGameFolderListing) {
    testsupport::TempDir dir("zarnik-catalog-empty");
    const fs::path game = dir / "game";
    dir.write("game/one.map", map_named("One"));
    dir.write("game/broken.mmx", "not a map");
    auto store = Store::from_ini_probe_root(game);
    ASSERT_TRUE(store);
    auto records = skirmish_scenario_records_in(game, *store, nullptr, std::nullopt, kClassic);
    ASSERT_TRUE(records);
    auto got = names(*records);
    std::sort(got.begin(), got.end() - 1);
    EXPECT_EQ(got, (std::vector<std::string>{"broken.mmx|broken.mmx", "one.map|One", "zarn-ice-lake.map|Ice Lake"}));

    auto entries = list_available_maps_in(game, &*store, kClassic);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 2u);
    EXPECT_FALSE(list_available_maps_in(dir / "missing", nullptr, kClassic));
}

TEST(ScenarioCatalogTest, TitlesAndRelabelling) {
    SkirmishScenarioRecord r;
    r.origin = scenario_origin::MapPackPkt{"p.vko"};
    r.min_players = 4;
    r.max_players = 4;
    finish_pkt_title(r, "Name");
    EXPECT_EQ(r.display_name, "Name (4)");
    finish_pkt_title(r, std::string(50, 'x'));
    EXPECT_EQ(r.display_name.size(), 43u);
    r.origin = scenario_origin::StockPkt{};
    finish_pkt_title(r, "Name");
    EXPECT_EQ(r.display_name, "Name");
}

}  // namespace
}  // namespace zarnik::map::files
