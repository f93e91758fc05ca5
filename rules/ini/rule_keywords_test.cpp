#include "rules/ini/rule_keywords.h"

#include "rules/ini/pellux_readers.h"
#include "rules/ini/section_reader.h"
#include "rules/rules_log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarnik::rules::ini::rule_keywords {
namespace {

IniSection with(std::string_view value) {
    IniSection s{"Unit"};
    s.set("K", value);
    return s;
}

template <typename T, typename F>
T read(std::string_view value, std::size_t size, T start, F step) {
    return read_string_with(with(value), "K", size, start, [&](std::size_t, T cur, std::string_view v) {
        return step(std::move(cur), v);
    });
}

TEST(RuleKeywords, NumbersWithUnits) {
    EXPECT_EQ(read_double_with(with("-1"), "K", 0x595C, pitch_angle), 0x595C);
    const float product = 90.0f * static_cast<float>(3.14159265358979323846 / 180.0);
    EXPECT_EQ(read_double_with(with("90"), "K", 0x595C, pitch_angle),
              static_cast<std::int32_t>(std::nearbyint(static_cast<double>(product) * 65536.0)));
    EXPECT_NEAR(read_double_with(with("90"), "K", 0x595C, pitch_angle), 102944, 1);
    EXPECT_EQ(read_double_with(with("abc"), "K", 0x595C, pitch_angle), 0);
    EXPECT_EQ(read_double_with(with("1e30"), "K", 0, pitch_angle), INT32_MAX);
    EXPECT_DOUBLE_EQ(read_double_with(with("180"), "K", 0.5, roll_angle), 3.14159265358979323846);
    EXPECT_EQ(read_double_with(with("-1"), "K", 0.5, roll_angle), 0.5);
    EXPECT_EQ(read_double_with(with("5"), "K", 4500, recharge_time), 4500);
    EXPECT_EQ(read_double_with(with("0"), "K", 77, recharge_time), 77);
    EXPECT_EQ(read_double_with(with("0.5"), "K", 4500, recharge_time), 450);
    EXPECT_EQ(read_double_with(with("x"), "K", 77, recharge_time), 77);
    EXPECT_EQ(read_double_with(with("-7.9"), "K", 3, raise_rate), -7);
    EXPECT_EQ(read_double_with(with("x"), "K", 3, raise_rate), 0);
}

TEST(RuleKeywords, TextsAndKeywords) {
    EXPECT_EQ(read<std::vector<std::string>>("bomb", 2048, {}, rure_bomb_image), (std::vector<std::string>{"bomb.shp"}));
    EXPECT_EQ(read<std::optional<std::string>>("none", 2048, {}, enemy_ui_name), "none");
    EXPECT_EQ(read<std::string>("<none>", 2048, "x", group_as), "");
    EXPECT_EQ(read<std::string>(std::string(40, 'g'), 2048, "x", group_as), std::string(31, 'g'));
    EXPECT_EQ(read<std::string>("NONE", 25, "x", sw_post_dependent), "");
    EXPECT_EQ(read<std::string>(std::string(30, 'p'), 25, "x", sw_post_dependent), std::string(24, 'p'));

    using O8 = std::optional<std::uint8_t>;
    EXPECT_EQ(read<O8>("7", 2048, O8{3}, deploy_dir), 7);
    EXPECT_EQ(read<O8>("8", 2048, O8{3}, deploy_dir), 3);
    EXPECT_EQ(read<std::int32_t>("31", 2048, 5, dock_unload_facing), 31);
    EXPECT_EQ(read<std::int32_t>("32", 2048, 5, dock_unload_facing), 5);
    EXPECT_EQ(read<std::uint8_t>("TURRET", 2048, 9, spotlight_attached_to), 1);
    EXPECT_EQ(read<std::uint8_t>("  ", 2048, 9, spotlight_attached_to), 9);
    EXPECT_EQ(read<std::uint8_t>("mast", 2048, 9, spotlight_attached_to), 9);
    EXPECT_EQ(read<std::uint8_t>("normal,strong", 128, 9, vhp_scan), 1);
    EXPECT_EQ(read<std::uint8_t>(",strong", 128, 9, vhp_scan), 2);
    EXPECT_EQ(read<std::uint8_t>("normal ,x", 128, 9, vhp_scan), 9);
    EXPECT_EQ(read<std::uint8_t>("Random", 2048, 9, house_selector), 7);
    EXPECT_EQ(read<std::uint8_t>("Yes", 2048, 9, prism_forwarding), 1);
    EXPECT_EQ(read<std::uint8_t>("0", 2048, 9, prism_forwarding), 0);
    EXPECT_EQ(read<std::uint8_t>("attack", 2048, 9, prism_forwarding), 3);
    EXPECT_EQ(read<std::uint8_t>("maybe", 2048, 9, prism_forwarding), 9);

    for (const char* ok : {"-2147483648", "$FFFFFFFF", "0ffh", "2147483647", "+5", "$00000000ff"}) {
        EXPECT_TRUE(read<bool>(ok, 64, false, spawn_integer)) << ok;
    }
    for (const char* bad : {"2147483648", "$", "12a", "1 2", "$1FFFFFFFF", "h", "-"}) {
        EXPECT_FALSE(read<bool>(bad, 64, true, spawn_integer)) << bad;
    }
}

TEST(RuleKeywords, WarningsNameTheSection) {
    std::vector<std::string> warnings;
    auto previous = rules_log::set_thread_sink([&](std::string_view target, std::string_view m) {
        EXPECT_EQ(target, rules_log::kObjectTypeTarget);
        warnings.emplace_back(m);
    });
    IniSection s = with("closest");
    auto scan = read_string_with(s, "K", 2048, std::uint8_t{0}, [&](std::size_t, std::uint8_t cur, std::string_view v) {
        return target_zone_scan_type(cur, v, s.name());
    });
    EXPECT_EQ(scan, 0);
    EXPECT_EQ(read_string_with(with("InRange"), "K", 2048, std::uint8_t{0}, [](std::size_t, std::uint8_t c, std::string_view v) {
        return target_zone_scan_type(c, v, "X");
    }), 2);
    IniSection heal = with("vehicles");
    auto kind = read_pellux_nullable_with<std::uint8_t>(heal, "K", std::uint8_t{1}, [&](std::string_view v) {
        return self_heal_gain_type(v, heal.name());
    });
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(read_pellux_nullable_with<std::uint8_t>(with("Units"), "K", std::nullopt, [](std::string_view v) {
        return self_heal_gain_type(v, "X");
    }), 2);
    rules_log::set_thread_sink(std::move(previous));
    EXPECT_EQ(warnings, (std::vector<std::string>{"[Unit] TargetZoneScanType=closest: expected same, any or inrange",
                                                  "[Unit] SelfHealGainType=vehicles: expected noheal, infantry or units"}));
}

}  // namespace
}  // namespace zarnik::rules::ini::rule_keywords
