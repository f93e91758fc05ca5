#pragma once
// Building the overlay type registry from the processed rules: the overlay
// family in order, the projected rules INI and the land table.

#include <span>

#include "rules/model/overlay_types.h"
#include "rules/model/terrain_rules.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// Never fails; an empty family gives an empty registry with a warning.
model::OverlayTypeRegistry overlay_registry_from_processed(std::span<const model::ProcessedOverlay> overlays,
                                                           const ini_read::File& rules,
                                                           const ini_read::Context& context,
                                                           const model::TerrainRules& land);

}  // namespace zarnik::rules::readers
