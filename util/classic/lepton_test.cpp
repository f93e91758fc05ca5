#include "util/classic/lepton.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"
#include "util/save/saved_json.h"

#include <random>

namespace zarnik::util::classic {
namespace {

using lepton::ScreenPoint;

TEST(Lepton, SplitAxisAndSubcellSpots) {
    struct Case {
        std::int32_t v;
        lepton::CellAndOffset expected;
    };
    for (const auto& c : {Case{300, {1, 44 * 65536}}, Case{-1, {0, -65536}}, Case{-300, {-1, -44 * 65536}},
                          Case{0, {0, 0}}, Case{256 * 40000, {static_cast<std::int16_t>(40000 - 65536), 0}},
                          Case{INT32_MIN, {0, 0}}})
        EXPECT_EQ(lepton::split_lepton_axis(c.v), c.expected) << c.v;

    using lepton::SubcellOffset;
    EXPECT_EQ(lepton::subcell_lepton_offset(2), (SubcellOffset{192 * 65536, 64 * 65536}));
    EXPECT_EQ(lepton::subcell_lepton_offset(7), (SubcellOffset{128 * 65536, 128 * 65536}));
    EXPECT_EQ(lepton::subcell_lepton_offset(std::nullopt), (SubcellOffset{128 * 65536, 128 * 65536}));
    EXPECT_EQ(lepton::subcell_lepton_offset(4), (SubcellOffset{192 * 65536, 192 * 65536}));
}

TEST(Lepton, ScreenProjection) {
    const std::int32_t centre = 128 * 65536;
    struct Case {
        const char* what;
        ScreenPoint got;
        ScreenPoint expected;
    };
    const Case cases[] = {
        {"centre, level 0", lepton::lepton_to_screen(10, 10, centre, centre, 0), {0, 330}},
        {"centre, level 1", lepton::lepton_to_screen(10, 10, centre, centre, 1), {0, 315}},
        {"corner of (10, 12)", lepton::lepton_to_screen(10, 12, 0, 0, 0), {-60, 345}},
        {"(12, 10) + 64, level 2", lepton::lepton_to_screen(12, 10, 64 * 65536, 0, 2), {67, 318}},
        {"negative offset moves toward zero as a whole", lepton::lepton_to_screen(0, 0, -65536, 0, 0), {0, 15}},
        {"absolute, truncating", lepton::absolute_leptons_to_screen(-100, 0, 0), {-11, 10}},
        {"exact z", lepton::lepton_to_screen_exact_z(10, 10, centre, centre, 104), {0, 315}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what << ": " << c.got.x << ", " << c.got.y;
}

// Cell-and-offset positions and absolute leptons project alike.
TEST(Lepton, BothProjectionsAgree) {
    std::mt19937 rng(1111);
    for (int round = 0; round < 20000; ++round) {
        const auto rx = static_cast<std::int16_t>(rng() % 1024);
        const auto ry = static_cast<std::int16_t>(rng() % 1024);
        const auto sub_x = static_cast<std::int32_t>(rng() % (256 * 65536)) - 128 * 65536;
        const auto sub_y = static_cast<std::int32_t>(rng() % (256 * 65536)) - 128 * 65536;
        const auto z = static_cast<std::int32_t>(rng() % 4000) - 500;
        ASSERT_EQ(lepton::lepton_to_screen_exact_z(rx, ry, sub_x, sub_y, z),
                  lepton::absolute_leptons_to_screen(static_cast<std::int32_t>(lepton::axis_leptons(rx, sub_x)),
                                                     static_cast<std::int32_t>(lepton::axis_leptons(ry, sub_y)), z));
    }
}

lepton::SlopeTable classic_like_slopes() {
    lepton::SlopeTable t{};
    t[1] = {1, 0, 0, 104, 0};
    t[5] = {1, 1, -104, 104, 0};
    t[17] = {0, 0, 0, 52, 52};
    t[20] = {-1, 0, 104, 104, 0};
    return t;
}

TEST(Lepton, GroundHeight) {
    const auto slopes = classic_like_slopes();
    struct Case {
        std::int8_t level;
        std::uint8_t ramp;
        std::int32_t x, y;
        std::int32_t height;
    };
    const Case cases[] = {
        {2, 1, 128, 128, 260},
        {2, 0, 128, 128, 208},
        {2, 1, 256 * 7 + 128, 256 * 3 + 128, 260},  // only the offset inside the cell counts
        {0, 1, 255, 0, 103},
        {0, 5, 64, 64, 0},      // negative rise clamps to 0
        {0, 5, 255, 255, 103},
        {1, 17, 0, 0, 156},     // c + d = 52 leptons, capped at 52
        {0, 20, 0, 0, 104},
        {-1, 0, 0, 0, -103},  // (−26624 + 128) / 256 toward zero
        {0, 1, -1, 0, 103},  // the low 8 bits of a negative coordinate
    };
    for (const auto& c : cases)
        EXPECT_EQ(lepton::ground_height_with_level_height(c.level, c.ramp, c.x, c.y, 104, slopes).value(), c.height)
            << int{c.level} << " ramp " << int{c.ramp} << " at " << c.x << ", " << c.y;
    const auto bad = lepton::ground_height_with_level_height(2, 21, 0, 0, 104, slopes);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().ramp, 21);
    EXPECT_NE(bad.error().display().find("21"), std::string::npos);
    // Extreme table rows and level heights stay defined.
    lepton::SlopeTable extreme{};
    extreme[3] = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
    EXPECT_TRUE(lepton::ground_height_with_level_height(127, 3, 255, 255, INT32_MAX, extreme));
}

TEST(FixedMath, SpeedScale) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{-5, 0},   {0, 0},     {1, 2},     {50, 128},
                                                           {99, 253}, {100, 255}, {150, 255}, {INT32_MIN, 0}};
    for (auto [speed, leptons] : cases) EXPECT_EQ(fixed_math::iv2_speed_to_leptons_per_frame(speed), leptons) << speed;
}

using rect::BlitRect;

TEST(ClipBlitRects, EqualSizesClipTogether) {
    BlitRect src{-5, 0, 20, 10}, dst{50, 50, 20, 10};
    const auto r = rect::clip_blit_rects(src, {0, 0, 100, 100}, dst, {0, 0, 60, 60});
    ASSERT_TRUE(r);
    EXPECT_EQ(src, (BlitRect{0, 0, 5, 10}));
    EXPECT_EQ(dst, (BlitRect{55, 50, 5, 10}));
    EXPECT_EQ(r->first, src);
    EXPECT_EQ(r->second, dst);
}

TEST(ClipBlitRects, DifferentSizesIntersectSeparately) {
    BlitRect src{200, 200, 10, 10}, dst{0, 0, 5, 5};
    EXPECT_FALSE(rect::clip_blit_rects(src, {0, 0, 100, 100}, dst, {0, 0, 50, 50}));
    EXPECT_EQ(src, BlitRect{});
    EXPECT_EQ(dst, (BlitRect{0, 0, 5, 5}));

    BlitRect s2{-10, 5, 30, 30}, d2{10, 10, 5, 6};
    ASSERT_TRUE(rect::clip_blit_rects(s2, {0, 0, 16, 16}, d2, {12, 0, 50, 50}));
    EXPECT_EQ(s2, (BlitRect{0, 5, 16, 11}));
    EXPECT_EQ(d2, (BlitRect{12, 10, 3, 6}));
}

// Properties of the joint clip over random rectangles: sizes stay equal,
// both stay inside their surfaces, and the source-to-destination shift holds.
TEST(ClipBlitRects, JointClipKeepsTheShiftAndStaysInside) {
    std::mt19937 rng(42);
    const auto coord = [&](int span) { return static_cast<std::int32_t>(rng() % (2 * span)) - span / 2; };
    int kept = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::int32_t w = 1 + static_cast<std::int32_t>(rng() % 80), h = 1 + static_cast<std::int32_t>(rng() % 80);
        BlitRect src{coord(100), coord(100), w, h}, dst{coord(100), coord(100), w, h};
        const BlitRect sb{0, 0, 1 + static_cast<std::int32_t>(rng() % 100), 1 + static_cast<std::int32_t>(rng() % 100)};
        const BlitRect db{0, 0, 1 + static_cast<std::int32_t>(rng() % 100), 1 + static_cast<std::int32_t>(rng() % 100)};
        const std::int32_t shift_x = dst.x - src.x, shift_y = dst.y - src.y;
        const auto r = rect::clip_blit_rects(src, sb, dst, db);
        if (!r) continue;
        ++kept;
        ASSERT_EQ(src.width, dst.width);
        ASSERT_EQ(src.height, dst.height);
        ASSERT_EQ(dst.x - src.x, shift_x);
        ASSERT_EQ(dst.y - src.y, shift_y);
        ASSERT_TRUE(src.x >= 0 && src.y >= 0 && src.x + src.width <= sb.width && src.y + src.height <= sb.height);
        ASSERT_TRUE(dst.x >= 0 && dst.y >= 0 && dst.x + dst.width <= db.width && dst.y + dst.height <= db.height);
    }
    EXPECT_GT(kept, 200);
}


// The saved form: width, then height, each a u32. The expected bytes are
// Python's struct.pack('<II', 640, 480).
TEST(PixelConversionBounds, SavedForm) {
    const lepton::PixelConversionBounds bounds{640, 480};
    const std::vector<std::uint8_t> golden = {0x80, 0x02, 0, 0, 0xE0, 0x01, 0, 0};
    const auto bytes = save::save_codec::serialize(bounds);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, golden);
    EXPECT_EQ(save::save_codec::deserialize<lepton::PixelConversionBounds>(golden).value(), bounds);
    EXPECT_EQ(save::saved_json::to_json(bounds)->dump(), R"({"width":640,"height":480})");
    EXPECT_EQ(save::saved_json::from_json<lepton::PixelConversionBounds>(
                  nlohmann::ordered_json::parse(R"({"width":640,"height":480})"))
                  .value(),
              bounds);
    const auto cut = save::save_codec::deserialize<lepton::PixelConversionBounds>(
        std::span<const std::uint8_t>(golden.data(), 6));
    ASSERT_FALSE(cut.has_value());
    EXPECT_EQ(cut.error(), save::save_codec::Error::unexpected_end());
}

}  // namespace
}  // namespace zarnik::util::classic
