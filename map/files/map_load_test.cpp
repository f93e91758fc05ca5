#include "map/files/map_load.h"

#include <gtest/gtest.h>

#include "assets/install/client_install.h"
#include "map/files/map_names.h"
#include "map/files/test_log.h"
#include "testsupport/map_writer.h"
#include "testsupport/mix_writer.h"
#include "testsupport/temp_dir.h"
#include "util/codecs/sha256.h"

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

namespace fs = std::filesystem;

std::string good_map(std::string_view name) {
    return testsupport::map_text(40, 40, {{1, 1, 1}}, std::string("[Basic]\nName=") + std::string(name) + "\n");
}

TEST(BundledMapTest, IsOurOwnSnowMapAndLoads) {
    auto bytes = bundled_map_bytes("ZARN-ICE-LAKE.MAP");
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(bundled_map_bytes("zarn-ice-lake"));
    EXPECT_EQ(bytes->back(), '\n');
    EXPECT_EQ((*bytes)[0], ';');
    auto map = MapFile::from_bytes(*bytes, kClassic);
    ASSERT_TRUE(map) << map.error().display();
    EXPECT_EQ(map->header.theater, "SNOW");
    EXPECT_EQ(map->header.width, 64);
    EXPECT_EQ(map->header.height, 64);
    EXPECT_EQ(map->basic.name, "Ice Lake");
    EXPECT_EQ(map->basic.ice_growth_enabled, true);
    EXPECT_EQ(map->terrain_objects.size(), 316u);
    EXPECT_EQ(map->waypoints.at(0), (Waypoint{0, 41, 81}));
    EXPECT_EQ(map->waypoints.at(1), (Waypoint{1, 85, 45}));
    ASSERT_TRUE(map->preview.decoded);
    EXPECT_EQ(map->preview.decoded->width, 240u);
    EXPECT_EQ(map->preview.decoded->height, 112u);
    EXPECT_GT(map->iso_map_pack.cells.size(), 4000u);
    EXPECT_TRUE(map->overlays.empty());
    EXPECT_EQ(skirmish_player_capacity(map->ini), 2u);
    EXPECT_TRUE(briefing_text(*bytes).has_value());
}

TEST(MapLoadTest, BoundedReads) {
    testsupport::TempDir dir("zarnik-map-load");
    const auto path = dir.write("a.map", "0123456789");
    auto exact = read_loose_map_input_bounded(path, 10);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->bytes.size(), 10u);
    const auto& loose = std::get<map_source::Loose>(exact->source);
    EXPECT_EQ(loose.payload_len, 10u);
    EXPECT_EQ(loose.source_sha256, util::codecs::sha256_hex(std::string_view("0123456789")));
    auto over = read_loose_map_input_bounded(path, 9);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().display(), "map exceeds transfer size limit");
    EXPECT_FALSE(read_loose_map_input_bounded(dir / "missing.map", std::nullopt));
}

TEST(MapLoadTest, LookupSequence) {
    testsupport::TempDir dir("zarnik-map-lookup");
    const fs::path game = dir / "game";
    dir.write("game/broken.map", "[Basic]\nName=no map\n");
    dir.write("game/loose.map", good_map("Loose"));
    dir.write("store/readme.txt", "x");
    auto store = assets::store::AssetStore<assets::store::NoRoomInis>::from_ini_probe_root(dir / "store");
    ASSERT_TRUE(store);
    auto mix = assets::archive::MixArchive::from_bytes(testsupport::write_mix(
        {testsupport::mix_file("broken.map", good_map("Archive")), testsupport::mix_file("packed.map", good_map("Packed"))}));
    ASSERT_TRUE(mix);
    store->append_registered_archive({"maps01.mix", std::move(*mix)});

    auto loose = load_map_by_name_or_path_with_assets(game, "loose", &*store, kClassic);
    ASSERT_TRUE(loose) << loose.error().display();
    EXPECT_EQ(loose->map.basic.name, "Loose");
    EXPECT_TRUE(std::holds_alternative<map_source::Loose>(loose->source));

    // A broken loose file gives way to the archive's map.
    auto archived = load_map_by_name_or_path_with_assets(game, "broken.map", &*store, kClassic);
    ASSERT_TRUE(archived) << archived.error().display();
    EXPECT_EQ(archived->map.basic.name, "Archive");
    const auto& m = std::get<map_source::Mix>(archived->source);
    EXPECT_EQ(m.logical_name, "broken.map");
    EXPECT_EQ(m.source_archive, "maps01.mix");
    // Without the archive the loose file's own error is reported.
    auto alone = load_map_by_name_or_path_with_assets(game, "broken.map", nullptr, kClassic);
    ASSERT_FALSE(alone);
    EXPECT_EQ(alone.error().display(), "Missing [Map] section in map");

    auto bundled = load_map_by_name_or_path_with_assets(game, "zarn-ice-lake", &*store, kClassic);
    ASSERT_TRUE(bundled) << bundled.error().display();
    const auto& b = std::get<map_source::Bundled>(bundled->source);
    EXPECT_EQ(b.logical_name, "zarn-ice-lake.map");
    EXPECT_EQ(b.payload_len, bundled_map_bytes(kBundledMapName)->size());

    auto missing = map_source_identity(game, "nothing.map", &*store);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(),
              "Map 'nothing.map' not found (checked the retail root and .mmx/.vko/.map/.mpr/.vkm variants)");
    auto ini = load_map_ini_by_name_or_path_with_assets(game, "packed", &*store, kClassic);
    ASSERT_TRUE(ini);
    EXPECT_NE(ini->ini.section("Map"), nullptr);
}

