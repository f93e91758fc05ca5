#pragma once
// Reading terrain object types: one layer's pass into the read state, and
// the final record from the retained section at projection.

#include <string>

#include "rules/model/terrain_object_type.h"
#include "rules/readers/ini_adapter.h"

namespace zarnik::rules::readers {

// One rules layer: "Strength" (-1, or absent while still unset, takes
// `fallback_strength`), the image named by "Image", "Foundation" from the
// image's art section, "LegalTarget", "IsVeinhole", and a radar colour read.
void read_terrain_pass(model::TerrainTypeReadState& state, model::TerrainImage& image, ini_read::Reader section,
                       const ini_read::File& art, const ini_read::Context& art_context,
                       std::int32_t fallback_strength);

model::TerrainObjectType terrain_object_from_retained(std::string name, ini_read::Reader section,
                                                      const model::TerrainTypeReadState& state,
                                                      const model::TerrainImage& image);

}  // namespace zarnik::rules::readers
