#include "map/files/map_names.h"

#include <gtest/gtest.h>

#include "testsupport/temp_dir.h"

namespace zarnik::map::files {
namespace {

namespace fs = std::filesystem;

TEST(MapNamesTest, LogicalNames) {
    for (std::string_view ok : {"maps/a.map", "COM10.map", "COM.map", "LPTX.map", "console.map", "co.map",
                                "a\xC2\xA0" "b.map", "dir\\x.map"}) {
        EXPECT_TRUE(is_logical_name(ok)) << ok;
        EXPECT_TRUE(validate_network_map_name(ok));
    }
    const std::string too_long(1025, 'a');
    for (std::string_view bad :
         {std::string_view("/maps/a.map"), std::string_view("maps//a.map"), std::string_view("maps/"),
          std::string_view("./a.map"), std::string_view("a/../b.map"), std::string_view("c:a.map"),
          std::string_view(""), std::string_view(too_long), std::string_view("con.map"),
          std::string_view("Con .map"), std::string_view("LPT1.mpr"), std::string_view("com\xC2\xB2"),
          std::string_view("maps/aux/a.map"), std::string_view("CONOUT$.map"), std::string_view("a\xC2\x85" "b"),
          std::string_view("a\tb"), std::string_view("..\\x.map"), std::string_view("\xFF.map")}) {
        EXPECT_FALSE(is_logical_name(bad)) << bad;
        auto r = validate_network_map_name(bad);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "invalid logical multiplayer map name");
    }
}

TEST(MapNamesTest, ExtensionsAndPortableNames) {
    EXPECT_TRUE(is_loose_map_name("x.VKO"));
    EXPECT_FALSE(is_custom_map_name("x.vko"));
    EXPECT_TRUE(is_custom_map_name("x.Mpr"));
    EXPECT_FALSE(is_loose_map_name("x.mapx"));
    EXPECT_FALSE(is_loose_map_name("x"));
    EXPECT_EQ(portable_map_name("/home/u/maps/x.map"), "x.map");
    EXPECT_EQ(portable_map_name("maps/x.map"), "maps/x.map");
    EXPECT_EQ(portable_map_name("/"), "/");
    EXPECT_EQ(asset_map_candidates("a"), (std::vector<std::string>{"a", "a.mmx", "a.vko", "a.map", "a.mpr", "a.vkm"}));
    EXPECT_EQ(asset_map_candidates("a.ini"), std::vector<std::string>{"a.ini"});
    EXPECT_EQ(asset_map_candidates(".hidden").size(), 6u);
}

TEST(MapNamesTest, SearchOrderAcrossFolders) {
    testsupport::TempDir dir("zarnik-map-names");
    const fs::path mod = dir / "mod", game = dir / "game", down = dir / "down";
    dir.write("mod/a.map", "mod");
    dir.write("game/a.map", "game");
    dir.write("down/a.map", "down");
    dir.write("mod/b.mmx", "mod b");
    dir.write("game/b.map", "game b");
    dir.write("game/lower.map", "x");
    dir.write("down/x.sed", "seed");
    dir.write("mod/y.sed", "seed");
    EXPECT_EQ(local_map_path_in(&mod, game, &down, "a.map"), mod / "a.map");
    EXPECT_EQ(local_map_path_in(&mod, game, &down, "b"), mod / "b.mmx");
    EXPECT_EQ(local_map_path_in(nullptr, game, &down, "b"), game / "b.map");
    EXPECT_EQ(local_map_path_in(nullptr, game, nullptr, "LOWER.MAP"), game / "lower.map");
    EXPECT_EQ(local_map_path_in(&mod, game, &down, "x.sed"), down / "x.sed");
    auto seed = local_map_path_in(&mod, game, &down, "y.sed");
    ASSERT_FALSE(seed);
    EXPECT_EQ(seed.error(), "Map 'y.sed' not found (checked the retail root and .mmx/.vko/.map/.mpr/.vkm variants)");
    EXPECT_EQ(local_map_path_in(nullptr, game, nullptr, (game / "a.map").string()), game / "a.map");
    EXPECT_EQ(game_folder_file_in(game, &mod, "a.map"), mod / "a.map");
    EXPECT_EQ(game_folder_file_in(game, &mod, "none.map"), game / "none.map");
}

TEST(MapNamesTest, ProcessFolders) {
    set_mod_dir(fs::path("/tmp/mod-one"));
    const fs::path* first = mod_dir();
    ASSERT_NE(first, nullptr);
    set_mod_dir(fs::path("/tmp/mod-two"));
    EXPECT_EQ(*first, "/tmp/mod-one");  // still valid after replacement
    EXPECT_EQ(game_folders("/g"), (std::vector<fs::path>{"/g", "/tmp/mod-two"}));
    set_mod_dir(std::nullopt);
    EXPECT_EQ(mod_dir(), nullptr);
    EXPECT_EQ(game_folders("/g").size(), 1u);

    const bool was_set = downloaded_maps_dir() != nullptr;
    set_downloaded_maps_dir("/tmp/down-one");
    set_downloaded_maps_dir("/tmp/down-two");
    if (!was_set) {
        EXPECT_EQ(*downloaded_maps_dir(), "/tmp/down-one");
    }
    EXPECT_EQ(random_map_dir("/fallback"), *downloaded_maps_dir());
}

}  // namespace
}  // namespace zarnik::map::files
