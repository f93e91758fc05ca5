#include "rules/readers/voxel_anim_reader.h"

#include <gtest/gtest.h>

namespace zarnik::rules::readers {
namespace {

using namespace model;

VoxelAnimType read(std::string_view body, std::string_view name = "PIECE") {
    const auto ini = ini::IniFile::from_str("[S]\n" + std::string(body) + "\n", ini::IniDialect::Classic);
    return voxel_anim_type_from_ini_section(name, ini.section_or_empty("S"));
}

// Expected radians from Python's fractions: Fraction(v) * 5030420703781125 / 2**58
// truncated to 53 significant bits.
TEST(VoxelAnims, ClassicDegreesToRadians) {
    EXPECT_EQ(classic_degrees_to_radians(10), 0.17452777777777778);
    EXPECT_EQ(classic_degrees_to_radians(20), 0.34905555555555556);
    EXPECT_EQ(classic_degrees_to_radians(-1), -0.01745277777777778);
    EXPECT_EQ(classic_degrees_to_radians(0.3), 0.005235833333333333);
    EXPECT_EQ(classic_degrees_to_radians(1e-300), 1.745277777777778e-302);
    EXPECT_EQ(classic_degrees_to_radians(123456.789), 2154.663903575);
}

TEST(VoxelAnims, SectionDefaultsAndRules) {
    const VoxelAnimType only_image = read("Image=CHUNK");
    EXPECT_EQ(only_image.image, "CHUNK");
    EXPECT_EQ(only_image.duration, 30);
    EXPECT_EQ(only_image.elasticity, 0.800000011920929);
    EXPECT_EQ(only_image.min_z_vel, 3.5);
    EXPECT_EQ(only_image.max_xy_vel, 15.0);
    EXPECT_EQ(only_image.min_angular_velocity, -0.01745277777777778);
    EXPECT_EQ(only_image.max_angular_velocity, -0.01745277777777778);
    const VoxelAnimType listed = VoxelAnimType::with_defaults("PIECE");
    EXPECT_EQ(listed.min_angular_velocity, 0.0);
    EXPECT_EQ(listed.max_angular_velocity, 0.17452777777777778);
    EXPECT_EQ(read("MaxAngularVelocity=20").max_angular_velocity, 0.34905555555555556);
    EXPECT_EQ(read("MaxAngularVelocity=0").max_angular_velocity, 0.17452777777777778);
    EXPECT_EQ(read("SpawnCount=1000").spawn_count, 256);
    EXPECT_EQ(read("SpawnCount=-3").spawn_count, -3);
    EXPECT_FALSE(read("StartSound=<none>").start_sound);
    EXPECT_FALSE(read("StartSound=NONE").start_sound);
    EXPECT_EQ(read("StartSound=Clank").start_sound, "Clank");
    EXPECT_EQ(read("X=1", std::string(30, 'V')).image, std::string(24, 'V'));
}

}  // namespace
}  // namespace zarnik::rules::readers
