#pragma once
// SHP file-name candidates: the classic theater-letter convention, which
// rewrites the second letter of an image name for the map's theater, and the
// ordered name lists tried against the asset store.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarnik::rules::art::art_data {

// The name with its second character replaced by the theater's letter
// (unchanged for names of at most one byte or an unknown theater).
std::string apply_theater_letter(std::string_view name, std::string_view theater);
// The name with its second character replaced by G.
std::string apply_generic_letter(std::string_view name);
// (theater-lettered, generic) names; the caller upper-cases first.
std::pair<std::string, std::string> theater_shp_names(std::string_view name, std::string_view theater);
// GA, GT, NA, NT, CA, CT.
bool has_hardcoded_new_theater_prefix(std::string_view upper_name);
// Appends unless already present.
void push_candidate(std::vector<std::string>& list, std::string name);
// base.SHP, then base.EXT with the extension upper-cased.
void push_shp_pair(std::vector<std::string>& list, std::string_view base, std::string_view extension);
// T.SHP and G.SHP of the ASCII-upper-cased name; not deduplicated.
std::pair<std::string, std::string> building_shp_names(std::string_view name, std::string_view theater);
// NAME.VXL and NAME.HVA (full case mapping).
std::pair<std::string, std::string> voxel_asset_names(std::string_view name);

}  // namespace zarnik::rules::art::art_data
