#include "map/files/kept_maps.h"

#include <gtest/gtest.h>

#include "map/files/scenario_catalog.h"
#include "testsupport/temp_dir.h"
#include "util/codecs/sha256.h"

namespace zarnik::map::files {
namespace {

namespace fs = std::filesystem;

TEST(KeptMapsTest, FileNames) {
    EXPECT_EQ(kept_map_file_name("maps/Dune Sea.map"), "Dune Sea.map");
    EXPECT_EQ(kept_map_file_name("plain"), "plain.map");
    EXPECT_EQ(kept_map_file_name("x/.hidden").error(), "received map has no file name");
    EXPECT_EQ(kept_map_file_name("a:b.map").error(), "invalid logical multiplayer map name");
    EXPECT_EQ(kept_map_file_name("dots..map").error(), "received map has no file name");
    EXPECT_EQ(kept_map_file_name("star*.map").error(), "received map has no file name");
    EXPECT_EQ(kept_map_names("Dune Sea.map", "0123abcdef"), (std::pair<std::string, std::string>{"Dune Sea.map", "Dune Sea-0123abcd.map"}));
    EXPECT_EQ(kept_map_names("Dune Sea.MAP", "0123abcdef").second, "Dune Sea.MAP-0123abcd.map");
}

TEST(KeptMapsTest, ScanFindsNamesAndCopies) {
    testsupport::TempDir dir("zarnik-kept");
    const fs::path a = dir / "a", b = dir / "b";
    dir.write("a/dune sea.mmx", "x");
    dir.write("a/kept.map", "kept bytes");
    dir.write("b/KEPT.map", "other copy");
    dir.write("b/other.vkm", "kept bytes");
    const std::vector<fs::path> folders = {a, b};
    auto kept = KeptMapFiles::scan(folders);
    EXPECT_TRUE(kept.contains_name("DUNE SEA"));
    EXPECT_TRUE(kept.contains_name("DUNE SEA.MMX"));
    EXPECT_FALSE(kept.contains_name("nothing"));
    ASSERT_EQ(kept.copies.at(10).size(), 2u);  // kept.map and other.vkm; KEPT.map was already taken
    const std::string digest = util::codecs::sha256_hex(std::string_view("kept bytes"));
    auto found = kept.existing(10, digest);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->second, "kept.map");
    EXPECT_FALSE(kept.existing(11, digest));

    EXPECT_EQ(write_kept_map(dir / "c" / "d", "new.map", std::vector<std::uint8_t>{1, 2}), true);
    EXPECT_EQ(write_kept_map(dir / "c" / "d", "new.map", std::vector<std::uint8_t>{3}), false);
    EXPECT_EQ(testsupport::read_file(dir / "c" / "d" / "new.map"), std::string("\x01\x02", 2));
}

TEST(KeptMapsTest, DesktopMapInstallsOnce) {
    testsupport::TempDir dir("zarnik-desktop");
    const fs::path source = dir / "Maps", down = dir / "down";
    dir.write(std::string("Maps/") + std::string(kDesktopMapName), "desktop map");
    ASSERT_TRUE(installed::install_desktop_map_from(source, down));
    EXPECT_EQ(testsupport::read_file(down / kDesktopMapName), "desktop map");
    EXPECT_TRUE(fs::exists(down / installed::kDesktopMarker));
    fs::remove(down / kDesktopMapName);
    ASSERT_TRUE(installed::install_desktop_map_from(source, down));
    EXPECT_FALSE(fs::exists(down / kDesktopMapName));  // deleted by the player: stays deleted
    fs::remove(down / installed::kDesktopMarker);
    ASSERT_TRUE(installed::install_desktop_map_from(source, down));
    EXPECT_TRUE(fs::exists(down / kDesktopMapName));

    const fs::path other = dir / "other";
    dir.write("other/arctic_circle_16_ice_passages.MAP", "own copy");
    ASSERT_TRUE(installed::install_desktop_map_from(source, other));
    EXPECT_TRUE(fs::exists(other / installed::kDesktopMarker));
    EXPECT_FALSE(fs::exists(other / kDesktopMapName));

    const auto existing = dir.write("exists.txt", "old");
    ASSERT_TRUE(installed::write_if_absent(existing, std::vector<std::uint8_t>{'n'}));
    EXPECT_EQ(testsupport::read_file(existing), "old");
}

}  // namespace
}  // namespace zarnik::map::files
