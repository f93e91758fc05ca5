#pragma once
// Candidate SHP file names of objects, building bodies and animations, in
// the order they are tried against the asset store; the first that opens
// wins.

#include <string>
#include <string_view>
#include <vector>

#include "rules/art/art_registry.h"

namespace zarnik::rules::art::art_data {

// New-theater images: theater-lettered, generic and plain pairs; others the
// plain pair (NAME.SHP, NAME.EXT).
std::vector<std::string> object_shp_candidates(const ArtRegistry* registry, std::string_view image,
                                               std::string_view theater_extension, std::string_view theater_name);
// A building body: the object candidates when its art sets "Theater", else
// the theater-lettered and generic SHP names (adjacent duplicate dropped).
std::vector<std::string> building_body_shp_candidates(const ArtRegistry* registry, std::string_view lookup_name,
                                                      std::string_view effective_image,
                                                      std::string_view theater_extension,
                                                      std::string_view theater_name);
// An animation or effect: its image loads when the registry holds them, none
// when its configuration was made without an art section, else names from
// its theater flags.
std::vector<std::string> effect_shp_candidates(bool skip_image_loads, const ArtRegistry* registry,
                                               std::string_view anim, std::string_view image,
                                               std::string_view theater_extension, std::string_view theater_name);
// The names of an entry's image load: its "Image=" (or the name), its
// theater flags and the generic retry.
std::vector<std::string> shp_load_names(std::string_view name, const ArtEntry& entry,
                                        std::string_view theater_extension, std::string_view theater_name);

}  // namespace zarnik::rules::art::art_data
