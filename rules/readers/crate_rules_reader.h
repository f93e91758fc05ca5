#pragma once
// One rules layer's [CrateRules] and [Powerups]: each layer changes only what
// it names (a [Powerups] section rewrites every row's weight and animation).
// Type names and sounds resolve through the caller: the pass processor and
// the sound registry.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "rules/model/crate_rules.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// The position of an existing Animation type, ASCII case ignored.
using FindAnimation = std::function<std::optional<std::uint32_t>(std::string_view)>;

struct CrateResolvers {
    // A type name of the family (constructed within its bound when new) to its
    // resolved key; none when the family refuses it.
    std::function<std::optional<std::string>(std::string_view)> overlay, vehicle;
    // A sound name to its registered name; none for an unknown name.
    std::function<std::optional<std::string>(std::string_view)> sound;
};

void apply_powerups_pass(model::PowerupTable& table, const ini_read::File& layer, const ini_read::Context& context,
                         const FindAnimation& find_animation);

void apply_crate_rules_pass(model::CrateRules& rules, const ini_read::File& layer, const ini_read::Context& context,
                            const CrateResolvers& resolve);

}  // namespace zarnik::rules::readers
