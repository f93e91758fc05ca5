#include "util/classic/flh_transform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <string_view>

#include "testsupport/x87_hardware.h"
#include "testsupport/x87_hardware_chains.h"
#include "util/fatal.h"
#include "util/classic/tangent_table.h"
#include "testsupport/test_env.h"

namespace zarnik::util::classic::flh_transform {
namespace {

namespace hw = testsupport::hw_chain;

using testsupport::sanitized;

constexpr std::array<float, 3> kNoTurret{0, 0, 0};

WorldDelta flh(std::int32_t f, std::int32_t l, std::int32_t h, std::uint16_t a, std::uint16_t b, std::uint16_t c,
               bool mirror = false, const FlhPose& pose = FlhPose::facing(),
               const std::array<float, 3>& turret = kNoTurret) {
    return native_flh_world_delta_xyz(f, l, h, turret, pack_facings(a, b, c), mirror, pose);
}

TEST(FlhTransform, FacingStepRoundsToThirtySecondsOfATurn) {
    struct Case {
        std::uint16_t facing;
        std::int32_t step;
    };
    for (const auto& c : {Case{0, 0}, Case{0x3FF, 0}, Case{0x400, 1}, Case{0x4000, 8}, Case{0xFBFF, 31},
                          Case{0xFC00, 0}, Case{0xFFFF, 0}, Case{0x8000, 16}})
        EXPECT_EQ(facing_step(c.facing), c.step) << std::hex << c.facing;
}

TEST(FlhTransform, FiringOffsets) {
    struct Case {
        const char* what;
        WorldDelta got;
        WorldDelta expected;
    };
    const Case cases[] = {
        {"forward at facing 0", flh(100, 0, 0, 0, 0, 0), {0, -100, 0}},
        {"body turned a quarter", flh(100, 0, 0, 0, 0, 0x4000), {100, 0, 0}},
        {"lateral", flh(0, 50, 0, 0, 0, 0), {-50, 0, 0}},
        {"lateral mirrored", flh(0, 50, 0, 0, 0, 0, true), {50, 0, 0}},
        {"height", flh(0, 0, 30, 0, 0, 0), {0, 0, 30}},
        {"turret a quarter: step 8 falls short", flh(100, 0, 0, 0x4000, 0, 0), {99, 0, 0}},
        {"body a quarter against the turret", flh(100, 0, 0, 0, 0x4000, 0), {-99, 0, 0}},
        {"facing 0x3FF rounds to step 0", flh(100, 0, 0, 0x3FF, 0, 0), {0, -100, 0}},
        {"facing 0x400 rounds to step 1", flh(100, 0, 0, 0x400, 0, 0), {19, -98, 0}},
        {"no pose, turret a quarter", flh(100, 0, 0, 0x4000, 0, 0, false, FlhPose::none()), {100, 0, 0}},
        {"no pose, turret 0", flh(100, 0, 0, 0, 0, 0, false, FlhPose::none()), {0, -100, 0}},
        {"turret offset", flh(0, 0, 0, 0, 0, 0, false, FlhPose::facing(), {10, 20, 5}), {-19, -10, 5}},
        {"explicit identity pose", flh(100, 0, 0, 0, 0, 0, false, FlhPose::explicit_matrix(classic::affine::identity())),
         {100, 0, 0}},  // the explicit pose has no facing turn of its own
        {"barrel forward", native_building_barrel_world_delta({0, 0, 0}, {0, 0, 0}, {100, 0, 0}, 0, 0), {0, 0, 99}},
        {"barrel turned and level",
         native_building_barrel_world_delta({0, 0, 0}, {0, 0, 0}, {100, 0, 0}, 0x4000, 0x4000), {100, 0, 0}},
        {"barrel first offset", native_building_barrel_world_delta({10, 20, 30}, {0, 0, 0}, {0, 0, 0}, 0x4000, 0),
         {10, -20, 30}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what << ": got (" << c.got.x << ", " << c.got.y << ", " << c.got.z << ")";
        EXPECT_TRUE(c.got.present) << c.what;
    }
}

TEST(FlhTransform, NonFiniteInputsStopWithTheMatrixInvariant) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    try {
        flh(100, 0, 0, 0, 0, 0, false, FlhPose::facing(), {nan, 0, 0});
        FAIL() << "no stop";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.invariant(), "finite native translation");
    }
    classic::affine::Matrix bad = classic::affine::identity();
    bad[classic::affine::at(0, 0)] = nan;
    EXPECT_THROW(flh(100, 0, 0, 0, 0, 0, false, FlhPose::explicit_matrix(bad)), FatalError);
    // A translation that converts out of range gives what the low bits give.
    classic::affine::Matrix far = classic::affine::identity();
    far[classic::affine::at(0, 3)] = 1e20f;
    EXPECT_EQ(flh(0, 0, 0, 0, 0, 0, false, FlhPose::explicit_matrix(far)).x, 0);
}

// --- The whole chain on the x87 unit --------------------------------------

std::pair<float, float> step_sc(std::int32_t step) { return classic::tangent_table::native_sin_cos_by_step(step).value(); }

hw::Matrix hw_rotate_z_step(const hw::Matrix& m, std::int32_t step) {
    const auto [s, c] = step_sc(step);
    return hw::rotate_z(m, s, c);
}

WorldDelta hw_delta(const hw::Matrix& m) {
    return {hw::ftol_low(hw::ld(m[hw::at(0, 3)])), hw::ftol_low(hw::ld(-m[hw::at(1, 3)])),
            hw::ftol_low(hw::ld(m[hw::at(2, 3)])), true};
}

WorldDelta hw_flh(std::int32_t f, std::int32_t l, std::int32_t h, const std::array<float, 3>& turret, std::uint16_t a,
                  std::uint16_t b, std::uint16_t c, bool mirror, const FlhPose& pose) {
    hw::Matrix start;
    std::int32_t k;
    if (pose.tag == FlhPose::kFacingTag) {
        start = hw_rotate_z_step(classic::affine::identity(), facing_step(c) - 8);
        k = facing_step(a) - facing_step(b);
    } else if (pose.tag == FlhPose::kNoPoseTag) {
        start = classic::affine::identity();
        k = facing_step(a) - 8;
    } else {
        start = pose.matrix;
        k = facing_step(a) - facing_step(b);
    }
    hw::Matrix m = hw::translate_xyz(start, turret);
    m = hw_rotate_z_step(m, k);
    const float side = static_cast<float>(mirror ? -static_cast<std::int64_t>(l) : l);
    m = hw::translate_xyz(m, {static_cast<float>(f), side, static_cast<float>(h)});
    return hw_delta(m);
}

WorldDelta hw_barrel(const std::array<std::int32_t, 3>& first, const std::array<std::int32_t, 3>& second,
                     const std::array<std::int32_t, 3>& third, std::uint16_t turret, std::uint16_t barrel) {
    const auto move = [](hw::Matrix m, const std::array<std::int32_t, 3>& o) {
        for (std::size_t axis = 0; axis < 3; ++axis) m = hw::translate_axis(m, axis, static_cast<float>(o[axis]));
        return m;
    };
    hw::Matrix m = move(classic::affine::identity(), first);
    m = hw_rotate_z_step(m, facing_step(turret) - 8);
    m = move(m, second);
    const auto [s, c] = step_sc(8 - facing_step(barrel));
    m = hw::rotate_y(m, s, c);
    return hw_delta(move(m, third));
}

// Every turret facing, against random bodies, poses, offsets and mirrors.
TEST(FlhTransform, EveryFacingMatchesTheX87Unit) {
    REQUIRE_X87_HARDWARE();
    std::mt19937_64 rng(1108);
    const auto lepton = [&](std::int32_t range) {
        return static_cast<std::int32_t>(rng() % (2 * range + 1)) - range;
    };
    const std::uint32_t stride = sanitized() ? 61 : 1;
    for (std::uint32_t facing = 0; facing < 65536; facing += stride) {
        const auto a = static_cast<std::uint16_t>(facing);
        const auto b = static_cast<std::uint16_t>(rng());
        const auto c = static_cast<std::uint16_t>(rng());
        const std::int32_t f = lepton(1000), l = lepton(400), h = lepton(500);
        const std::array<float, 3> turret{static_cast<float>(lepton(300)) / 4, static_cast<float>(lepton(300)) / 3,
                                          static_cast<float>(lepton(200))};
        const bool mirror = rng() & 1;
        FlhPose pose;
        switch (facing % 3) {
            case 0: pose = FlhPose::facing(); break;
            case 1: pose = FlhPose::none(); break;
            default: {
                // A tilted body: a pitch and a facing step of the classic table.
                classic::affine::Matrix m = rotate_z_by_step(classic::affine::identity(), lepton(31));
                const auto [s, co] = step_sc(lepton(31));
                pose = FlhPose::explicit_matrix(classic::affine::rotate_x(m, s, co));
            }
        }
        ASSERT_EQ(native_flh_world_delta_xyz(f, l, h, turret, pack_facings(a, b, c), mirror, pose),
                  hw_flh(f, l, h, turret, a, b, c, mirror, pose))
            << "facing " << facing;

        if (facing % 8 != 0) continue;  // the barrel chain's two facings take every 8th turret facing
        const std::array<std::int32_t, 3> first{lepton(200), lepton(200), lepton(200)};
        const std::array<std::int32_t, 3> second{lepton(200), lepton(200), lepton(200)};
        const std::array<std::int32_t, 3> third{lepton(400), lepton(100), lepton(100)};
        const auto barrel = static_cast<std::uint16_t>(rng());
        ASSERT_EQ(native_building_barrel_world_delta(first, second, third, a, barrel),
                  hw_barrel(first, second, third, a, barrel))
            << "facing " << facing;
    }
}

}  // namespace
}  // namespace zarnik::util::classic::flh_transform
