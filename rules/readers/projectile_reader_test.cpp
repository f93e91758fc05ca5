#include "rules/readers/projectile_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "rules/ini/ini_parser.h"

namespace zarnik::rules::readers {
namespace {

using ini::IniDialect;
using ini::IniFile;
using model::ProjectileType;

ProjectileType read(std::string_view rules, std::optional<std::string_view> art = std::nullopt,
                    IniDialect dialect = IniDialect::Classic) {
    IniFile r = IniFile::from_str("[Shell]\n" + std::string(rules), dialect);
    IniFile a = IniFile::from_str("[Art]\n" + std::string(art.value_or("")), IniDialect::Classic);
    std::optional<ini::SectionReader> art_in;
    if (art) art_in.emplace(a.section_or_empty("Art"));
    return read_projectile("Shell", ini::SectionReader(r.section_or_empty("Shell"), {dialect, nullptr}), art_in);
}

TEST(ProjectileReader, DefaultsAndClamps) {
    auto p = read("");
    EXPECT_EQ(p.name, "Shell");
    EXPECT_TRUE(p.ag);
    EXPECT_TRUE(p.shadow);
    EXPECT_EQ(p.cluster, 1);
    EXPECT_EQ(p.acceleration, 3);
    EXPECT_EQ(p.elasticity, 0.75);
    EXPECT_FALSE(p.image.has_value());
    EXPECT_TRUE(p.inverse_rotates);
    EXPECT_EQ(p.spawn_delay, 3);
    EXPECT_EQ(p.line_trail_color, (model::Rgb3{128, 128, 128}));
    EXPECT_EQ(p.line_trail_color_decrement, 16);
    EXPECT_EQ(p.ozzar_ext, model::BulletTypeExtRules{});
    struct Case {
        const char* body;
        std::int32_t cluster, shrapnel;
    };
    for (const Case& c : {Case{"Cluster=1000\n", 256, 0}, Case{"Cluster=-5\n", -5, 0},
                          Case{"ShrapnelCount=-1000\n", 1, -256}, Case{"ShrapnelCount=300\n", 1, 256}}) {
        auto q = read(c.body);
        EXPECT_EQ(q.cluster, c.cluster) << c.body;
        EXPECT_EQ(q.shrapnel_count, c.shrapnel) << c.body;
    }
}

TEST(ProjectileReader, ArtKeysNeedAnImage) {
    const char* art = "Trailer=SMOKEY\nSpawnDelay=9\nRotates=yes\nFlat=yes\nAnimRate=300\nAnimLow=-1\n";
    auto no_image = read("", art);
    EXPECT_FALSE(no_image.image.has_value());
    EXPECT_FALSE(no_image.trailer.has_value());
    EXPECT_EQ(no_image.spawn_delay, 3);
    EXPECT_TRUE(no_image.inverse_rotates);
    EXPECT_FALSE(no_image.flat);
    EXPECT_EQ(no_image.anim_rate, 44u);
    EXPECT_EQ(no_image.anim_low, 255u);

    auto with_image = read("Image=SHELLIMG\n", art);
    EXPECT_EQ(with_image.image, std::optional<std::string>("SHELLIMG"));
    EXPECT_EQ(with_image.trailer, std::optional<std::string>("SMOKEY"));
    EXPECT_EQ(with_image.spawn_delay, 9);
    EXPECT_FALSE(with_image.inverse_rotates);
    EXPECT_TRUE(with_image.flat);
    EXPECT_EQ(with_image.shp_loads, (std::vector<std::string>{"SHELLIMG"}));

    EXPECT_FALSE(read("Image=X\n", "Trailer=<NONE>\n").trailer.has_value());
    EXPECT_EQ(read("Image=X\n", "Trailer=ABCDEFGHIJKLMNOPQRSTUVWXYZ\n").trailer,
              std::optional<std::string>("ABCDEFGHIJKLMNOPQRSTUVWX"));
    auto vox = read("Image=VOXSHELL\n", "Voxel=yes\nUseLineTrail=yes\nLineTrailColor=1,2,3\n");
    EXPECT_TRUE(vox.voxel);
    EXPECT_EQ(vox.voxel_load, std::optional<std::string>("VOXSHELL"));
    EXPECT_TRUE(vox.shp_loads.empty());
    EXPECT_TRUE(vox.use_line_trail);
    EXPECT_EQ(vox.line_trail_color, (model::Rgb3{1, 2, 3}));
}

TEST(ProjectileReader, FallbackIsInvisible) {
    const auto& m = missing_projectile_type();
    EXPECT_EQ(m.name, "MissingBulletType");
    EXPECT_TRUE(m.inviso);
    EXPECT_TRUE(m.shp_loads.empty());
    EXPECT_FALSE(m.image.has_value());
    EXPECT_EQ(m.cluster, 1);
    EXPECT_TRUE(m.ag);
}

TEST(ProjectileReader, OzzarSettingsOnlyInTheOzzarDialect) {
    const char* body = "SubjectToBuildings=yes\nAirburstSpread=2.5\nBallisticScatter.Max=2\nAroundTarget=no\nAAOnly=yes\n";
    auto classic = read(body);
    EXPECT_EQ(classic.ozzar_ext, model::BulletTypeExtRules{});
    EXPECT_TRUE(classic.aa_only);
    auto oz = read(body, std::nullopt, IniDialect::Ozzar);
    EXPECT_TRUE(oz.ozzar_ext.subject_to_buildings);
    EXPECT_EQ(std::bit_cast<double>(oz.ozzar_ext.airburst_spread), 2.5);
    EXPECT_EQ(oz.ozzar_ext.ballistic_scatter_max, std::optional<std::int32_t>(512));
    EXPECT_EQ(oz.ozzar_ext.around_target, std::optional<bool>(false));
    EXPECT_EQ(std::bit_cast<double>(model::BulletTypeExtRules{}.airburst_spread), 1.5);
}

}  // namespace
}  // namespace zarnik::rules::readers
