#include "rules/readers/terrain_object_reader.h"

#include <algorithm>
#include <utility>

#include "rules/model/armor.h"
#include "rules/readers/foundation_reader.h"
#include "util/text/ascii.h"

namespace zarnik::rules::readers {

namespace ir = ini_read;

void read_terrain_pass(model::TerrainTypeReadState& s, model::TerrainImage& img, ir::Reader in,
                       const ir::File& art, const ir::Context& art_context, std::int32_t fallback_strength) {
    const std::int32_t strength = ir::read_int(in, "Strength", s.strength);
    s.strength = strength == -1 ? fallback_strength : strength;

    if (auto name = ir::read_name(in, "Image", 25)) img.image = std::string(*name);
    const ir::Reader art_in = ir::section_of(art, img.image, art_context);
    img.theater = ir::read_bool(art_in, "Theater", img.theater);
    s.foundation = read_foundation(art_in, s.foundation);
    s.occupy_list_bound = true;

    s.legal_target = ir::read_bool(in, "LegalTarget", s.legal_target);
    s.is_veinhole = ir::read_bool(in, "IsVeinhole", s.is_veinhole);
    if (s.is_veinhole) {
        s.is_logic = false;
        s.legal_target = true;
    }
    if (!img.theater && !img.image.empty() &&
        std::find(img.shp_loads.begin(), img.shp_loads.end(), img.image) == img.shp_loads.end())
        img.shp_loads.push_back(img.image);

    model::TerrainRadarColorReadPass pass;
    if (!img.shp_loads.empty()) pass.image = img.shp_loads.front();
    if (auto color = in.value("RadarColor")) pass.radar_color = std::string(*color);
    s.reads.push_back(std::move(pass));
}

model::TerrainObjectType terrain_object_from_retained(std::string name, ir::Reader in,
                                                      const model::TerrainTypeReadState& s,
                                                      const model::TerrainImage& img) {
    model::TerrainObjectType t;
    t.armor = util::text::ascii::lower(ir::read_name(in, "Armor", 128).value_or("wood"));
    t.armor_index = static_cast<std::int32_t>(model::armor::armor_index(t.armor));
    t.animation_probability = ir::read_double_to_float(in, "AnimationProbability", 0.0f);
    t.alpha_image = ir::read_object_alpha_image(in, "");
    t.spawns_amberite = ir::read_bool(in, "SpawnsAmberite", false);
    t.is_animated = ir::read_bool(in, "IsAnimated", false);
    t.animation_rate = ir::read_int(in, "AnimationRate", 0);
    t.immune = ir::read_bool(in, "Immune", false);
    t.is_flammable = ir::read_bool(in, "IsFlammable", false);
    t.bombable = ir::read_bool(in, "Bombable", true);
    t.insignificant = ir::read_bool(in, "Insignificant", true);
    t.radar_invisible = ir::read_bool(in, "RadarInvisible", true);
    t.water_bound = ir::read_bool(in, "WaterBound", false);
    t.temperate_occupation_bits = ir::read_int(in, "TemperateOccupationBits", 7);
    t.snow_occupation_bits = ir::read_int(in, "SnowOccupationBits", 7);

    t.name = std::move(name);
    t.image = img.image;
    t.radar_color_reads = s.reads;
    t.foundation = std::string(model::kStockShapes[std::min<std::size_t>(s.foundation, model::kStockShapeCount - 1)].name);
    t.strength = s.strength;
    t.theater = img.theater;
    t.is_logic = s.is_logic;
    t.legal_target = s.legal_target;
    t.is_veinhole = s.is_veinhole;
    t.occupies_cells = s.occupy_list_bound.value_or(!s.reads.empty());
    t.has_image = img.theater || !img.shp_loads.empty();
    return t;
}

}  // namespace zarnik::rules::readers
