#include "rules/art/building_select_bracket.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"

namespace zarnik::rules::art {
namespace {

namespace sc = util::save::save_codec;
using P = BuildingSelectBracketPosition;

TEST(BuildingSelectBracket, ParseAndSavedIndex) {
    for (const char* t : {"RightTop", "RIGHTTOP", "righttop"}) EXPECT_EQ(building_select_bracket::parse(t), P::RightTop);
    EXPECT_EQ(building_select_bracket::parse("leftBottom"), P::LeftBottom);
    for (const char* t : {"", "right top", "left-top", " top", "middle"}) {
        EXPECT_EQ(building_select_bracket::parse(t), std::nullopt) << t;
    }
    auto bytes = *sc::serialize(P::RightTop);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{5, 0, 0, 0}));
    bytes[0] = 6;
    auto bad = sc::deserialize<P>(bytes);
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().display().starts_with("invalid value: "));
}

}  // namespace
}  // namespace zarnik::rules::art
