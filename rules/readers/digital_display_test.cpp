#include "rules/readers/digital_display.h"

#include <gtest/gtest.h>

namespace zarnik::rules::readers::digital_display {
namespace {

using model::DigitalHorizontalAnchor;
using model::DigitalInfoType;
using model::DigitalTextAlign;
using model::DigitalVerticalAnchor;

TEST(DigitalDisplay, WordsIgnoreCaseAndRefuseOthers) {
    for (std::string_view text : {"health", "HEALTH", "Health"})
        EXPECT_EQ(parse_info_type(text), DigitalInfoType::Health) << text;
    EXPECT_EQ(parse_info_type("FactoryProcess"), DigitalInfoType::FactoryProcess);
    EXPECT_EQ(parse_info_type("GattlingTimer"), DigitalInfoType::GattlingTimer);
    for (std::string_view text : {"", "healthy", "power", " health"})
        EXPECT_FALSE(parse_info_type(text).has_value()) << text;

    EXPECT_EQ(parse_horizontal_anchor("Centre"), DigitalHorizontalAnchor::Center);
    EXPECT_EQ(parse_horizontal_anchor("RIGHT"), DigitalHorizontalAnchor::Right);
    EXPECT_EQ(parse_vertical_anchor("bottom"), DigitalVerticalAnchor::Bottom);
    EXPECT_EQ(parse_vertical_anchor("center"), DigitalVerticalAnchor::Center);
    // "none" aligns text to the centre but is no anchor.
    EXPECT_EQ(parse_text_align("None"), DigitalTextAlign::Center);
    EXPECT_FALSE(parse_horizontal_anchor("none").has_value());
    EXPECT_FALSE(parse_vertical_anchor("none").has_value());
    EXPECT_FALSE(parse_vertical_anchor("left").has_value());
    EXPECT_FALSE(parse_text_align("").has_value());
}

TEST(DigitalDisplay, ShowTypeListIsAllOrNothing) {
    struct Case {
        std::string_view text;
        std::optional<std::uint8_t> bits;
    };
    for (const auto& [text, bits] : {
             Case{"idle, selected", 6},
             Case{"CursorHover", 1},
             Case{"all", 7},
             Case{" idle ,idle", 4},
             Case{"idle,,selected", std::nullopt},
             Case{"idle,hover", std::nullopt},
             Case{"idle,", std::nullopt},
             Case{"", std::nullopt},
         })
        EXPECT_EQ(parse_show_type(text), bits) << text;
}

TEST(DigitalDisplay, StepsKeepTheCurrentValueOnRefusal) {
    EXPECT_EQ(info_type_step(DigitalInfoType::Ammo, "bogus"), DigitalInfoType::Ammo);
    EXPECT_EQ(info_type_step(DigitalInfoType::Ammo, "shield"), DigitalInfoType::Shield);
    EXPECT_EQ(show_type_step(3, "idle,x"), 3);
    EXPECT_EQ(show_type_step(3, "idle"), 4);
    EXPECT_EQ(text_align_step(DigitalTextAlign::Right, "top"), DigitalTextAlign::Right);
    EXPECT_EQ(horizontal_anchor_step(DigitalHorizontalAnchor::Left, "right"), DigitalHorizontalAnchor::Right);
    EXPECT_EQ(vertical_anchor_step(DigitalVerticalAnchor::Top, "middle"), DigitalVerticalAnchor::Top);

    model::DigitalDisplayTypeCatalog catalog;
    catalog.types.resize(2);
    catalog.types[0].name = "Health";
    catalog.types[1].name = "AmmoBar";
    EXPECT_EQ(catalog.index_of("AMMObar"), 1U);
    EXPECT_FALSE(catalog.index_of("Ammo").has_value());
}

}  // namespace
}  // namespace zarnik::rules::readers::digital_display
