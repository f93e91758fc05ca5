#include "rules/art/building_select_bracket.h"

#include <array>

#include "util/text/ascii.h"

namespace zarnik::rules::art::building_select_bracket {

std::optional<BuildingSelectBracketPosition> parse(std::string_view text) {
    static constexpr std::array<std::string_view, 6> kNames{"top", "lefttop", "leftbottom", "bottom", "rightbottom",
                                                            "righttop"};
    const std::string lower = util::text::ascii::lower(text);
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (lower == kNames[i]) return static_cast<BuildingSelectBracketPosition>(i);
    }
    return std::nullopt;
}

}  // namespace zarnik::rules::art::building_select_bracket
