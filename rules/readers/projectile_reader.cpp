#include "rules/readers/projectile_reader.h"

#include <algorithm>
#include <utility>

#include "rules/ini/ini_value.h"

namespace zarnik::rules::readers {

namespace ir = ini_read;
namespace iv = ini::ini_value;
using model::ProjectileImageState;
using model::ProjectileType;

namespace {

constexpr std::size_t kNameChars = 24;

std::string cut_name(std::string_view s) { return std::string(iv::truncate_native_bytes(s, kNameChars)); }

// The SHP the final image needs, once (an image name the section replaces
// later loads nothing).
void load_unowned_shp(ProjectileImageState& img) {
    if (img.image.empty() || img.voxel) return;
    if (std::find(img.shp_loads.begin(), img.shp_loads.end(), img.image) == img.shp_loads.end())
        img.shp_loads.push_back(img.image);
}

std::uint8_t low8(std::int32_t v) { return static_cast<std::uint8_t>(v); }

}  // namespace

model::BulletTypeExtRules read_bullet_ext(ir::Reader in) {
    model::BulletTypeExtRules b;
    auto scope = ir::ozzar_scope(in);
    b.subject_to_buildings = ir::read_ozzar_bool(in, "SubjectToBuildings", b.subject_to_buildings);
    b.solid_level = ir::read_ozzar_int(in, "SolidLevel", b.solid_level);
    b.subject_to_trenches = ir::read_ozzar_bool(in, "SubjectToTrenches", b.subject_to_trenches);
    b.ballistic_scatter_min = ir::read_ozzar_nullable_leptons(in, "BallisticScatter.Min", b.ballistic_scatter_min);
    b.ballistic_scatter_max = ir::read_ozzar_nullable_leptons(in, "BallisticScatter.Max", b.ballistic_scatter_max);
    b.anim_length = ir::read_ozzar_int(in, "AnimLength", b.anim_length);
    b.airburst_spread = ir::read_ozzar_double_bits(in, "AirburstSpread", b.airburst_spread);
    b.retarget_accuracy = ir::read_ozzar_double_bits(in, "RetargetAccuracy", b.retarget_accuracy);
    b.splits = ir::read_ozzar_bool(in, "Splits", b.splits);
    b.retarget_self = ir::read_ozzar_bool(in, "RetargetSelf", b.retarget_self);
    b.around_target = ir::read_ozzar_nullable_bool(in, "AroundTarget", b.around_target);
    return b;
}

ProjectileType read_projectile(std::string name, ir::Reader in, std::optional<ir::Reader> art) {
    ProjectileType p;
    p.alpha_image = ir::read_object_alpha_image(in, "");
    p.aa = ir::read_bool(in, "AA", false);
    p.ag = ir::read_bool(in, "AG", true);
    p.aa_only = ir::thrane_read(in, [&] { return ir::read_bool(in, "AAOnly", false); });
    p.av = ir::read_bool(in, "AV", false);
    p.arcing = ir::read_bool(in, "Arcing", false);
    p.rot = ir::read_int(in, "ROT", 0);
    p.inaccurate = ir::read_bool(in, "Inaccurate", false);
    p.airburst = ir::read_bool(in, "Airburst", false);
    struct Flag {
        const char* key;
        bool ProjectileType::*field;
        bool def;
    };
    static constexpr Flag kFlags[] = {
        {"Floater", &ProjectileType::floater, false},
        {"SubjectToCliffs", &ProjectileType::subject_to_cliffs, false},
        {"SubjectToElevation", &ProjectileType::subject_to_elevation, false},
        {"SubjectToWalls", &ProjectileType::subject_to_walls, false},
        {"VeryHigh", &ProjectileType::very_high, false},
        {"Shadow", &ProjectileType::shadow, true},
        {"Dropping", &ProjectileType::dropping, false},
        {"Level", &ProjectileType::level, false},
        {"Proximity", &ProjectileType::proximity, false},
        {"Ranged", &ProjectileType::ranged, false},
        {"FlakScatter", &ProjectileType::flak_scatter, false},
        {"Bouncy", &ProjectileType::bouncy, false},
        {"FirersPalette", &ProjectileType::firers_palette, false},
        {"Scalable", &ProjectileType::scalable, false},
        {"Vertical", &ProjectileType::vertical, false},
    };
    for (const auto& f : kFlags) p.*f.field = ir::read_bool(in, f.key, f.def);
    p.cluster = std::min(ir::read_int(in, "Cluster", 1), 256);
    p.shrapnel_count = std::clamp(ir::read_int(in, "ShrapnelCount", 0), -256, 256);
    p.detonation_altitude = ir::read_int(in, "DetonationAltitude", 0);
    p.acceleration = ir::read_int(in, "Acceleration", 3);
    p.course_lock_duration = ir::read_int(in, "CourseLockDuration", 0);
    p.arm = ir::read_int(in, "Arm", 0);
    p.elasticity = ir::read_double(in, "Elasticity", 0.75);
    if (ir::ozzar(in)) p.ozzar_ext = read_bullet_ext(in);

    ProjectileImageState img;
    img.image = cut_name(name);
    if (auto v = ir::read_name(in, "Image", kNameChars + 1)) img.image = std::string(*v);
    img.image_swap.reset();
    img.alternate_arctic_art = ir::read_bool(in, "AlternateArcticArt", false);
    if (art) {
        img.theater = ir::read_bool(*art, "Theater", false);
        img.new_theater = ir::read_bool(*art, "NewTheater", false);
        img.voxel = ir::read_bool(*art, "Voxel", false);
    }

    model::ProjectileArtState a = model::initial_projectile_art();
    if (art) {
        a.use_line_trail = ir::read_bool(*art, "UseLineTrail", a.use_line_trail);
        const auto c = ir::read_color_rgb(*art, "LineTrailColor",
                                          {a.line_trail_color[0], a.line_trail_color[1], a.line_trail_color[2]});
        a.line_trail_color = {c.r, c.g, c.b};
        a.line_trail_color_decrement = ir::read_int(*art, "LineTrailColorDecrement", a.line_trail_color_decrement);
    }
    (void)ir::read_name(in, "Color", 32);  // noted; resolved only by the layer reading
    a.degenerates = ir::read_bool(in, "Degenerates", a.degenerates);
    a.airburst = ir::read_bool(in, "Airburst", a.airburst);
    img.image = std::string(ir::read_name(in, "Image", kNameChars + 1).value_or(""));
    img.image_swap.reset();
    a.inviso = ir::read_bool(in, "Inviso", a.inviso);
    if (art) {
        if (!img.image.empty()) {
            if (auto t = ir::read_name(*art, "Trailer", 128))
                a.trailer = ir::is_none_name(*t) ? std::nullopt : std::optional<std::string>(cut_name(*t));
            a.spawn_delay = ir::read_int(*art, "SpawnDelay", 3);
            a.inverse_rotates = !ir::read_bool(*art, "Rotates", false);
            a.flat = ir::read_bool(*art, "Flat", false);
        }
        a.anim_low = low8(ir::read_int(*art, "AnimLow", 0));
        a.anim_high = low8(ir::read_int(*art, "AnimHigh", 0));
        a.anim_rate = low8(ir::read_int(*art, "AnimRate", 0));
        a.anim_palette = ir::read_bool(*art, "AnimPalette", false);
    }
    if (!a.inviso) load_unowned_shp(img);
    if (img.voxel) img.voxel_load = img.image_swap ? *img.image_swap : img.image;

    p.name = std::move(name);
    model::apply_projectile_art(a, img, p);
    return p;
}

const ProjectileType& missing_projectile_type() {
    static const ProjectileType fallback = [] {
        const auto file = ir::File::from_str("[MissingBulletType]\nInviso=yes\n", ir::Dialect::Classic);
        return read_projectile("MissingBulletType", ir::Reader(file.section_or_empty("MissingBulletType")),
                               std::nullopt);
    }();
    return fallback;
}

}  // namespace zarnik::rules::readers
