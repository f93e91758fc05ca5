#include "rules/model/mission_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"
#include "util/save/saved_json.h"

namespace zarnik::rules::model {
namespace {

namespace sc = util::save::save_codec;
namespace sj = util::save::saved_json;

TEST(MissionTypes, MapNamesFoldLettersAndTrimWhiteSpace) {
    struct Case {
        const char* text;
        std::optional<MissionType> expect;
    } cases[] = {
        {"area guard", MissionType::AreaGuard}, {"  AREA GUARD\t", MissionType::AreaGuard},
        {"\xC2\xA0Sleep\xE3\x80\x80", MissionType::Sleep},  // no-break and ideographic spaces
        {"AreaGuard", std::nullopt},   {"Area  Guard", std::nullopt}, {"Area_Guard", std::nullopt},
        {"wait", MissionType::Deliberate}, {"Deliberate", std::nullopt}, {"None", std::nullopt},
        {"", std::nullopt},            {"   ", std::nullopt},         {"0", std::nullopt},
        {"Spyplane Overfly", MissionType::SpyplaneOverfly},
    };
    for (const auto& c : cases) EXPECT_EQ(mission_from_map_name(c.text), c.expect) << c.text;
    EXPECT_EQ(mission_map_name(MissionType::Deliberate), "Wait");
    EXPECT_EQ(mission_map_name(MissionType::None), "");
}

TEST(MissionTypes, EncodingsKeepTheirOwnOrders) {
    EXPECT_EQ(*sc::serialize(MissionType::None), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(*sc::serialize(MissionType::Sleep), (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(*sc::serialize(MissionType::Deliberate), (std::vector<std::uint8_t>{29, 0, 0, 0}));
    EXPECT_EQ(*sc::serialize(std::optional<MissionType>(MissionType::Sleep)),
              (std::vector<std::uint8_t>{1, 1, 0, 0, 0}));
    EXPECT_EQ(*sc::deserialize<MissionType>(std::vector<std::uint8_t>{32, 0, 0, 0}), MissionType::SpyplaneOverfly);
    EXPECT_FALSE(sc::deserialize<MissionType>(std::vector<std::uint8_t>{33, 0, 0, 0}).has_value());
    EXPECT_EQ(sj::to_json(MissionType::Deliberate).value().dump(), "\"Deliberate\"");
    EXPECT_FALSE(sj::from_json<MissionType>(sj::Json("sleep")).has_value());
    EXPECT_FALSE(sj::from_json<MissionType>(sj::Json("Area Guard")).has_value());
    EXPECT_EQ(sj::from_json<MissionType>(sj::Json("AreaGuard")).value(), MissionType::AreaGuard);

    std::vector<MissionType> sorted{MissionType::None, MissionType::SpyplaneOverfly, MissionType::Sleep};
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted.back(), MissionType::None);
    EXPECT_EQ(sorted.front(), MissionType::Sleep);
}

}  // namespace
}  // namespace zarnik::rules::model
