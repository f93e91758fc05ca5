#include "rules/model/mission_type.h"

#include <array>

#include "util/classic/string_routines.h"
#include "util/text/utf8.h"

namespace zarnik::rules::model {

namespace {

constexpr std::array<std::string_view, 32> kMapNames{
    "Sleep",    "Attack",   "Move",        "QMove",      "Retreat",      "Guard",         "Sticky",
    "Enter",    "Capture",  "Eaten",       "Harvest",    "Area Guard",   "Return",        "Stop",
    "Ambush",   "Hunt",     "Unload",      "Sabotage",   "Construction", "Selling",       "Repair",
    "Rescue",   "Missile",  "Harmless",    "Open",       "Patrol",       "Paradrop Approach",
    "Paradrop Overfly",     "Wait",        "Attack Move", "Spyplane Approach", "Spyplane Overfly",
};

}  // namespace

std::string_view mission_map_name(MissionType m) {
    const auto v = static_cast<std::uint16_t>(m);
    return v < kMapNames.size() ? kMapNames[v] : std::string_view{};
}

std::optional<MissionType> mission_from_map_name(std::string_view text) {
    const std::string_view v = util::text::utf8::trim(text);
    if (v.empty()) return std::nullopt;
    for (std::size_t i = 0; i < kMapNames.size(); ++i) {
        if (util::classic::eq_ignore_ascii_case(kMapNames[i], v)) return static_cast<MissionType>(i);
    }
    return std::nullopt;
}

}  // namespace zarnik::rules::model
