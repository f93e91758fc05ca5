#include <gtest/gtest.h>

#include <optional>

#include "assets/install/extension_setting.h"
#include "assets/install/ozzar_launch.h"

namespace zarnik::assets::install {
namespace {

TEST(OzzarLaunchTest, OzzarFlag) {
    ozzar_launch::open_for_play(true);
    EXPECT_TRUE(ozzar_launch::game_ships_ozzar());
    ozzar_launch::open_for_play(false);
    EXPECT_FALSE(ozzar_launch::game_ships_ozzar());
}

TEST(OzzarLaunchTest, SettingTexts) {
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"auto", 0},   {" AUTO ", 0}, {" on ", 1},     {"Yes", 1},        {"TRUE", 1}, {"1", 1},
        {"0", 2},      {"no", 2},     {"Off", 2},      {"false", 2},      {"2", {}},   {"enabled", {}},
        {"", {}},      {"o n", {}},
    };
    for (const auto& c : cases) {
        auto e = ExtensionSetting::parse(c.text);
        auto o = OzzarSetting::parse(c.text);
        ASSERT_EQ(e.has_value(), c.value.has_value()) << c.text;
        ASSERT_EQ(o.has_value(), c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_EQ(static_cast<int>(*e), *c.value) << c.text;
            EXPECT_EQ(static_cast<int>(*o), *c.value) << c.text;
        }
        EXPECT_EQ(static_cast<int>(ExtensionSetting::from_ini_text(c.text)), c.value.value_or(0));
        EXPECT_EQ(static_cast<int>(OzzarSetting::from_ini_text(c.text)), c.value.value_or(0));
    }
}

}  // namespace
}  // namespace zarnik::assets::install
