#include "rules/art/terrain_asset_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "rules/rules_log.h"
#include "testsupport/asset_writers.h"

namespace zarnik::rules::art {
namespace {

using testsupport::ShpFrameDef;

std::vector<std::uint8_t> shp(std::size_t frames, std::array<std::uint8_t, 3> radar) {
    std::vector<ShpFrameDef> defs(frames);
    for (auto& f : defs) {
        f.width = f.height = 1;
        f.pixels = {1};
        f.radar = {radar[0], radar[1], radar[2]};
    }
    return testsupport::write_shp(1, 1, defs);
}

class FakeSource : public TerrainArtSource {
public:
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::map<std::string, std::optional<RadarRgb>> picture_colors;
    std::map<std::string, std::optional<std::uint32_t>> picture_frames;
    std::vector<std::string> reads;
    std::set<std::string> noted;

    std::optional<std::optional<RadarRgb>> declared_picture_color(std::string_view image) override {
        auto it = picture_colors.find(std::string(image));
        if (it == picture_colors.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::optional<std::uint32_t>> declared_picture_frames(std::string_view image, std::string_view id,
                                                                       std::optional<std::string_view> note_for) override {
        auto it = picture_frames.find(std::string(image.empty() ? id : image));
        if (it == picture_frames.end()) return std::nullopt;
        if (note_for) noted.insert("picture for " + std::string(*note_for));
        return it->second;
    }
    std::optional<std::vector<std::uint8_t>> read(std::string_view name, bool noting) override {
        reads.emplace_back(name);
        if (noting) noted.insert(std::string(name));
        auto it = files.find(std::string(name));
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
};

TerrainObjectArt type(std::string id, std::string image, bool theater = false) {
    TerrainObjectArt t;
    t.id = std::move(id);
    t.image = std::move(image);
    t.theater = theater;
    t.has_shp_load = true;
    return t;
}

TEST(TerrainAssetCatalog, RadarColours) {
    FakeSource src;
    src.files["TREE.SHP"] = shp(1, {1, 2, 3});
    src.picture_colors["HD"] = RadarRgb{9, 9, 9};
    std::vector<TerrainObjectArt> types{type("T1", "TREE"), type("T2", "TREE"), type("T3", "TREE"), type("T4", "HD")};
    types[0].radar_reads = {{"TREE", std::nullopt}};
    types[1].radar_reads = {{"tree", std::nullopt}, {std::nullopt, "10,200,30"}};
    types[2].radar_reads = {{"TREE", std::nullopt}, {std::nullopt, "10,200"}, {"MISSING", std::nullopt}};
    types[3].radar_reads = {{"HD", std::nullopt}};
    TerrainAssetCatalog::bind(types, src, "tem", false);
    EXPECT_EQ(types[0].radar_color, (RadarRgb{1, 2, 3}));
    EXPECT_EQ(types[1].radar_color, (RadarRgb{10, 200, 30}));
    EXPECT_EQ(types[2].radar_color, (RadarRgb{1, 2, 3}));
    EXPECT_EQ(types[3].radar_color, (RadarRgb{9, 9, 9}));
    // TREE's colour is computed once across the types (the catalog pass reads it again).
    EXPECT_EQ(std::ranges::count(src.reads, "TREE.SHP"), 1 + 3);
    EXPECT_EQ(terrain_asset_catalog::parse_radar_color(" 1,2,300 "), (RadarRgb{1, 2, 44}));
}

TEST(TerrainAssetCatalog, SpawnersFilesAndHash) {
    FakeSource src;
    src.files["mine.sno"] = shp(12, {});
    src.files["ROCK.SHP"] = shp(3, {});
    src.picture_frames["HDSPAWN"] = 70000;
    std::vector<TerrainObjectArt> types{type("mine", "MINE", true), type("ROCK", "ROCK"), type("LOST", "LOST"),
                                        type("HDSPAWN", "HDSPAWN"), type(" ", "X")};
    for (int i : {0, 2, 3}) types[static_cast<std::size_t>(i)].spawns_amberite = types[static_cast<std::size_t>(i)].is_animated = true;
    types[1].spawns_amberite = true;  // not animated: no count, no warning

    std::vector<std::string> warnings;
    auto previous = rules_log::set_thread_sink([&](std::string_view, std::string_view m) { warnings.emplace_back(m); });
    TerrainAssetCatalog c = TerrainAssetCatalog::bind(types, src, "sno", false);
    rules_log::set_thread_sink(std::move(previous));

    EXPECT_EQ(warnings, std::vector<std::string>{
                            "Terrain spawner [LOST] has no valid SHP LOST.SHP; no validated midpoint is available"});
    EXPECT_EQ(c.entries.size(), 4u);
    EXPECT_EQ(c.frame_count("  mine "), 12);
    EXPECT_EQ(c.shape_filename("MINE"), "mine.sno");  // the ID as written
    EXPECT_EQ(c.frame_count("ROCK"), std::nullopt);
    EXPECT_EQ(c.shape_filename("ROCK"), "ROCK.SHP");
    EXPECT_EQ(c.shape_filename("LOST"), std::nullopt);
    EXPECT_EQ(c.frame_count("hdspawn"), 65535);
    EXPECT_EQ(c.frame_count(""), std::nullopt);
    EXPECT_EQ(c.frame_count("   "), std::nullopt);
    EXPECT_TRUE(src.noted.contains("mine.sno"));
    EXPECT_TRUE(src.noted.contains("picture for HDSPAWN.SHP"));
    EXPECT_FALSE(src.noted.contains("ROCK.SHP"));

    util::save::StateHasher expect;
    expect.write_word(std::uint64_t{2});
    expect.write(std::string_view("HDSPAWN"));
    expect.write_word(255u);
    expect.write_word(65535u);
    expect.write(std::string_view("MINE"));
    expect.write_word(255u);
    expect.write_word(12u);
    util::save::StateHasher got;
    c.hash(got);
    EXPECT_EQ(got.finish(), expect.finish());

    // Restoring a save: a non-theater type keeps no shape file name.
    TerrainAssetCatalog restored = TerrainAssetCatalog::bind(types, src, "sno", true);
    EXPECT_EQ(restored.shape_filename("ROCK"), std::nullopt);
    EXPECT_EQ(restored.shape_filename("MINE"), "mine.sno");

    util::save::StateHasher empty_expect;
    empty_expect.write_word(std::uint64_t{0});
    util::save::StateHasher empty_got;
    TerrainAssetCatalog{}.hash(empty_got);
    EXPECT_EQ(empty_got.finish(), empty_expect.finish());
}

}  // namespace
}  // namespace zarnik::rules::art
