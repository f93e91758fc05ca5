#pragma once
// One entry of a buildable type's prerequisite list: a classic group (any
// power plant, any factory...), a building type, or a generic group of the
// Ozzar extension.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "util/save/saved.h"

namespace zarnik::rules::model {

enum class PrerequisiteGroup : std::uint8_t { Power, Factory, Barracks, Radar, Tech, Proc };
ZARNIK_SAVED_ENUM(PrerequisiteGroup, Power, Factory, Barracks, Radar, Tech, Proc)

// "POWER", "FACTORY", "BARRACKS", "RADAR", "TECH", "PROC" in any ASCII case.
std::optional<PrerequisiteGroup> prerequisite_group_from_token(std::string_view word);

namespace prerequisite_variant {
struct Group {
    PrerequisiteGroup group = PrerequisiteGroup::Power;
    friend bool operator==(const Group&, const Group&) = default;
    ZARNIK_SAVED_NEWTYPE(Group, group)
};
struct Building {
    std::uint32_t index = 0;  // in the rule set's building table
    friend bool operator==(const Building&, const Building&) = default;
    ZARNIK_SAVED_NEWTYPE(Building, index)
};
struct GenericGroup {
    std::uint32_t index = 0;  // an Ozzar generic prerequisite group
    friend bool operator==(const GenericGroup&, const GenericGroup&) = default;
    ZARNIK_SAVED_NEWTYPE(GenericGroup, index)
};
}  // namespace prerequisite_variant

struct Prerequisite
    : std::variant<prerequisite_variant::Group, prerequisite_variant::Building, prerequisite_variant::GenericGroup> {
    using variant::variant;
    ZARNIK_SAVED_ONEOF(Prerequisite)
};

}  // namespace zarnik::rules::model
