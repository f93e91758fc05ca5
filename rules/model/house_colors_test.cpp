#include "rules/model/house_colors.h"

#include <gtest/gtest.h>

#include "util/save/save_codec.h"
#include "util/save/save_codec_impl.h"
#include "util/save/saved_json.h"

namespace zarnik::rules::model {
namespace {

std::vector<std::array<int, 3>> rgb_of(const ColorRamp& ramp) {
    std::vector<std::array<int, 3>> out;
    for (const auto& c : ramp) out.push_back({c.r, c.g, c.b});
    return out;
}

// Expected ramps from an independent Python implementation (float32 factors
// through struct, products in Python floats, math.floor rounding half away).
TEST(HouseColors, RampsAgainstAnIndependentImplementation) {
    const auto red = rgb_of(build_scheme_ramp(pack_hsv({0, 255, 255})));
    EXPECT_EQ(red[0], (std::array<int, 3>{250, 58, 58}));
    EXPECT_EQ(red[3], (std::array<int, 3>{211, 32, 32}));
    EXPECT_EQ(red[15], (std::array<int, 3>{0, 0, 0}));
    const std::vector<std::array<int, 3>> plain{{70, 176, 107}, {62, 163, 97}, {55, 156, 91}, {50, 149, 85},
                                                {44, 140, 78},  {39, 130, 71}, {34, 120, 64}, {29, 109, 57},
                                                {25, 97, 50},   {20, 84, 43},  {16, 71, 36},  {13, 57, 28},
                                                {9, 43, 21},    {6, 29, 14},   {3, 14, 6},    {0, 0, 0}};
    EXPECT_EQ(rgb_of(build_scheme_ramp(pack_hsv({100, 200, 180}))), plain);
    const std::vector<std::array<int, 3>> boosted10{{0, 194, 68}, {0, 183, 64}, {0, 177, 62}, {0, 171, 60},
                                                    {0, 164, 57}, {0, 155, 54}, {0, 146, 51}, {0, 136, 48},
                                                    {0, 125, 44}, {0, 112, 39}, {0, 99, 34},  {0, 84, 29},
                                                    {0, 68, 24},  {0, 51, 18},  {0, 30, 10},  {0, 0, 0}};
    EXPECT_EQ(rgb_of(boosted_scheme_ramp(pack_hsv({100, 200, 180}), 10)), boosted10);
    const std::vector<std::array<int, 3>> boosted5{{203, 197, 101}, {190, 184, 90}, {183, 177, 84}, {175, 169, 78},
                                                   {167, 161, 71},  {156, 151, 64}, {145, 139, 58}, {134, 129, 52},
                                                   {120, 115, 45},  {107, 103, 39}, {92, 88, 33},   {77, 74, 27},
                                                   {60, 57, 21},    {42, 40, 14},   {23, 22, 7},    {0, 0, 0}};
    EXPECT_EQ(rgb_of(boosted_scheme_ramp(pack_hsv({40, 120, 200}), 5)), boosted5);
    EXPECT_EQ(boosted_scheme_ramp(pack_hsv({40, 120, 200}), 1), build_scheme_ramp(pack_hsv({40, 120, 200})));
    EXPECT_EQ(hsv_to_rgb({255, 200, 100}), hsv_to_rgb({0, 200, 100}));
}

TEST(HouseColors, TextColorsStrengthAndRanks) {
    const std::vector<ColorSchemeEntry> entries{{"Gold", {25, 255, 255}}};
    EXPECT_EQ(house_text_rgb(entries, 0), 255u | (150u << 8));
    EXPECT_EQ(house_text_rgb(entries, 248), 25u | (25u << 8) | (255u << 16));
    EXPECT_EQ(house_text_rgb(entries, 1), 0xFFFFFFu);
    EXPECT_EQ(clamped_strength(-5), 1);
    EXPECT_EQ(clamped_strength(11), 10);

    HouseColorRamps r = HouseColorRamps::from_schemes({{"A", {100, 200, 180}}});
    const auto plain = r.ramps[0];
    r.set_strength(1);
    EXPECT_EQ(r.ramps[0], plain);
    r.set_strength(0);
    EXPECT_EQ(r.strength, 1);
    r.set_strength(30);
    EXPECT_EQ(r.strength, 10);
    EXPECT_EQ(r.ramps[0], boosted_scheme_ramp(pack_hsv({100, 200, 180}), 10));
    EXPECT_EQ(HouseColorRamps{}.blue[0].b, HouseColorRamps::fixed_ramp(0)[0].b);

    EXPECT_EQ(enemy_team_ranks({5, 2, 5, 9}, true, 5), (std::map<HouseColorIndex, std::uint32_t>{{2, 0}, {9, 1}}));
    EXPECT_EQ(enemy_team_ranks({5, 2, 5, 9}, false, 5),
              (std::map<HouseColorIndex, std::uint32_t>{{2, 0}, {5, 1}, {9, 2}}));
}

TEST(HouseColors, SavedForms) {
    namespace sc = util::save::save_codec;
    EXPECT_EQ(*sc::serialize(ColorAddEntry{std::string("A"), {1, 2, 3}}),
              (std::vector<std::uint8_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 'A', 1, 2, 3}));
    EXPECT_EQ(sc::serialize(ColorAddSelectors{1, 2, 3, 4})->size(), 16u);
    const auto json = util::save::saved_json::to_json(SkirmishColorMode{}).value();
    EXPECT_EQ(json.begin().key(), "unlimited");
    EXPECT_EQ(json["extra_entries"].size(), 22u);
}

}  // namespace
}  // namespace zarnik::rules::model
