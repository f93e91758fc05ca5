#include "rules/model/general_sections.h"

#include <algorithm>

#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

namespace {
bool same_name(const std::optional<std::string>& held, std::string_view name) {
    return held && util::classic::eq_ignore_ascii_case(*held, name);
}
}  // namespace

bool GeneralBuildingTypes::is_wall_overlay(std::uint8_t overlay) const {
    if (!overlay_walls.empty()) return std::find(overlay_walls.begin(), overlay_walls.end(), overlay) != overlay_walls.end();
    return overlay == 2 || overlay == 26 || overlay == 243 || overlay == 250;
}

bool GeneralBuildingTypes::stands_on_zaz_wall(std::string_view building) const {
    return same_name(wall_tower, building) || same_name(zaz_gate_one, building) || same_name(zaz_gate_two, building);
}

bool GeneralBuildingTypes::stands_on_zid_wall(std::string_view building) const {
    return same_name(zid_gate_one, building) || same_name(zid_gate_two, building);
}

bool GeneralBuildingTypes::stands_on_side_wall(std::size_t side, std::string_view building) const {
    return (side < side_gate_one.size() && same_name(side_gate_one[side], building)) ||
           (side < side_gate_two.size() && same_name(side_gate_two[side], building));
}

}  // namespace zarnik::rules::model
