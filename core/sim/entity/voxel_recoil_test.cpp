#include "core/sim/entity/voxel_recoil.h"

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/sim/python_oracle.h"

namespace zarnik::sim::entity {
namespace {

VoxelRecoil with_turret(std::int32_t travel, std::int32_t compress, std::int32_t hold, std::int32_t recover) {
    rules::model::RecoilConfig config;
    config.enabled = true;
    config.turret = rules::model::RecoilControl{travel, compress, recover, hold};
    return VoxelRecoil::from_config(config);
}

TEST(VoxelRecoil, CompressesHoldsAndRecovers) {
    VoxelRecoil r = with_turret(8, 2, 3, 4);
    r.fire(true);
    EXPECT_EQ(r.parts[0].step, 4.0f);
    EXPECT_EQ(r.parts[1].state, Recoil::kIdle);  // travel 0 never moves
    const float travel[] = {4, 8, 8, 8, 8, 6, 4, 2, 0};
    const std::int32_t state[] = {1, 2, 2, 2, 3, 3, 3, 3, 0};
    for (int frame = 1; frame <= 9; ++frame) {
        r.advance();
        EXPECT_EQ(r.parts[0].travel, travel[frame - 1]) << frame;
        EXPECT_EQ(r.parts[0].state, state[frame - 1]) << frame;
    }
    EXPECT_FALSE(r.moves());
    EXPECT_EQ(r.pose(), (VoxelRecoil::Pose{0.0f, 0.0f, false}));
}

TEST(VoxelRecoil, ShortPhasesAndShotsDuringMotion) {
    // compress 0 acts as 1; hold 1 acts as 0: recovery starts in the frame
    // the compression ends.
    VoxelRecoil r = with_turret(6, 0, 1, 3);
    r.fire(true);
    r.advance();
    EXPECT_EQ(r.parts[0].travel, 6.0f);
    EXPECT_EQ(r.parts[0].state, Recoil::kRecovering);
    EXPECT_EQ(r.parts[0].step, -2.0f);
    r.advance();
    EXPECT_EQ(r.parts[0].travel, 4.0f);
    // A shot while recovering pushes on from the current displacement.
    r.fire(true);
    r.advance();
    EXPECT_EQ(r.parts[0].travel, 10.0f);
    // No turret: nothing starts.
    VoxelRecoil idle = with_turret(6, 2, 0, 2);
    idle.fire(false);
    EXPECT_FALSE(idle.moves());
}

// The float steps against python's struct: travel / frames in double,
// packed to single, then travel = step + travel in single precision.
TEST(VoxelRecoil, StepsMatchSinglePrecisionRounding) {
    struct Case { std::int32_t travel, compress, recover; };
    const std::vector<Case> cases = {{7, 3, 9}, {-11, 7, 6}, {1000003, 13, 17}, {2147483647, 3, 7}};
    std::ostringstream program;
    program << "import struct\n"
               "f = lambda x: struct.unpack('<f', struct.pack('<f', x))[0]\n"
               "b = lambda x: struct.unpack('<I', struct.pack('<f', x))[0]\n";
    program << "for t, c, r in [";
    for (const Case& c : cases) program << "(" << c.travel << "," << c.compress << "," << c.recover << "),";
    program << "]:\n"
               "    step = f(t / c); travel = 0.0; out = []\n"
               "    for i in range(c):\n"
               "        travel = f(step + travel); out.append(b(travel))\n"
               "    out.append(b(f(-t / r)))\n"
               "    print(' '.join(map(str, out)))\n";
    const auto printed = testsupport::sim::run_python(program.str());
    if (!printed) GTEST_SKIP() << "python3 is not available";
    std::istringstream lines(*printed);
    for (const Case& c : cases) {
        VoxelRecoil r = with_turret(c.travel, c.compress, 0, c.recover);
        r.fire(true);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream words(line);
        for (int i = 0; i < c.compress; ++i) {
            r.advance();
            std::uint32_t want = 0;
            words >> want;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(r.parts[0].travel), want) << c.travel << " frame " << i;
        }
        std::uint32_t step = 0;
        words >> step;
        EXPECT_EQ(r.parts[0].state, Recoil::kRecovering);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(r.parts[0].step), step) << c.travel;
    }
}

}  // namespace
}  // namespace zarnik::sim::entity
