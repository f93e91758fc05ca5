#pragma once
// The terrain record of one real map cell and the small value types it
// carries: ramp and bridge directions, bridge stamp facts, tube identities and
// the animations attached to tiles. Plain values; the passes of the terrain
// library write them and everything else reads them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "map/files/map_header.h"
#include "rules/model/terrain_rules.h"
#include "util/save/saved.h"

namespace zarnik::map::terrain {

using rules::model::SpeedCostProfile;

inline constexpr std::uint8_t kMaxSlopeType = 20;
inline constexpr std::uint8_t kMaxLandType = 11;
inline constexpr std::uint8_t kLandRock = 3;
inline constexpr std::uint8_t kLandTunnel = 10;
inline constexpr std::int32_t kNoTile = 0xFFFF;

// A cell has a tile unless its index is negative or the 65535 sentinel.
constexpr bool has_tile(std::int32_t tile_index) noexcept { return tile_index >= 0 && tile_index != kNoTile; }

// The result of every cell lookup: a real cell of the grid's storage, or the
// one shared fallback cell that stands for every position outside the map.
using files::NativeCellIdentity;

inline NativeCellIdentity real_cell(std::uint64_t index) { return files::native_cell::Real{index}; }
inline NativeCellIdentity dummy_cell() { return files::native_cell::Dummy{}; }
inline bool is_dummy(const NativeCellIdentity& id) noexcept {
    return std::holds_alternative<files::native_cell::Dummy>(id);
}
// The real cell's index; none for the fallback cell.
inline std::optional<std::uint64_t> real_index(const NativeCellIdentity& id) noexcept {
    if (const auto* r = std::get_if<files::native_cell::Real>(&id)) return r->index;
    return std::nullopt;
}

enum class RampDirection : std::uint8_t { West, North, East, South };
ZARNIK_SAVED_ENUM(RampDirection, West, North, East, South)

enum class BridgeDirection : std::uint8_t { EastWest, NorthSouth, Low };
ZARNIK_SAVED_ENUM(BridgeDirection, EastWest, NorthSouth, Low)

struct BridgeLayer {
    std::uint8_t deck_level = 0;
    BridgeDirection direction = BridgeDirection::Low;
    friend bool operator==(const BridgeLayer&, const BridgeLayer&) = default;
    ZARNIK_SAVED(BridgeLayer, deck_level, direction)
};

// Bits of the classic cell flag word.
inline constexpr std::uint32_t kFlagAnchor = 0x80;
inline constexpr std::uint32_t kFlagHighBody = 0x100;
inline constexpr std::uint32_t kFlagTransition = 0x200;
inline constexpr std::uint32_t kBridgeFlags = 0x1180;
inline constexpr std::uint32_t kRetainedBridgeFlags = 0x1D80;
inline constexpr std::uint32_t kPavementDamaged = 0x2000;

enum class BridgeStampFamily : std::uint8_t { None, Nesw, Nwse };
ZARNIK_SAVED_ENUM(BridgeStampFamily, None, Nesw, Nwse)

enum class BridgeStampSlot : std::uint8_t { Anchor, Forward1, Forward2, Forward3, Opposite, ExtraDir6 };
ZARNIK_SAVED_ENUM(BridgeStampSlot, Anchor, Forward1, Forward2, Forward3, Opposite, ExtraDir6)

struct BridgeAnchorRelation {
    std::pair<std::uint16_t, std::uint16_t> anchor;
    BridgeStampSlot slot = BridgeStampSlot::Anchor;
    BridgeStampFamily family = BridgeStampFamily::None;
    std::uint8_t direction = 0;
    friend bool operator==(const BridgeAnchorRelation&, const BridgeAnchorRelation&) = default;
    ZARNIK_SAVED(BridgeAnchorRelation, anchor, slot, family, direction)
};

struct BridgeCellFacts {
    std::uint32_t raw_flags = 0;
    BridgeStampFamily family = BridgeStampFamily::None;
    std::optional<std::uint8_t> direction;
    std::optional<BridgeAnchorRelation> anchor;
    std::optional<NativeCellIdentity> native_anchor;
    std::optional<std::int16_t> fixed_deck_level;
    friend bool operator==(const BridgeCellFacts&, const BridgeCellFacts&) = default;
    ZARNIK_SAVED(BridgeCellFacts, raw_flags, family, direction, anchor, native_anchor, fixed_deck_level)
};

// An index into the grid's tube list.
using TubeId = std::uint16_t;

enum class TubeSource : std::uint8_t { AutomaticRecalcShell, ExplicitMap };
ZARNIK_SAVED_ENUM(TubeSource, AutomaticRecalcShell, ExplicitMap)

struct TubeFact {
    std::pair<std::uint16_t, std::uint16_t> entry;
    std::pair<std::uint16_t, std::uint16_t> exit;
    std::int32_t direction = 0;
    std::vector<std::int32_t> path_steps;
    TubeSource source = TubeSource::AutomaticRecalcShell;
    friend bool operator==(const TubeFact&, const TubeFact&) = default;
    ZARNIK_SAVED(TubeFact, entry, exit, direction, path_steps, source)
};

struct ResolvedTerrainCell {
    std::uint16_t rx = 0;
    std::uint16_t ry = 0;
    std::int32_t source_tile_index = 0;
    std::uint8_t source_sub_tile = 0;
    std::int32_t final_tile_index = 0;
    std::uint8_t final_sub_tile = 0;
    bool is_wood_bridge_repair_tile = false;
    std::uint8_t level = 0;
    std::uint8_t legacy_ice_byte = 0;
    bool filled_clear = false;
    std::optional<std::uint16_t> tileset_index;
    std::uint8_t land_type = 0;
    std::uint8_t slope_type = 0;
    std::uint8_t template_height = 0;
    std::int8_t height_in_pixels = 0;
    std::int32_t render_offset_x = 0;
    std::int32_t render_offset_y = 0;
    SpeedCostProfile speed_costs;
    bool accepts_smudge = false;
    bool allows_amberite = false;
    std::uint8_t variant = 0;
    bool has_ramp = false;
    std::optional<RampDirection> canonical_ramp;
    bool ground_walk_blocked = false;
    bool terrain_object_blocks = false;
    std::optional<std::int32_t> terrain_object_occupation;
    bool overlay_blocks = false;
    std::optional<std::uint8_t> overlay_zone_type;
    bool outside_playfield = false;
    std::uint8_t zone_type = 0;
    bool base_ground_walk_blocked = false;
    bool base_build_blocked = false;
    std::uint8_t base_land_type = 0;
    SpeedCostProfile base_speed_costs;
    bool has_bridge_deck = false;
    bool bridge_walkable = false;
    bool bridge_transition = false;
    std::uint8_t bridge_deck_level = 0;
    std::optional<BridgeLayer> bridge_layer;
    BridgeCellFacts bridge_facts;
    std::optional<TubeId> tube_index;
    std::array<std::uint8_t, 3> radar_left{};
    std::array<std::uint8_t, 3> radar_right{};
    bool has_damaged_data = false;

