#include "rules/readers/amberite_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/ini/ini_parser.h"
#include "rules/rules_log.h"

namespace zarnik::rules::readers {
namespace {

using ini::IniDialect;
using ini::IniFile;
using model::AmberiteImageState;

std::expected<void, model::RulesError> image(AmberiteImageState& s, std::string_view body, std::uint32_t slots) {
    IniFile f = IniFile::from_str("[Ore]\n" + std::string(body), IniDialect::Classic);
    return read_amberite_image(s, f.section_or_empty("Ore"), slots);
}

TEST(AmberiteImage, SlotRunsAndErrors) {
    struct Case {
        const char* body;
        std::uint32_t base;
        std::int32_t slopes;
    };
    for (const Case& c : {Case{"Image=2\n", 27, 0}, Case{"Image=3\n", 127, 8}, Case{"Image=4\n", 147, 8},
                          Case{"Image=1\n", 102, 8}, Case{"Image=0\n", 102, 8}, Case{"Image=7\n", 102, 8},
                          Case{"Image=-3\n", 102, 8}}) {
        AmberiteImageState s;
        ASSERT_TRUE(image(s, c.body, 200).has_value()) << c.body;
        EXPECT_EQ(s.base_overlay, std::optional<std::uint32_t>(c.base)) << c.body;
        EXPECT_EQ(s.density_levels, 12u);
        EXPECT_EQ(s.primary_count, 12u);
        EXPECT_EQ(s.slope_count, c.slopes) << c.body;
    }
    AmberiteImageState s;
    auto err = image(s, "Image=1\n", 102);
    ASSERT_FALSE(err.has_value());
    EXPECT_EQ(err.error().display(),
              "Invalid value for [Ore] Image: expected existing OverlayTypes slot 102 (catalog has 102 slots), got '1'");
    EXPECT_FALSE(s.base_overlay.has_value());
    EXPECT_TRUE(image(s, "Image=1\n", 103).has_value());
    EXPECT_FALSE(image(s, "Image=2\n", 27).has_value());
    EXPECT_TRUE(image(s, "Image=2\n", 28).has_value());
    // Later layers: no Image keeps the earlier run; Image 2 after 1 keeps 8 slopes.
    ASSERT_TRUE(image(s, "Image=1\n", 200).has_value());
    ASSERT_TRUE(image(s, "Value=3\n", 200).has_value());
    EXPECT_EQ(s.base_overlay, std::optional<std::uint32_t>(102));
    ASSERT_TRUE(image(s, "Image=2\n", 200).has_value());
    EXPECT_EQ(s.base_overlay, std::optional<std::uint32_t>(27));
    EXPECT_EQ(s.slope_count, 8);
    AmberiteImageState untouched;
    EXPECT_TRUE(image(untouched, "Image=-1\n", 0).has_value());
    EXPECT_FALSE(untouched.base_overlay.has_value());
}

TEST(AmberiteRegistry, UnusableKindsKeepTheirPlace) {
    IniFile f = IniFile::from_str(
        "[Riparius]\nName=Ore\nValue=25\nGrowthPercentage=0.2\nPower=3\n[Vinifera]\nValue=50\nSpread=2\n",
        IniDialect::Classic);
    std::vector<model::ProcessedAmberite> kinds(3);
    kinds[0].name = "Riparius";
    kinds[0].image.base_overlay = 102;
    kinds[0].image.density_levels = 12;
    kinds[0].image.primary_count = 12;
    kinds[0].ozzar_ext.debris_chance = 50;
    kinds[1].name = "Broken";
    kinds[2].name = "Vinifera";
    kinds[2].image = kinds[0].image;
    kinds[2].color_scheme = 4;
    std::vector<std::string> warnings;
    auto previous =
        rules_log::set_thread_sink([&](std::string_view, std::string_view m) { warnings.emplace_back(m); });
    auto reg = amberite_registry(kinds, [&](std::string_view n) { return ini::SectionReader(f.section_or_empty(n)); },
                                 false);
    rules_log::set_thread_sink(std::move(previous));
    ASSERT_EQ(reg.types().size(), 3u);
    ASSERT_NE(reg.live(0), nullptr);
    EXPECT_EQ(reg.live(0)->display_name, std::optional<std::string>("Ore"));
    EXPECT_EQ(reg.live(0)->value, 25);
    EXPECT_EQ(reg.live(0)->power, 3);
    EXPECT_EQ(reg.live(0)->growth_percentage, static_cast<double>(0.2f));
    EXPECT_EQ(reg.live(0)->spread_percentage, 0.1);
    EXPECT_EQ(reg.live(0)->ozzar_ext.debris_chance, 33);  // extension off
    EXPECT_EQ(reg.live(1), nullptr);
    ASSERT_NE(reg.live(2), nullptr);
    EXPECT_EQ(reg.live(2)->id, 2);
    EXPECT_EQ(reg.live(2)->color_scheme, 4);
    EXPECT_EQ(reg.live(2)->spread, 2);
    EXPECT_EQ(reg.live(3), nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "[Amberites] entry 1 (Broken) has no usable Image=; it is kept in place but never matches or places an "
              "overlay");
    auto oz = amberite_registry(kinds, [&](std::string_view n) { return ini::SectionReader(f.section_or_empty(n)); },
                                true);
    EXPECT_EQ(oz.live(0)->ozzar_ext.debris_chance, 50);
}

}  // namespace
}  // namespace zarnik::rules::readers