TEST(MapLoadTest, SavedMapIsCheckedWhenReread) {
    testsupport::TempDir dir("zarnik-map-reread");
    const fs::path game = dir / "game";
    const fs::path path = dir.write("game/saved.map", good_map("Saved"));
    auto first = map_source_identity(game, "saved.map", nullptr);
    ASSERT_TRUE(first);
    auto again = reread_saved_map_ini(*first, game, std::nullopt, nullptr, kClassic);
    ASSERT_TRUE(again) << again.error().display();
    ASSERT_TRUE(*again);
    dir.write("game/saved.map", good_map("Changed"));
    auto changed = reread_saved_map_ini(*first, game, std::nullopt, nullptr, kClassic);
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error().display(),
              "the map file " + path.string() + " is not the one the game was saved on");
    auto generated = reread_saved_map_ini(map_source::Generated{"x.sed", std::nullopt}, game, std::nullopt, nullptr, kClassic);
    ASSERT_TRUE(generated);
    EXPECT_FALSE(*generated);
    auto bundled = map_source_identity(game, "zarn-ice-lake.map", nullptr);
    EXPECT_TRUE(*reread_saved_map_ini(*bundled, game, std::nullopt, nullptr, kClassic));
}

// A store over a mod folder whose community client lists two loose campaigns,
// one of them with its map file gone.
struct CampaignFixture {
    testsupport::TempDir dir{"zarnik-map-campaign"};
    fs::path mod = dir / "mod";
    fs::path map_path = dir.write("mod/Maps/Camp/m1.map", good_map("Campaign"));
    std::optional<assets::store::AssetStore<assets::store::NoRoomInis>> store;

    CampaignFixture() {
        dir.write("mod/readme.txt", "x");
        auto base = assets::store::AssetStore<assets::store::NoRoomInis>::from_ini_probe_root(dir / "mod");
        auto client = std::make_shared<assets::install::ClientInstall>();
        assets::install::ClientCampaign m1, gone;
        m1.map = "Maps/Camp/m1.map";
        m1.client_file = true;
        gone.map = "Maps/Camp/gone.map";
        gone.client_file = true;
        client->campaigns = std::vector{m1, gone};
        assets::install::ResourceConfig config;
        config.mod_folder = *util::packaging::mod_package::ModFolder::open(mod);
        config.client_install = client;
        store.emplace(assets::store::AssetStore<assets::store::NoRoomInis>::with_mod_sources(std::move(*base), config));
    }
};

TEST(MapLoadTest, CampaignMapsOfTheClientComeFirst) {
    CampaignFixture f;
    for (const std::string& name : {std::string("maps\\camp\\M1.MAP"), (f.mod / "Maps/Camp/m1.map").string()}) {
        auto loaded = load_map_by_name_or_path_with_assets(f.dir / "game", name, &*f.store, kClassic);
        ASSERT_TRUE(loaded) << name << ": " << loaded.error().display();
        EXPECT_EQ(loaded->map.basic.name, "Campaign");
        EXPECT_EQ(std::get<map_source::Loose>(loaded->source).path, f.map_path);
    }
    // A campaign whose map is gone ends the lookup with the client's error.
    auto gone = load_map_by_name_or_path_with_assets(f.dir / "game", "Maps/Camp/gone.map", &*f.store, kClassic);
    ASSERT_FALSE(gone);
    EXPECT_TRUE(gone.error().display().starts_with("Launcher mission map")) << gone.error().display();
    // The bound applies to the campaign file as to any loose file.
    auto bounded = load_map_ini_bounded(f.dir / "game", "Maps/Camp/m1.map", &*f.store, 10, kClassic);
    ASSERT_FALSE(bounded);
    EXPECT_EQ(bounded.error().display(), "map exceeds transfer size limit");
}

