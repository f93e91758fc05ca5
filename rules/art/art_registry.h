#pragma once
// The art INI in memory: one entry per art section, found case-insensitively
// through a fold map, with the per-name side tables the simulation and the
// renderers ask (hide permission, occupancy height, theater flags). Sections
// that hold only this program's own art keys stand apart.
//
// Read here so far: the image, declared picture and model names, cameos, the
// art flags, draw and fire offsets, foundation, sequence deploy entries, frame
// counts, occupancy, docking, damage fire and muzzle flash offsets, gate
// stages, idle and active animation frames, build-up and factory doors.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rules/art/anim_runtime_config.h"
#include "rules/art/building_anims.h"
#include "rules/art/infantry_sequence.h"
#include "rules/art/object_image.h"
#include "rules/ini/ini_parser.h"
#include "rules/ini/section_reader.h"
#include "util/save/lookup_hash.h"

namespace zarnik::rules::art {

inline constexpr std::string_view kArtDataTarget = "zarnik_rules::rules::art_data";
inline constexpr std::int32_t kMaxModelSize = 1536;

using CellOffset16 = std::pair<std::int16_t, std::int16_t>;
using NumberedCells = std::array<std::optional<CellOffset16>, 8>;
using IntPair = std::array<std::int32_t, 2>;
using IntTriple = std::array<std::int32_t, 3>;

struct DeclaredModelDecl {
    std::string model;
    std::int32_t size = 0;  // leptons, 1..1536
    std::optional<std::array<std::uint8_t, 2>> voxels;
    friend bool operator==(const DeclaredModelDecl&, const DeclaredModelDecl&) = default;
};

struct DamageFireOffset {
    std::int32_t pixel_x = 0, pixel_y = 0, world_x = 0, world_y = 0;
    friend bool operator==(const DamageFireOffset&, const DamageFireOffset&) = default;
};

struct FactoryDoorArt {
    std::optional<std::string> deploying, roof_deploying, under_door, under_roof_door;
    friend bool operator==(const FactoryDoorArt&, const FactoryDoorArt&) = default;
};

struct ArtEntry {
    std::optional<std::string> image;
    std::optional<std::string> picture;
    std::optional<DeclaredModelDecl> model;
    std::optional<std::string> cameo, alt_cameo, cameo_pcx, alt_cameo_pcx, cameo_picture, alt_cameo_picture;
    std::optional<std::string> cameo_palette;
    bool new_theater = false, theater = false, scorch = false, crater = false, force_big_craters = false,
         voxel = false;
    std::int32_t y_draw_offset = 0, x_draw_offset = 0;
    std::vector<BuildingAnimConfig> building_anims;
    BuildingAnimPower building_anim_power{};
    std::optional<std::uint8_t> foundation;  // stock row
    std::optional<std::string> bib_shape;
    std::optional<std::string> palette;  // lower case
    std::optional<std::string> sequence;
    std::optional<InfantrySequenceEntry> deploy, undeploy, deployed_fire;
    IntTriple second_spawn_offset{};
    std::optional<IntPair> primary_fire_pixel_offset, secondary_fire_pixel_offset;
    bool primary_fire_dual_offset = false, is_anim_delayed_fire = false;
    std::int32_t delayed_fire_delay = 0;
    std::optional<std::uint16_t> walk_frames, firing_frames, standing_frames;
    std::int32_t facings = 8;
    std::int32_t extra_light = 0;
    IntPair queueing_cell{};
    std::vector<IntTriple> docking_offsets;
    std::vector<DamageFireOffset> damage_fire_offsets;
    std::int32_t height = 2;
    bool can_hide_things = true;
    std::int32_t occupy_height = 2;
    std::array<IntPair, 10> muzzle_flashes{};
    NumberedCells add_occupy{}, remove_occupy{};
    IntPair z_shape_point_move{};
    std::int32_t normal_z_adjust = 0;
    std::int32_t gate_stages = 9;
    IntTriple anim_idle{0, 1, 0}, anim_active{0, 1, 0}, anim_aux1{0, 1, 0}, anim_aux2{0, 1, 0};
    std::optional<std::string> buildup;
    FactoryDoorArt factory_doors;
    bool silo_damage = false, terrain_palette = false, use_buffer = false, disable_voxel_cache = false,
         disable_shadow_cache = false;
    bool can_be_hidden = true;
    bool double_thick = false;

