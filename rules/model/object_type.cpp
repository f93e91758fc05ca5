#include "rules/model/object_type.h"

#include <string>

#include "rules/ini/ini_value.h"
#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

BuildCategory build_category_from_ini(std::string_view text) {
    const std::string_view v = ini::ini_value::strtrim_ascii(text);
    struct Name {
        std::string_view name;
        BuildCategory value;
    };
    constexpr Name kNames[] = {{"tech", BuildCategory::Tech},
                               {"resource", BuildCategory::Resource},
                               {"resoure", BuildCategory::Resource},
                               {"power", BuildCategory::Power},
                               {"infrastructure", BuildCategory::Infrastructure},
                               {"combat", BuildCategory::Combat}};
    for (const auto& n : kNames)
        if (util::classic::eq_ignore_ascii_case(n.name, v)) return n.value;
    return BuildCategory::Absent;
}

PipScale pip_scale_from_ini(std::string_view text) {
    constexpr std::string_view kNames[] = {"ammo", "amberite", "passengers", "power", "mindcontrol"};
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (util::classic::eq_ignore_ascii_case(kNames[i], text)) return static_cast<PipScale>(i + 1);
    return PipScale::None;
}

std::int32_t armor_index(std::string_view name) {
    constexpr std::string_view kNames[] = {"none", "flak", "plate", "light", "medium", "heavy",
                                           "wood", "steel", "concrete", "special_1", "special_2"};
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (util::classic::eq_ignore_ascii_case(kNames[i], name)) return static_cast<std::int32_t>(i);
    return 0;
}

std::uint8_t land_type_from_name(std::string_view name) {
    constexpr std::string_view kNames[] = {"Clear", "Road",  "Water", "Rock",     "Wall",   "Amberite",
                                           "Beach", "Rough", "Ice",   "Railroad", "Tunnel", "Weeds"};
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (util::classic::eq_ignore_ascii_case(kNames[i], name)) return static_cast<std::uint8_t>(i);
    return 255;
}

std::int32_t jumpjet_speed_fixed(std::int32_t v) {
    if (v >= 32768) return 2147483647;
    if (v <= -32768) return -2147483647 - 1;
    return v * 65536;
}

void JumpjetOverride::apply_to(JumpjetParams& p) const {
    if (turn_rate) p.turn_rate = *turn_rate;
    if (speed) p.speed = jumpjet_speed_fixed(*speed);
    if (climb) p.climb = *climb;
    if (crash) p.crash = *crash;
    if (height) p.height = *height;
    if (accel) p.accel = *accel;
    if (wobbles) p.wobbles = *wobbles;
    if (deviation) p.deviation = *deviation;
    if (no_wobbles) p.no_wobbles = *no_wobbles;
}

}  // namespace zarnik::rules::model
