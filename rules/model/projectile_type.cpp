#include "rules/model/projectile_type.h"

namespace zarnik::rules::model {

ProjectileArtState initial_projectile_art() {
    ProjectileArtState a;
    a.inverse_rotates = true;
    a.spawn_delay = 3;
    a.line_trail_color = {128, 128, 128};
    a.line_trail_color_decrement = 16;
    return a;
}

void apply_projectile_art(const ProjectileArtState& art, const ProjectileImageState& img, ProjectileType& t) {
    t.image = img.image.empty() ? std::nullopt : std::optional<std::string>(img.image);
    t.shp_loads = img.shp_loads;
    t.voxel_load = img.voxel_load;
    t.color_scheme = art.color_scheme;
    t.degenerates = art.degenerates;
    t.airburst = art.airburst;
    t.inviso = art.inviso;
    t.inverse_rotates = art.inverse_rotates;
    t.flat = art.flat;
    t.anim_palette = art.anim_palette;
    t.spawn_delay = art.spawn_delay;
    t.trailer = art.trailer;
    t.use_line_trail = art.use_line_trail;
    t.line_trail_color = art.line_trail_color;
    t.line_trail_color_decrement = art.line_trail_color_decrement;
    t.anim_low = art.anim_low;
    t.anim_high = art.anim_high;
    t.anim_rate = art.anim_rate;
    t.voxel = img.voxel;
    t.theater = img.theater;
    t.new_theater = img.new_theater;
}

}  // namespace zarnik::rules::model