    friend bool operator==(const ResolvedTerrainCell&, const ResolvedTerrainCell&) = default;
    ZARNIK_SAVED(ResolvedTerrainCell, rx, ry, source_tile_index, source_sub_tile, final_tile_index, final_sub_tile,
                 is_wood_bridge_repair_tile, level, legacy_ice_byte, filled_clear, tileset_index, land_type,
                 slope_type, template_height, height_in_pixels, render_offset_x, render_offset_y, speed_costs,
                 accepts_smudge, allows_amberite, variant, has_ramp, canonical_ramp, ground_walk_blocked,
                 terrain_object_blocks, terrain_object_occupation, overlay_blocks, overlay_zone_type,
                 outside_playfield, zone_type, base_ground_walk_blocked, base_build_blocked, base_land_type,
                 base_speed_costs, has_bridge_deck, bridge_walkable, bridge_transition, bridge_deck_level,
                 bridge_layer, bridge_facts, tube_index, radar_left, radar_right, has_damaged_data)

    bool has_final_tile() const noexcept { return has_tile(final_tile_index); }
};

// The ramp direction of slope types 1 to 4; none for every other slope.
constexpr std::optional<RampDirection> canonical_ramp_of(std::uint8_t slope_type) noexcept {
    if (slope_type < 1 || slope_type > 4) return std::nullopt;
    return static_cast<RampDirection>(slope_type - 1);
}

struct TerrainTileAnimation {
    std::uint16_t rx = 0;
    std::uint16_t ry = 0;
    std::string anim_name;
    std::int32_t world_x = 0;
    std::int32_t world_y = 0;
    std::int32_t world_z = 0;
    std::int32_t z_adjust = 0;
    friend bool operator==(const TerrainTileAnimation&, const TerrainTileAnimation&) = default;
    ZARNIK_SAVED(TerrainTileAnimation, rx, ry, anim_name, world_x, world_y, world_z, z_adjust)
};

}  // namespace zarnik::map::terrain
