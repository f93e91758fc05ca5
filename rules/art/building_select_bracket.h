#pragma once
// The corner or edge of a building's selection bracket that a display is
// anchored to ("Anchor.Building" of a digital display type).

#include <cstdint>
#include <optional>
#include <string_view>

#include "rules/model/art_records.h"

namespace zarnik::rules::art {

using model::BuildingSelectBracketPosition;

namespace building_select_bracket {
// "top", "lefttop", "leftbottom", "bottom", "rightbottom", "righttop" in any
// ASCII case; no trimming.
std::optional<BuildingSelectBracketPosition> parse(std::string_view text);
}  // namespace building_select_bracket

}  // namespace zarnik::rules::art
