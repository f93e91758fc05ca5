#include "rules/model/art_records.h"

#include "util/classic/string_routines.h"

namespace zarnik::rules::model {

std::optional<std::size_t> DigitalDisplayTypeCatalog::index_of(std::string_view name) const {
    for (std::size_t i = 0; i < types.size(); ++i)
        if (util::classic::eq_ignore_ascii_case(types[i].name, name)) return i;
    return std::nullopt;
}

std::optional<std::uint8_t> retained_overlay_land(const OverlayTypeFlags& flags, std::uint8_t overlay_value) {
    constexpr std::uint8_t kWall = 4, kRailroad = 9;
    if (flags.land == kWall || flags.land == kRailroad || flags.no_use_tile_land_type) return flags.land;
    if (flags.amberite) {
        if (overlay_value < 5) return flags.land;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace zarnik::rules::model
