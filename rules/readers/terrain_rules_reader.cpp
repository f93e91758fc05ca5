#include "rules/readers/terrain_rules_reader.h"

#include <bit>
#include <cmath>

#include "rules/ini/classic_float.h"

namespace zarnik::rules::readers {

namespace {

float speed(ini_read::Reader s, std::string_view key) {
    double v = ini_read::read_double(s, key, 1.0);
    if (v >= 1.0) {
        v = 1.0;
    } else if (std::isnan(v) || v == -INFINITY) {
        v = 0.0;
    }
    return ini::classic_float::chop_store_f32(v);
}

}  // namespace

void apply_terrain_pass(model::TerrainRules& rules, const ini_read::File& layer, const ini_read::Context& context) {
    for (std::size_t land = 0; land < model::kLandTypeSections.size(); ++land) {
        const std::string_view name = model::kLandTypeSections[land];
        if (!ini_read::has_section(layer, name)) continue;
        const ini_read::Reader s = ini_read::section_of(layer, name, context);
        auto& row = rules.rows[land];
        auto& c = row.speed_costs;
        c.hover = speed(s, "Hover");
        c.foot = speed(s, "Foot");
        c.track = speed(s, "Track");
        c.wheel = speed(s, "Wheel");
        c.float_ = speed(s, "Float");
        c.amphibious = speed(s, "Amphibious");
        c.float_beach = speed(s, "FloatBeach");
        c.winged = 1.0f;
        row.buildable = ini_read::read_bool(s, "Buildable", false);
        row.ground_blocked = land == 2 || land == 3 || land == 4;
    }
}

model::TerrainRules terrain_rules_from_ini(const ini_read::File& ini, const ini_read::Context& context) {
    model::TerrainRules rules;
    apply_terrain_pass(rules, ini, context);
    return rules;
}

}  // namespace zarnik::rules::readers
