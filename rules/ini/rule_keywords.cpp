#include "rules/ini/rule_keywords.h"

#include "rules/ini/classic_float.h"
#include "rules/ini/ini_parser.h"
#include "rules/ini/ini_value.h"
#include "rules/rules_log.h"
#include "util/text/ascii.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace zarnik::rules::ini::rule_keywords {

namespace {

using util::text::ascii::iequals;

template <std::size_t N>
std::optional<std::uint8_t> keyword(std::string_view value, const std::string_view (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (iequals(names[i], value)) return static_cast<std::uint8_t>(i);
    }
    return std::nullopt;
}

std::int32_t clamp_to_i32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::string first_chars(std::string_view value, std::size_t n) {
    return std::string(ini::ini_value::truncate_native_bytes(value, n));
}

}  // namespace

std::int32_t pitch_angle(std::int32_t current, double degrees) {
    if (degrees == -1.0) return current;
    const float radians = static_cast<float>(degrees) * static_cast<float>(std::numbers::pi / 180.0);
    return clamp_to_i32(std::nearbyint(static_cast<double>(radians) * 65536.0));
}

double roll_angle(double current, double degrees) {
    if (degrees == -1.0) return current;
    return degrees * (std::numbers::pi / 180.0);
}

std::int32_t raise_rate(std::int32_t, double value) { return ini::classic_float::ftol_f64_low(value); }

std::int32_t recharge_time(std::int32_t current, double minutes) {
    if (minutes == 0.0) return current;
    return clamp_to_i32(std::trunc(minutes * 900.0));
}

std::vector<std::string> rure_bomb_image(std::vector<std::string> current, std::string_view value) {
    std::string name = std::string(value) + ".shp";
    if (name.size() > 255) {
        std::size_t cut = 255;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    current.push_back(std::move(name));
    return current;
}

std::optional<std::string> enemy_ui_name(std::optional<std::string>, std::string_view value) {
    return first_chars(value, 31);
}

std::string group_as(std::string, std::string_view value) {
    if (is_native_none_type_name(value)) return {};
    return first_chars(value, 31);
}

std::string sw_post_dependent(std::string, std::string_view value) {
    if (is_native_none_type_name(value)) return {};
    return std::string(value);
}

std::optional<std::uint8_t> deploy_dir(std::optional<std::uint8_t> current, std::string_view value) {
    auto n = ini::ini_value::parse_ozzar_int(value);
    if (n && *n >= 0 && *n <= 7) return static_cast<std::uint8_t>(*n);
    return current;
}

std::int32_t dock_unload_facing(std::int32_t current, std::string_view value) {
    auto n = ini::ini_value::parse_ozzar_int(value);
    return n && *n >= 0 && *n <= 31 ? *n : current;
}

std::uint8_t spotlight_attached_to(std::uint8_t current, std::string_view value) {
    static constexpr std::string_view names[] = {"body", "turret", "barrel"};
    return keyword(value, names).value_or(current);
}

std::uint8_t target_zone_scan_type(std::uint8_t current, std::string_view value, std::string_view section) {
    static constexpr std::string_view names[] = {"same", "any", "inrange"};
    if (auto k = keyword(value, names)) return *k;
    rules_log::warn(rules_log::kObjectTypeTarget,
                    fmt::format("[{}] TargetZoneScanType={}: expected same, any or inrange", section, value));
    return current;
}

std::uint8_t vhp_scan(std::uint8_t current, std::string_view value) {
    static constexpr std::string_view names[] = {"none", "normal", "strong"};
    auto first = ini::ini_value::strtok(value, ",").next();
    if (!first) return current;
    return keyword(*first, names).value_or(current);
}

std::uint8_t house_selector(std::uint8_t current, std::string_view value) {
    static constexpr std::string_view names[] = {"default", "invoker", "killer",  "victim",
                                                 "civilian", "special", "neutral", "random"};
    return keyword(value, names).value_or(current);
}

std::uint8_t prism_forwarding(std::uint8_t current, std::string_view value) {
    if (iequals(value, "forward")) return 2;
    if (iequals(value, "attack")) return 3;
    if (auto yes = ini::ini_value::read_bool_decision(ini::ini_value::first_char(value))) return *yes ? 1 : 0;
    return current;
}

bool spawn_integer(bool, std::string_view value) {
    auto all_hex_fits = [&](std::string_view digits) {
        if (digits.empty()) return false;
        std::size_t significant = 0;
        bool leading = true;
        for (char c : digits) {
            if (!util::text::ascii::is_hex_digit(c)) return false;
            if (leading && c == '0') continue;
            leading = false;
            ++significant;
        }
        return significant <= 8;
    };
    if (!value.empty() && value.front() == '$') return all_hex_fits(value.substr(1));
    if (value.size() >= 2 && (value.back() == 'h' || value.back() == 'H') &&
        all_hex_fits(value.substr(0, value.size() - 1))) {
        return true;
    }
    std::string_view digits = value;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return false;
    std::uint64_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        if (magnitude > 2147483648ull) return false;
    }
    return magnitude <= (negative ? 2147483648ull : 2147483647ull);
}

std::optional<std::uint8_t> self_heal_gain_type(std::string_view value, std::string_view section) {
    static constexpr std::string_view names[] = {"noheal", "infantry", "units"};
    if (auto k = keyword(value, names)) return k;
    rules_log::warn(rules_log::kObjectTypeTarget,
                    fmt::format("[{}] SelfHealGainType={}: expected noheal, infantry or units", section, value));
    return std::nullopt;
}

}  // namespace zarnik::rules::ini::rule_keywords