TEST(MapLoadTest, RestoredCampaignLookup) {
    CampaignFixture f;
    using Lookup = LoadedMapSource::RestoredLookup;
    const auto saved_at = [&](const fs::path& path) {
        auto input = read_loose_map_input_bounded(path, std::nullopt);
        return input->source;
    };
    // The saved path is the campaign's map: its name, without reading the file.
    LoadedMapSource same = map_source::Loose{f.map_path, 1, "not read", nullptr};
    EXPECT_EQ(same.restored_campaign_lookup(std::nullopt, std::nullopt, &*f.store, "Maps/Camp/m1.map"),
              (Lookup{"Maps/Camp/m1.map", std::nullopt}));
    // Saved elsewhere: the campaign's name only while its current file is the saved one.
    const fs::path copy = f.dir.write("elsewhere/m1.map", good_map("Campaign"));
    const LoadedMapSource moved = saved_at(copy);
    EXPECT_EQ(moved.restored_campaign_lookup(std::nullopt, std::nullopt, &*f.store, "Maps/Camp/m1.map"),
              (Lookup{"Maps/Camp/m1.map", std::nullopt}));
    f.dir.write("elsewhere/m1.map", good_map("Campaign, edited"));
    const LoadedMapSource edited = saved_at(copy);
    EXPECT_EQ(edited.restored_campaign_lookup(std::nullopt, std::nullopt, &*f.store, "Maps/Camp/m1.map"), std::nullopt);
    // Under a known root the loose lookup stands.
    EXPECT_EQ(edited.restored_campaign_lookup(std::nullopt, f.dir / "elsewhere", &*f.store, "Maps/Camp/m1.map"),
              edited.restored_loose_lookup(std::nullopt, f.dir / "elsewhere"));
    // No such campaign, no store, or not a loose source: the loose lookup.
    EXPECT_EQ(edited.restored_campaign_lookup(std::nullopt, std::nullopt, &*f.store, "other.map"),
              edited.restored_loose_lookup(std::nullopt, std::nullopt));
    EXPECT_EQ(edited.restored_campaign_lookup(std::nullopt, std::nullopt, nullptr, "Maps/Camp/m1.map"),
              edited.restored_loose_lookup(std::nullopt, std::nullopt));
    const LoadedMapSource bundled = map_source::Bundled{"zarn-ice-lake.map", 1, "x"};
    EXPECT_EQ(bundled.restored_campaign_lookup(std::nullopt, std::nullopt, &*f.store, "Maps/Camp/m1.map"), Lookup{});
}

TEST(MapLoadTest, MmxListLoadsTheFirstGoodFile) {
    testsupport::TempDir dir("zarnik-map-mmx");
    dir.write("bad.mmx", "[Map]\nSize=0,0,4,4\n");
    dir.write("good.mmx", good_map("Good"));
    MapLogCapture log;
    const std::vector<std::string> names = {"none.mmx", "bad.mmx", "good.mmx"};
    auto map = try_load_mmx(dir.path(), names, kClassic);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->map.basic.name, "Good");
    const auto warnings = log.at(map_log::Level::Warn);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& w) { return w.starts_with("Failed to load"); }),
              1);
    EXPECT_TRUE(log.has(map_log::Level::Warn, "Failed to load bad.mmx: No [IsoMapPack5] data in map"));
    EXPECT_TRUE(log.has(map_log::Level::Info, "Loaded map from good.mmx"));
    MapLogCapture quiet;
    const std::vector<std::string> none = {"a.mmx"};
    auto failed = try_load_mmx(dir.path(), none, kClassic);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(), "No .mmx map files found in " + dir.path().string());
    EXPECT_TRUE(quiet.lines.empty());
}

}  // namespace
}  // namespace zarnik::map::files

namespace zarnik::map::files {
namespace {

// Includes are expanded only for the Ozzar dialect; the classic loader uses a
// map exactly as written, whatever expander the rule-set pipeline installed.
TEST(MapLoadTest, ExpansionFollowsTheDialect) {
    int calls = 0;
    set_map_ini_expander([&](const assets::store::AssetStoreBase*, rules::ini::IniFile ini, std::string_view label,
                             bool network) -> std::expected<rules::ini::IniFile, std::string> {
        ++calls;
        EXPECT_EQ(label, "x.map");
        EXPECT_TRUE(network);
        if (ini.section("Refuse") != nullptr) return std::unexpected(std::string("include loop in x.map"));
        ini.merge(rules::ini::IniFile::from_str("[Added]\nA=1\n", rules::ini::IniDialect::Ozzar));
        return ini;
    });
    const auto text = [](rules::ini::IniDialect d, std::string_view s) { return rules::ini::IniFile::from_str(s, d); };
    using rules::ini::IniDialect;
    auto classic = expand_map_ini_with_options(text(IniDialect::Classic, "[Map]\nA=1\n"), "x.map", nullptr, true,
                                               IniDialect::Classic);
    ASSERT_TRUE(classic);
    EXPECT_EQ(classic->section("Added"), nullptr);
    EXPECT_EQ(calls, 0);
    auto ozzar = expand_map_ini_with_options(text(IniDialect::Ozzar, "[Map]\nA=1\n"), "x.map", nullptr, true,
                                             IniDialect::Ozzar);
    ASSERT_TRUE(ozzar);
    EXPECT_NE(ozzar->section("Added"), nullptr);
    auto refused = expand_map_ini_with_options(text(IniDialect::Ozzar, "[Refuse]\nA=1\n"), "x.map", nullptr, true,
                                               IniDialect::Ozzar);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(), "include loop in x.map");
    EXPECT_EQ(calls, 2);
    set_map_ini_expander(nullptr);
}

}  // namespace
}  // namespace zarnik::map::files
