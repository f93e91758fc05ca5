#include "map/files/map_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "testsupport/map_writer.h"
#include "testsupport/mix_writer.h"
#include "testsupport/temp_dir.h"
#include "util/codecs/base64.h"

namespace zarnik::map::files {
namespace {

constexpr auto kClassic = rules::ini::IniDialect::Classic;

MapFile sample_map(int width, int height) {
    auto map = MapFile::from_bytes(testsupport::to_bytes(testsupport::map_text(
        width, height, {{10, 20, 5, 1, 2, 3}, {11, 20, -7, 0, 4, 0}, {300, 200, 0xFFFF, 2, 2, 2}},
        "[Basic]\nName=Old\nAuthor=Someone\nNewINIFormat=4\n[Waypoints]\n10=30020\n0=5005\n2=7007\n[Lighting]\nAmbient=0.5\n"
        "[Units]\n0=A,MTNK,256,10,20,64,Guard,None,3\n[Structures]\n0=A,GAPOWR,256,4,5,0,None,0,0,0\n"
        "1=A,GAPILE,200,6,7,0,None,0,0,1\n[Infantry]\n0=A,E1,100,3,3,2,Guard,96\n[Aircraft]\n0=A,ORCA,256,9,9,32\n"
        "[ZarnDerelicts]\n1=yes\n[Terrain]\n35270=TREE01\n")), kClassic);
    EXPECT_TRUE(map) << map.error().display();
    map->overlays = {{5, 6, 24, 3}, {600, 7, 1, 1}, {5, 6, 25, 4}};
    return std::move(*map);
}

// Writes and reads back; the text must be exactly what a second reader sees.
TEST(MapExportTest, WrittenTextReadsBack) {
    const MapFile map = sample_map(100, 50);
    std::vector<std::uint8_t> rgba = {1, 2, 3, 0, 4, 5, 6, 0};
    const PreviewSourceBounds bounds{1, 2, 30, 40, {{5, 6}, {7, 8}, {9, 10}}};
    const std::string text = multiplayer_map_text(map, "My;\tMap", 2, 4, ExportPreview{rgba, 2, 1}, bounds);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find("[Basic]\nName=MyMap\nNewINIFormat=4\nMultiplayerOnly=1\nOfficial=no\nGameMode=standard\n"
                        "MinPlayer=2\nMaxPlayer=4\nMinPlayers=2\nMaxPlayers=4\n\n[Map]\nTheater=SNOW\n"
                        "Size=0,0,100,50\nLocalSize=2,4,96,42\n\n"),
              std::string::npos);
    EXPECT_NE(text.find("[Lighting]\nAmbient=0.5\n\n"), std::string::npos);
    EXPECT_NE(text.find("[Header]\nStartX=1\nStartY=2\nWidth=30\nHeight=40\nNumberStartingPoints=3\nWaypoint1=5,6\n"
                        "Waypoint2=7,8\nWaypoint3=9,10\n\n"),
              std::string::npos);
    EXPECT_NE(text.find("[Waypoints]\n0=5005\n2=7007\n10=30020\n\n[Terrain]\n35270=TREE01\n\n"), std::string::npos);
    EXPECT_NE(text.find("[Units]\n0=A,MTNK,256,10,20,64,None,None,3,-1,0,-1,1,0\n"), std::string::npos);
    EXPECT_NE(text.find("[ZarnDerelicts]\n1=yes\n\n"), std::string::npos);
    // Each section this writer emits appears once.
    for (const char* name : {"[Basic]", "[Map]", "[Waypoints]", "[Units]", "[Structures]", "[IsoMapPack5]",
                             "[OverlayPack]", "[ZarnDerelicts]", "[Terrain]"}) {
        const auto first = text.find(name);
        ASSERT_NE(first, std::string::npos) << name;
        EXPECT_EQ(text.find(name, first + 1), std::string::npos) << name;
    }