    // Reads one art section (`art` gives the sequence sections).
    static ArtEntry read(ini::SectionReader section, const ini::IniFile& art);
};

struct BuildingHiddenOccupancyProfile {
    NumberedCells add_cells{}, remove_cells{};
    std::int32_t occupy_height = 2;
    bool can_hide_things = true;
    friend bool operator==(const BuildingHiddenOccupancyProfile&, const BuildingHiddenOccupancyProfile&) = default;
};

// A type's art section and drawn image, resolved from its ID and rules image.
struct ResolvedObjectArt {
    std::string art_key;   // upper case
    std::string image_id;  // upper case
    const ArtEntry* entry = nullptr;
};

class ArtRegistry {
public:
    template <typename V>
    using NameMap = std::unordered_map<std::string, V, util::save::lookup_hash::Hash<std::string>>;

    static ArtRegistry empty() { return {}; }
    // Reads every section of the art INI; `context` gives the dialect and the
    // recorder that notes the keys found.
    static ArtRegistry from_ini(const ini::IniFile& art, ini::ReadContext context = {});

    const ArtEntry* get(std::string_view image) const;
    const ArtEntry* exact_entry(std::string_view section) const;
    // The section name as written and its entry, ordinary sections first,
    // then own-key sections.
    std::optional<std::pair<std::string_view, const ArtEntry*>> declared_entry(std::string_view name) const;
    bool use_buffer(std::string_view section) const;
    bool can_be_hidden(std::string_view section) const;
    IntPair draw_offsets(std::string_view image) const;
    std::int32_t occupy_height(std::string_view name) const;
    bool can_hide_things(std::string_view name) const;
    // (Theater, NewTheater) of an upper-cased section name.
    std::optional<std::pair<bool, bool>> theater_flags(std::string_view upper_name) const;
    BuildingHiddenOccupancyProfile building_hidden_occupancy_profile(std::string_view type_name,
                                                                     std::string_view image) const;
    // (upper-cased name, entry) of every ordinary section, in map order.
    std::vector<std::pair<std::string_view, const ArtEntry*>> iter_entries() const;
    std::size_t size() const { return entries_.size(); }
    // Cameos the art section under the type's art key declares.
    std::optional<std::string> resolve_declared_cameo_id(std::string_view type_id, std::string_view image) const;
    std::optional<std::string> resolve_declared_alt_cameo_id(std::string_view type_id, std::string_view image) const;
    std::pair<const std::optional<std::string>*, const std::optional<std::string>*> resolve_declared_pcx_cameos(
        std::string_view type_id, std::string_view image) const;
    const std::optional<std::string>* resolve_declared_cameo_palette(std::string_view type_id,
                                                                     std::string_view image) const;
    std::pair<const std::optional<std::string>*, const std::optional<std::string>*> resolve_declared_cameo_pictures(
        std::string_view type_id, std::string_view image) const;

    // Every animation name of the building records, ASCII upper case, sorted, once each.
    std::vector<std::string> building_anim_roots() const;

    ResolvedObjectArt resolve_object_art(std::string_view type_id, std::string_view image) const;
    std::string resolve_effective_image_id(std::string_view type_id, std::string_view image) const;
    const ArtEntry* resolve_metadata_entry(std::string_view type_id, std::string_view image) const;

    // Animation configurations, by name in any ASCII letter case.
    std::optional<AnimConfigHandle> anim_config_handle(std::string_view name) const;
    const AnimTypeRuntimeConfig* anim_runtime_config(std::string_view name) const;
    AnimConfigs& anim_configs() { return anim_configs_; }
    const AnimConfigs& anim_configs() const { return anim_configs_; }

    // The SHP loads of an animation's image state (ASCII-upper-cased name),
    // or none when the animation has no state here.
    const std::vector<ObjectImageLoad>* anim_image_loads(std::string_view name) const;
    // Files the image state of an animation type under its ASCII-upper-cased name.
    void set_anim_image_state(std::string_view name, ObjectImageState state);

private:
    AnimConfigs anim_configs_;
    NameMap<ArtEntry> entries_;
    NameMap<std::string> entry_names_;
    NameMap<ArtEntry> own_entries_;
    NameMap<std::string> own_entry_names_;
    std::unordered_map<std::string, bool> hide_permission_;
    std::unordered_map<std::string, std::int32_t> occupancy_heights_;
    std::unordered_map<std::string, std::pair<bool, bool>> theater_flags_;
    std::unordered_map<std::string, ObjectImageState> anim_image_states_;
};

// The key of an image entry for a name: ASCII names upper-cased in ASCII,
// others with full Unicode case mapping; no trimming.
std::string fold_art_name(std::string_view name);
// The eight numbered cell offsets "<prefix>1" to "<prefix>8".
NumberedCells parse_numbered_cell_offsets(ini::SectionReader section, std::string_view prefix);

}  // namespace zarnik::rules::art
