#include "rules/model/prerequisite.h"

#include <array>

#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

std::optional<PrerequisiteGroup> prerequisite_group_from_token(std::string_view word) {
    constexpr std::array<std::string_view, 6> kWords{"POWER", "FACTORY", "BARRACKS", "RADAR", "TECH", "PROC"};
    for (std::size_t i = 0; i < kWords.size(); ++i)
        if (util::classic::eq_ignore_ascii_case(kWords[i], word)) return static_cast<PrerequisiteGroup>(i);
    return std::nullopt;
}

}  // namespace zarnik::rules::model
