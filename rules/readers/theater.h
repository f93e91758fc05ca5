#pragma once
// The six theaters and their fixed file names: theater INI, tile extension,
// palettes, tile archives, and the radar brightness. The table is fixed data;
// only the theater INI's name depends on the store (its INI roots and which
// files it holds).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/store/asset_store.h"

namespace zarnik::rules::readers::theater {

struct TheaterDef {
    std::string_view ini_base;
    std::string_view extension;
    std::string_view iso_palette;
    std::string_view unit_palette;
    std::string_view theater_palette;
    std::vector<std::string_view> archives;
    float radar_brightness = 1.0F;
};

struct NamedTheater {
    std::string_view name;
    TheaterDef def;
};

// The table, in its fixed order: TEMPERATE, SNOW, URBAN, LUNAR, DESERT, NEWURBAN.
const std::array<NamedTheater, 6>& theater_table();

// The definition of a theater name, ASCII case ignored; none for a name that
// names no theater.
const TheaterDef* theater_def(std::string_view theater_name);
// The tile extension, or "" when the name names no theater.
std::string_view theater_extension(std::string_view theater_name);
// The radar brightness, or 1.0 when the name names no theater.
float theater_radar_brightness(std::string_view theater_name);

// The theater INI in use for an INI base: the name under the store's INI
// roots when the store holds it (loose, through the store's name check, or in
// a mounted archive), else the name under the default roots.
std::string theater_ini_name(const assets::store::AssetStoreBase& store, std::string_view ini_base);
// The six theater INI names in table order.
std::vector<std::string> theater_ini_names(const assets::store::AssetStoreBase& store);

}  // namespace zarnik::rules::readers::theater
