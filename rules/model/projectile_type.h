#pragma once
// A projectile type (the classic bullet type): how a weapon's shot travels
// and looks. The art fields are kept per rules layer in a
// `ProjectileArtState` (saved with the processed rules, art_records.h) and copied onto the
// projected record by `apply_to`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/model/art_records.h"

namespace zarnik::rules::model {

using TrailColor = Rgb3;

// The Ozzar projectile extension settings.
struct BulletTypeExtRules {
    bool subject_to_buildings = false;               // "SubjectToBuildings"
    std::int32_t solid_level = 0;                    // "SolidLevel"
    bool subject_to_trenches = true;                 // "SubjectToTrenches"
    std::optional<std::int32_t> ballistic_scatter_min = 0;  // "BallisticScatter.Min", leptons
    std::optional<std::int32_t> ballistic_scatter_max = 0;  // "BallisticScatter.Max", leptons
    std::int32_t anim_length = 0;                    // "AnimLength"
    std::uint64_t airburst_spread = 0x3FF8000000000000ull;  // "AirburstSpread", f64 bits of 1.5
    std::uint64_t retarget_accuracy = 0;             // "RetargetAccuracy", f64 bits
    bool splits = false;                             // "Splits"
    bool retarget_self = true;                       // "RetargetSelf"
    std::optional<bool> around_target;               // "AroundTarget"
    bool rotating = false;                           // derived by the extension; clear here
    friend bool operator==(const BulletTypeExtRules&, const BulletTypeExtRules&) = default;
};

// The image a projectile draws: its name, the alternate (swap) image, the
// SHP files to load and the voxel model.
struct ProjectileImageState {
    std::string image;
    std::optional<std::string> image_swap;
    bool alternate_arctic_art = false;
    bool voxel = false, theater = false, new_theater = false;
    std::vector<std::string> shp_loads;
    std::optional<std::string> voxel_load;
    friend bool operator==(const ProjectileImageState&, const ProjectileImageState&) = default;
};

// The art state a projectile type's reading starts with.
ProjectileArtState initial_projectile_art();


struct ProjectileType {
    std::string name;
    std::string alpha_image;
    bool aa = false, ag = true, aa_only = false, av = false, arcing = false;
    std::int32_t rot = 0;
    bool inaccurate = false, airburst = false, floater = false, subject_to_cliffs = false,
         subject_to_elevation = false, subject_to_walls = false, very_high = false, shadow = true, dropping = false,
         level = false, proximity = false, ranged = false, flak_scatter = false, bouncy = false,
         firers_palette = false, scalable = false, vertical = false;
    std::int32_t cluster = 1;
    std::int32_t shrapnel_count = 0;
    std::int32_t detonation_altitude = 0;
    std::int32_t acceleration = 3;
    std::int32_t course_lock_duration = 0;
    std::int32_t arm = 0;
    double elasticity = 0.75;
    BulletTypeExtRules ozzar_ext;
    std::optional<std::string> shrapnel_weapon;  // set at projection
    std::optional<std::string> airburst_weapon;  // set at projection
    std::optional<std::string> image;
    std::vector<std::string> shp_loads;
    std::optional<std::string> voxel_load;
    std::optional<std::string> trailer;
    bool voxel = false, theater = false, new_theater = false;
    std::uint32_t color_scheme = 0;
    bool degenerates = false, inviso = false, inverse_rotates = true, flat = false, anim_palette = false;
    std::uint32_t anim_low = 0, anim_high = 0, anim_rate = 0;
    std::int32_t spawn_delay = 3;
    bool use_line_trail = false;
    TrailColor line_trail_color{128, 128, 128};
    std::int32_t line_trail_color_decrement = 16;
};

// Copies the art and image fields onto a projectile type.
void apply_projectile_art(const ProjectileArtState& art, const ProjectileImageState& image, ProjectileType& target);

}  // namespace zarnik::rules::model
