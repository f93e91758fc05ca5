#pragma once
// Art-side rule records that travel with the processed rules into saves:
// building power-up art, upgrades, lights and extra power, Amberite images,
// projectile art, terrain object read state, forest fire, aircraft trailers,
// insignia, digital display types, and the overlay land rule.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/save/saved.h"

namespace zarnik::rules::model {

using Xyz = std::array<std::int32_t, 3>;
using Rgb3 = std::array<std::uint8_t, 3>;
using Xy = std::array<std::int32_t, 2>;

struct BuildingPowerUpArt {
    std::string normal_name, damaged_name;
    Xyz location{};
    std::int32_t y_sort = 0;
    friend bool operator==(const BuildingPowerUpArt&, const BuildingPowerUpArt&) = default;
    ZARNIK_SAVED(BuildingPowerUpArt, normal_name, damaged_name, location, y_sort)
};

struct BuildingUpgradeRules {
    std::string host;
    std::int32_t level = 0, slots = 0;
    std::array<BuildingPowerUpArt, 3> power_up_art{};
    friend bool operator==(const BuildingUpgradeRules&, const BuildingUpgradeRules&) = default;
    ZARNIK_SAVED(BuildingUpgradeRules, host, level, slots, power_up_art)
};

struct BuildingLightRules {
    std::int32_t visibility_leptons = 0, intensity_units = 0;
    Xyz tint_units{};
    friend bool operator==(const BuildingLightRules&, const BuildingLightRules&) = default;
    ZARNIK_SAVED(BuildingLightRules, visibility_leptons, intensity_units, tint_units)
};

struct BuildingExtraPower {
    std::int32_t output = 0, drain = 0;
    friend bool operator==(const BuildingExtraPower&, const BuildingExtraPower&) = default;
    ZARNIK_SAVED(BuildingExtraPower, output, drain)
};

struct AmberiteImageState {
    std::optional<std::uint32_t> base_overlay;
    std::uint32_t density_levels = 0, primary_count = 0;
    std::int32_t slope_count = 0;
    friend bool operator==(const AmberiteImageState&, const AmberiteImageState&) = default;
    ZARNIK_SAVED(AmberiteImageState, base_overlay, density_levels, primary_count, slope_count)
};

struct ProjectileArtState {
    std::uint32_t color_scheme = 0;
    bool degenerates = false, airburst = false, inviso = false, inverse_rotates = false, flat = false,
         anim_palette = false;
    std::uint8_t anim_low = 0, anim_high = 0, anim_rate = 0;
    std::int32_t spawn_delay = 0;
    std::optional<std::string> trailer;
    bool use_line_trail = false;
    Rgb3 line_trail_color{};
    std::int32_t line_trail_color_decrement = 0;
    friend bool operator==(const ProjectileArtState&, const ProjectileArtState&) = default;
    ZARNIK_SAVED(ProjectileArtState, color_scheme, degenerates, airburst, inviso, inverse_rotates, flat, anim_palette,
                 anim_low, anim_high, anim_rate, spawn_delay, trailer, use_line_trail, line_trail_color,
                 line_trail_color_decrement)
};

struct TerrainRadarColorReadPass {
    std::optional<std::string> image, radar_color;
    friend bool operator==(const TerrainRadarColorReadPass&, const TerrainRadarColorReadPass&) = default;
    ZARNIK_SAVED(TerrainRadarColorReadPass, image, radar_color)
};

struct TerrainTypeReadState {
    std::int32_t strength = 0;
    std::uint8_t foundation = 0;
    std::optional<bool> occupy_list_bound;
    std::vector<TerrainRadarColorReadPass> reads;
    bool is_logic = false, is_veinhole = false, legal_target = false;
    friend bool operator==(const TerrainTypeReadState&, const TerrainTypeReadState&) = default;
    ZARNIK_SAVED(TerrainTypeReadState, strength, foundation, occupy_list_bound, reads, is_logic, is_veinhole,
                 legal_target)
};

struct ForestFireRules {
    std::vector<std::string> tree_fire;
    std::uint64_t tree_flammability = 0;  // f64 bits
    friend bool operator==(const ForestFireRules&, const ForestFireRules&) = default;
    ZARNIK_SAVED(ForestFireRules, tree_fire, tree_flammability)
};

struct AircraftTrailer {
    std::optional<std::string> animation;
    std::int32_t spawn_delay = 0;
    friend bool operator==(const AircraftTrailer&, const AircraftTrailer&) = default;
    ZARNIK_SAVED(AircraftTrailer, animation, spawn_delay)
};

struct InsigniaType {
    std::string name;
    std::array<std::vector<std::string>, 3> images;  // rookie, veteran, elite
    Xyz frames{};
    friend bool operator==(const InsigniaType&, const InsigniaType&) = default;
    ZARNIK_SAVED(InsigniaType, name, images, frames)
};

struct InsigniaTypeCatalog {
    std::vector<InsigniaType> types;
    friend bool operator==(const InsigniaTypeCatalog&, const InsigniaTypeCatalog&) = default;
    ZARNIK_SAVED(InsigniaTypeCatalog, types)
};

struct OzzarInsignia {
    std::array<std::vector<std::string>, 3> images;
    Xyz frames{};
    std::optional<bool> show_enemy;
    friend bool operator==(const OzzarInsignia&, const OzzarInsignia&) = default;
    ZARNIK_SAVED(OzzarInsignia, images, frames, show_enemy)
};

// ---- Digital displays ----
enum class DigitalTextAlign : std::uint8_t { Left, Center, Right };
ZARNIK_SAVED_ENUM(DigitalTextAlign, Left, Center, Right)
enum class DigitalHorizontalAnchor : std::uint8_t { Left, Center, Right };
ZARNIK_SAVED_ENUM(DigitalHorizontalAnchor, Left, Center, Right)
enum class DigitalVerticalAnchor : std::uint8_t { Top, Center, Bottom };
ZARNIK_SAVED_ENUM(DigitalVerticalAnchor, Top, Center, Bottom)
enum class BuildingSelectBracketPosition : std::uint8_t { Top, LeftTop, LeftBottom, Bottom, RightBottom, RightTop };
ZARNIK_SAVED_ENUM(BuildingSelectBracketPosition, Top, LeftTop, LeftBottom, Bottom, RightBottom, RightTop)
enum class DigitalInfoType : std::uint8_t {
    Health, Shield, Ammo, MindControl, Spawns, Passengers, Amberite, Experience, Occupants, GattlingStage, Rof,
    Reload, SpawnTimer, GattlingTimer, ProduceCash, PassengerKill, AutoDeath, SuperWeapon, IronCurtain, TemporalLife,
    FactoryProcess,
};
ZARNIK_SAVED_ENUM(DigitalInfoType, Health, Shield, Ammo, MindControl, Spawns, Passengers, Amberite, Experience,
                  Occupants, GattlingStage, Rof, Reload, SpawnTimer, GattlingTimer, ProduceCash, PassengerKill,
                  AutoDeath, SuperWeapon, IronCurtain, TemporalLife, FactoryProcess)

struct DigitalDisplayType {
    std::string name;
    std::array<Rgb3, 3> text_color{};
    bool text_background = false;
    Xy offset{};
    std::optional<Xy> offset_shield_delta;
    DigitalTextAlign align = DigitalTextAlign::Left;
    DigitalHorizontalAnchor anchor_horizontal = DigitalHorizontalAnchor::Left;
    DigitalVerticalAnchor anchor_vertical = DigitalVerticalAnchor::Top;
    BuildingSelectBracketPosition anchor_building = BuildingSelectBracketPosition::Top;
    std::optional<std::string> shape;
    std::vector<std::string> shape_history;
    std::optional<std::string> palette;
    std::optional<Xy> shape_spacing;
    bool shape_percentage_frame = false;
    bool percentage = false;
    std::optional<bool> hide_max_value;
    std::uint8_t visible_to_houses = 0;  // AffectedHouse mask
    bool visible_to_houses_observer = false;
    bool visible_in_special_state = false;
    DigitalInfoType info_type = DigitalInfoType::Health;
    std::int32_t info_index = 0;
    std::optional<std::int32_t> value_scale_divisor;
    bool value_as_timer = false;
    std::uint8_t show_type = 0;  // DigitalShowType mask
    friend bool operator==(const DigitalDisplayType&, const DigitalDisplayType&) = default;
    ZARNIK_SAVED(DigitalDisplayType, name, text_color, text_background, offset, offset_shield_delta, align,
                 anchor_horizontal, anchor_vertical, anchor_building, shape, shape_history, palette, shape_spacing,
                 shape_percentage_frame, percentage, hide_max_value, visible_to_houses, visible_to_houses_observer,
                 visible_in_special_state, info_type, info_index, value_scale_divisor, value_as_timer, show_type)
};

struct DigitalDisplayTypeCatalog {
    std::vector<DigitalDisplayType> types;
    friend bool operator==(const DigitalDisplayTypeCatalog&, const DigitalDisplayTypeCatalog&) = default;
    ZARNIK_SAVED(DigitalDisplayTypeCatalog, types)
    // The position of a type by name, ASCII case ignored.
    std::optional<std::size_t> index_of(std::string_view name) const;
};

// ---- Overlays ----
// One overlay type's flags; the land type's semantics (speed costs, ground
// blocked) are kept by the overlay registry beside them.
struct OverlayTypeFlags {
    std::uint8_t land = 0;  // land type code, Clear 0 ... Weeds 11
    bool amberite = false;
    bool no_use_tile_land_type = true;
    std::optional<std::string> object_crush_sound;
    std::optional<std::string> overlay_cell_anim;
    std::optional<std::array<std::uint8_t, 3>> radar_color;
    std::int32_t strength = 1;
    std::int32_t overlay_damage_levels = 1;
    bool chain_reaction = false;
    bool overlay_explodes = false;
    bool wall = false;
    bool draw_flat = true;
    bool wood_armor = false;
    bool legal_target = true;
    bool is_veins = false;
    bool is_veinhole_monster = false;
    bool gate = false;
    bool crushable = false;
    bool is_crate = false;
    bool crate_trigger = false;
    bool overrides = false;
    bool is_rubble = false;
    bool is_a_rock = false;
    bool wheel_cost_zero = false;
    bool bridge = false;
    bool ground_blocked = false;
};

// The land type an overlay imposes on its cell, if any.
std::optional<std::uint8_t> retained_overlay_land(const OverlayTypeFlags& flags, std::uint8_t overlay_value);

// The SHP files that may draw an overlay type: for each image load of its
// image state, in order, the names `shp_names(load)` gives for the theater,
// concatenated with repeats kept. No image state, no candidates. The image
// state and its loads belong to the art data; this is the rules' walk over them.
template <typename Load, typename ShpNames>
std::vector<std::string> overlay_shp_candidates(const std::vector<Load>* image_loads, ShpNames&& shp_names) {
    std::vector<std::string> out;
    if (image_loads == nullptr) return out;
    for (const Load& load : *image_loads) {
        for (auto&& name : shp_names(load)) out.emplace_back(std::forward<decltype(name)>(name));
    }
    return out;
}

}  // namespace zarnik::rules::model
