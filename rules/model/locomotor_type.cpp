#include "rules/model/locomotor_type.h"

#include <array>
#include <string>

#include "rules/ini/ini_value.h"
#include "rules/rules_log.h"
#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

namespace {

constexpr std::array<std::string_view, 10> kClsids{
    "{4A582741-9839-11D1-B709-00A024DDAFD1}", "{4A582742-9839-11D1-B709-00A024DDAFD1}",
    "{4A582744-9839-11D1-B709-00A024DDAFD1}", "{4A582746-9839-11D1-B709-00A024DDAFD1}",
    "{4A582747-9839-11D1-B709-00A024DDAFD1}", "{2BEA74E1-7CCA-11D3-BE14-00104B62A16C}",
    "{92612C46-F71F-11D1-AC9F-006008055BB5}", "{B7B49766-E576-11D3-9BD9-00104B972FE8}",
    "{4A582743-9839-11D1-B709-00A024DDAFD1}", "{55D141B8-DB94-11D1-AC98-006008055BB5}",
};

struct ZoneName {
    std::string_view name;
    MovementZone zone;
};
constexpr std::array<ZoneName, 14> kZones{{
    {"Normal", MovementZone::Normal},
    {"Crusher", MovementZone::Crusher},
    {"Destroyer", MovementZone::Destroyer},
    {"AmphibiousDestroyer", MovementZone::AmphibiousDestroyer},
    {"AmphibiousCrusher", MovementZone::AmphibiousCrusher},
    {"Amphibious", MovementZone::Amphibious},
    {"Subterranean", MovementZone::Subterranean},
    {"Subterannean", MovementZone::Subterranean},
    {"Infantry", MovementZone::Infantry},
    {"InfantryDestroyer", MovementZone::InfantryDestroyer},
    {"Fly", MovementZone::Fly},
    {"Water", MovementZone::Water},
    {"WaterBeach", MovementZone::WaterBeach},
    {"CrusherAll", MovementZone::CrusherAll},
}};

void warn_zone(std::string_view section, std::string_view text, std::string_view why) {
    std::string message = "[";
    message += section;
    message += "] MovementZone=";
    message += text;
    message += why;
    rules_log::warn(rules_log::kObjectTypeTarget, message);
}

}  // namespace

std::string_view locomotor_clsid(LocomotorKind kind) { return kClsids[static_cast<std::size_t>(kind)]; }

std::optional<LocomotorKind> kind_from_clsid(std::string_view text) {
    std::string_view v = ini::ini_value::strtrim_ascii(text);
    if (v.size() >= 2 && v.front() == '{' && v.back() == '}') v = v.substr(1, v.size() - 2);
    for (std::size_t i = 0; i < kClsids.size(); ++i) {
        if (util::classic::eq_ignore_ascii_case(kClsids[i].substr(1, 36), v)) return static_cast<LocomotorKind>(i);
    }
    return std::nullopt;
}

SpeedType speed_type_from_ini(std::string_view text) {
    constexpr std::array<std::string_view, 8> kNames{"Foot",  "Track",      "Wheel",     "Hover",
                                                     "Winged", "Float", "Amphibious", "FloatBeach"};
    const std::string_view v = ini::ini_value::strtrim_ascii(text);
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (util::classic::eq_ignore_ascii_case(kNames[i], v)) return static_cast<SpeedType>(i);
    }
    return SpeedType::Invalid;
}

MovementZone movement_zone_from_ini(std::string_view text, std::string_view section) {
    const std::string_view v = ini::ini_value::strtrim_ascii(text);
    for (const auto& z : kZones) {
        if (util::classic::eq_ignore_ascii_case(z.name, v)) return z.zone;
    }
    warn_zone(section, v, ": unknown movement zone");
    return MovementZone::Invalid;
}

MovementZone movement_zone_from_iv2_ini(std::string_view text, std::string_view section) {
    const MovementZone zone = movement_zone_from_ini(text, section);
    if (zone == MovementZone::CrusherAll) {
        warn_zone(section, ini::ini_value::strtrim_ascii(text), ": CrusherAll is not a movement zone of the base game");
        return MovementZone::Invalid;
    }
    return zone;
}

}  // namespace zarnik::rules::model
