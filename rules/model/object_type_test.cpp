#include "rules/model/object_type.h"

#include <gtest/gtest.h>

#include <string>

#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"
#include "util/save/saved_json.h"

namespace zarnik::rules::model {
namespace {

std::string hex_of(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

template <typename T>
void expect_round_trip(const T& value, std::string_view hex) {
    auto bytes = util::save::save_codec::serialize(value);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(hex_of(*bytes), hex);
    auto back = util::save::save_codec::deserialize<T>(*bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, value);
}

// Expected bytes from Python's struct module (bools as one byte, i32 and i16
// little-endian, an optional as a presence byte then the value).
TEST(ObjectTypeRecords, SavedFormsOfTheNestedRecords) {
    expect_round_trip(InfantryPips{7, -1}, "07000000ffffffff");
    expect_round_trip(InfantryArt{true, {1, 2, 3, 4}}, "0101000000020000000300000004000000");
    expect_round_trip(InfantryInfiltration{true, false, true, false, std::nullopt, true}, "01000100000101");
    BuildingHiddenOccupancyProfile p;
    p.can_hide_things = true;
    p.occupy_height = 5;
    p.add_occupy[0] = std::pair<std::int16_t, std::int16_t>{1, -2};
    expect_round_trip(p, "0105000000010100feff000000000000000000000000000000");
    const auto json = util::save::saved_json::to_json(p).value();
    EXPECT_EQ(json["add_occupy"][0].dump(), "[1,-2]");
    EXPECT_TRUE(json["add_occupy"][1].is_null());
    EXPECT_EQ(json["occupy_height"], 5);
}

TEST(ObjectTypeRecords, SmallValueReaders) {
    EXPECT_EQ(armor_index("Special_2"), 10);
    EXPECT_EQ(armor_index("concrete"), 8);
    EXPECT_EQ(armor_index("mithril"), 0);
    EXPECT_EQ(land_type_from_name("WEEDS"), 11);
    EXPECT_EQ(land_type_from_name("Weeds "), 255);
    EXPECT_EQ(build_category_from_ini("  Combat "), BuildCategory::Combat);
    EXPECT_EQ(build_category_from_ini(""), BuildCategory::Absent);
    EXPECT_EQ(pip_scale_from_ini("AMMO"), PipScale::Ammo);
    EXPECT_EQ(pip_scale_from_ini(" ammo"), PipScale::None);  // not trimmed
}

TEST(ObjectTypeRecords, HouseBitsWrapInsteadOfShiftingNegatively) {
    EXPECT_EQ(house_bit(0), 1u);
    EXPECT_EQ(house_bit(31), 0x80000000u);
    EXPECT_EQ(house_bit(32), 1u);
    EXPECT_EQ(house_bit(-2), 1u << 30);  // "<random>"
    EXPECT_EQ(house_bit(-1), 0x80000000u);
    ObjectType t;
    t.required_houses = {"A"};
    t.forbidden_houses = {"B", "C"};
    const HouseMasks m = t.derive_house_masks([](std::string_view n) -> std::optional<std::int32_t> {
        if (n == "B") return 1;
        return std::nullopt;
    });
    EXPECT_EQ(m, (HouseMasks{0, 0, 2}));
}

TEST(ObjectTypeRecords, JumpjetOverrides) {
    JumpjetParams p;
    JumpjetOverride o;
    o.speed = 40000;
    o.height = 700;
    o.apply_to(p);
    EXPECT_EQ(p.speed, 2147483647);
    EXPECT_EQ(p.height, 700);
    EXPECT_EQ(p.turn_rate, 4);
}

TEST(LocomotorTypes, SavedIndicesAndNames) {
    expect_round_trip(SpeedType::Invalid, "08000000");
    expect_round_trip(MovementZone::Invalid, "00000000");
    expect_round_trip(MovementZone::Normal, "01000000");
    expect_round_trip(MovementZone::CrusherAll, "0d000000");
    expect_round_trip(LocomotorKind::Mech, "09000000");
    const std::vector<std::uint8_t> fourteen{14, 0, 0, 0};
    EXPECT_FALSE(util::save::save_codec::deserialize<MovementZone>(fourteen).has_value());
    EXPECT_EQ(util::save::saved_json::to_json(SpeedType::FloatBeach).value().dump(), "\"FloatBeach\"");
    EXPECT_EQ(kind_from_clsid(" {4a582741-9839-11d1-b709-00a024ddafd1} "), LocomotorKind::Drive);
    EXPECT_FALSE(kind_from_clsid("{4A582741-9839-11D1-B709-00A024DDAFD1"));
    EXPECT_EQ(speed_type_from_ini("amphibious"), SpeedType::Amphibious);
    EXPECT_EQ(speed_type_from_ini(""), SpeedType::Invalid);
    EXPECT_EQ(movement_zone_from_iv2_ini("CrusherAll", "X"), MovementZone::Invalid);
}

}  // namespace
}  // namespace zarnik::rules::model