    auto back = MapFile::from_bytes(testsupport::to_bytes(text), kClassic);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(back->iso_map_pack.cells, map.iso_map_pack.cells);
    EXPECT_EQ(back->waypoints, map.waypoints);
    EXPECT_EQ(back->terrain_objects, map.terrain_objects);
    ASSERT_EQ(back->entities.size(), map.entities.size());
    for (std::size_t i = 0; i < map.entities.size(); ++i) {
        const auto& a = back->entities[i];
        const auto& b = map.entities[i];
        EXPECT_EQ(std::tie(a.category, a.owner, a.type_name, a.health, a.x, a.y, a.facing, a.group),
                  std::tie(b.category, b.owner, b.type_name, b.health, b.x, b.y, b.facing, b.group));
        EXPECT_EQ(a.structure.derelict, b.structure.derelict);
    }
    ASSERT_EQ(back->overlays.size(), 1u);
    EXPECT_EQ(back->overlays[0], (OverlayEntry{5, 6, 25, 4}));
    ASSERT_TRUE(back->preview.decoded);
    EXPECT_EQ(back->preview.decoded->rgba, (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    EXPECT_EQ(back->basic.name, "MyMap");
    EXPECT_EQ(back->basic.author, std::nullopt);  // the old [Basic] is not copied

    // Written again from what was read, the text is the same.
    EXPECT_EQ(multiplayer_map_text(*back, "MyMap", 2, 4, ExportPreview{rgba, 2, 1}, bounds), text);
}

TEST(MapExportTest, GridChoiceAndDroppedInputs) {
    MapFile map = sample_map(256, 256);
    const std::string text = multiplayer_map_text(map, "\x01\x02", 1, 1, ExportPreview{{}, 0, 0}, std::nullopt);
    EXPECT_NE(text.find("Name=\n"), std::string::npos);
    EXPECT_EQ(text.find("[Header]"), std::string::npos);
    EXPECT_EQ(text.find("[Preview]"), std::string::npos);
    auto back = MapFile::from_bytes(testsupport::to_bytes(text), kClassic);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->authored_overlay_packs.peek()->identity.bytes.size(), 512u * 512u);

    MapFile wide = sample_map(256, 257);
    const std::vector<std::uint8_t> short_rgba(6, 1);
    auto wide_text = multiplayer_map_text(wide, "w", 1, 1, ExportPreview{short_rgba, 2, 1}, std::nullopt);
    EXPECT_EQ(wide_text.find("[Preview]"), std::string::npos);
    auto wide_back = MapFile::from_bytes(testsupport::to_bytes(wide_text), kClassic);
    ASSERT_TRUE(wide_back);
    EXPECT_EQ(wide_back->authored_overlay_packs.peek()->identity.bytes.size(), 1024u * 1024u);
    EXPECT_EQ(wide_back->overlays.size(), 2u);  // x 600 fits the large grid
}

TEST(MapExportTest, PackLinesMatchBase64Wrapping) {
    std::vector<std::uint8_t> bytes(107);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    std::string text;
    push_pack(text, "Pack", bytes);
    EXPECT_EQ(text.substr(0, 7), "[Pack]\n");
    // 144 characters: lines of 70, 70 and 4.
    EXPECT_NE(text.find("\n3="), std::string::npos);
    EXPECT_EQ(text.find("\n4="), std::string::npos);

    // The same split as `base64 -w 70`.
    testsupport::TempDir dir("zarnik-map-export");
    const auto in = dir / "in.bin";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
    std::string cmd = "base64 -w 70 '" + in.string() + "'";
    std::FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string oracle;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe)) oracle += buf;
    ASSERT_EQ(pclose(pipe), 0);
    std::string ours;
    std::size_t at = text.find('\n') + 1;
    while (at < text.size() && text[at] != '\n') {
        const std::size_t eq = text.find('=', at);
        const std::size_t nl = text.find('\n', at);
        ours += text.substr(eq + 1, nl - eq - 1) + "\n";
        at = nl + 1;
    }
    EXPECT_EQ(ours, oracle);

    std::string empty;
    push_pack(empty, "IsoMapPack5", {});
    EXPECT_EQ(empty, "[IsoMapPack5]\n\n");
}

}  // namespace
}  // namespace zarnik::map::files
