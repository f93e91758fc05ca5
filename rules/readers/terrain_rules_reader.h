#pragma once
// Reading the land-type sections of one rules layer into the terrain rows.

#include "rules/model/terrain_rules.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// Each land type whose section the layer has gets its whole row replaced: a
// movement key missing from the section gives 1.0, not the earlier value.
void apply_terrain_pass(model::TerrainRules& rules, const ini_read::File& layer, const ini_read::Context& context);
model::TerrainRules terrain_rules_from_ini(const ini_read::File& ini, const ini_read::Context& context);

}  // namespace zarnik::rules::readers
